/*
 * Turns settings text into a Settings value and back; reading and writing the file itself is left
 * to the caller. ParseSettings goes line by line, strips blanks and comments, checks the key with
 * IsKey and passes the value to Apply, which sets one field or refuses. A bad line adds a problem
 * with its line number and reading goes on, so one mistake does not cost the other settings.
 * FormatSettings writes the same keys through the same name tables, so a new key needs its place
 * in IsKey, Apply and FormatSettings.
 */
#include "app/settings/settings.h"

#include <charconv>

namespace ombrix {
namespace {

constexpr std::int32_t kFirstPort = 1;
constexpr std::int32_t kLastPort = 31;
constexpr std::int32_t kMaxPlace = 32767;
constexpr std::int32_t kMaxSize = 16384;
constexpr std::int32_t kMaxLineWaitMs = 60000;
constexpr std::int32_t kMaxCharWaitMs = 10000;

struct Named {
    const char* name;
    std::int32_t value;
};

// Each table serves both directions, Lookup when reading and NameOf when writing, so a word
// changed here is no longer understood in files already saved.
constexpr Named kModes[] = {{"translation", 1}, {"direct", 2}, {"rkana", 3}};
constexpr Named kArrows[] = {{"cursor", static_cast<std::int32_t>(ArrowMapping::Cursor)},
                             {"numpad", static_cast<std::int32_t>(ArrowMapping::Numpad)},
                             {"diagonal", static_cast<std::int32_t>(ArrowMapping::Diagonal)}};
constexpr Named kSwitch[] = {{"off", 0}, {"on", 1}};

// Removing '\r' at the end lets files with Windows line ends read the same as others.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

template <std::size_t N>
std::optional<std::int32_t> Lookup(const Named (&table)[N], std::string_view word) {
    for (const Named& row : table) {
        if (word == row.name) return row.value;
    }
    return std::nullopt;
}

// A value missing from the table is written as the first row's name, so the line stays readable:
// an unlisted input mode is saved as translation.
template <std::size_t N>
const char* NameOf(const Named (&table)[N], std::int32_t value) {
    for (const Named& row : table) {
        if (row.value == value) return row.name;
    }
    return table[0].name;
}

// The whole word has to be a number: "12x", an empty word and "+5" are refused, as from_chars
// takes no plus sign. Both bounds are included, and a number too large for 32 bits comes back as
// an error, not as a wrapped value.
std::optional<std::int32_t> Number(std::string_view word, std::int32_t low, std::int32_t high) {
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (error != std::errc() || end != word.data() + word.size() || n < low || n > high) return std::nullopt;
    return n;
}

std::optional<WindowPlace> Place(std::string_view value) {
    std::int32_t parts[4];
    // In the order x, y, width, height. Positions run from -32768 to 32767, since a window may lie
    // left of or above the main screen; sizes run from 1 to 16384.
    const std::int32_t low[4] = {-kMaxPlace - 1, -kMaxPlace - 1, 1, 1};
    const std::int32_t high[4] = {kMaxPlace, kMaxPlace, kMaxSize, kMaxSize};
    for (int i = 0; i < 4; ++i) {
        value = Trim(value);
        const std::size_t cut = value.find_first_of(" \t");
        const std::optional<std::int32_t> n = Number(value.substr(0, cut), low[i], high[i]);
        if (!n) return std::nullopt;
        parts[i] = *n;
        // With nothing left, the next round gets an empty word, which Number refuses; "10 20 640"
        // therefore fails on its fourth part.
        value = cut == std::string_view::npos ? std::string_view() : value.substr(cut);
    }
    // A fifth word makes the whole value bad.
    if (!Trim(value).empty()) return std::nullopt;
    return WindowPlace{parts[0], parts[1], parts[2], parts[3]};
}

// Like Number but limited only by its type. With an unsigned T, from_chars takes no minus sign, so
// "-1" is refused and does not wrap to a huge line or size.
template <typename T>
std::optional<T> Whole(std::string_view word) {
    T n = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (word.empty() || error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return n;
}

// "LINE SIZE MODIFIED PATH"
std::optional<ResumePoint> Resume(std::string_view value) {
    std::string_view parts[3];
    for (std::string_view& part : parts) {
        value = Trim(value);
        const std::size_t cut = value.find_first_of(" \t");
        // A blank has to follow each of the three numbers; without one there is no path left to
        // read.
        if (cut == std::string_view::npos) return std::nullopt;
        part = value.substr(0, cut);
        value = value.substr(cut);
    }
    const auto line = Whole<std::uint64_t>(parts[0]);
    const auto size = Whole<std::uint64_t>(parts[1]);
    const auto modified = Whole<std::int64_t>(parts[2]);
    value = Trim(value);
    // Lines count from 1, so 0 is no place to resume from.
    if (!line || *line == 0 || !size || !modified || value.empty()) return std::nullopt;
    return ResumePoint{std::string(value), *line, *size, *modified};
}

// A line's text as the problem quotes it: printable ASCII, cut short.
std::string Quoted(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return out + (text.size() > 40 ? "..." : "");
}

// Sets one key; false when the value does not fit the key.
bool Apply(Settings& s, std::string_view key, std::string_view value) {
    if (key == "port") {
        const auto n = Number(value, kFirstPort, kLastPort);
        if (n) s.port = *n;
        return n.has_value();
    }
    if (key == "input_mode") {
        const auto mode = Lookup(kModes, value);
        if (mode) s.inputMode = *mode;
        return mode.has_value();
    }
    if (key == "arrows") {
        const auto arrows = Lookup(kArrows, value);
        if (arrows) s.arrows = static_cast<ArrowMapping>(*arrows);
        return arrows.has_value();
    }
    if (key == "pad_preset") {
        const auto preset = PadPresetNamed(value);
        if (preset) s.padPreset = *preset;
        // A preset found is taken even if the value is not spelled exactly as PadPresetName gives
        // it, but the line is then still reported.
        return preset.has_value() && value == PadPresetName(*preset);
    }
    if (key == "last_folder") {
        if (!value.empty()) s.lastFolder = std::string(value);
        return !value.empty();
    }
    if (key == "language") {
        const auto language = LanguageFromCode(value);
        if (language) s.language = *language;
        return language.has_value();
    }
    if (key == "line_wait" || key == "char_wait") {
        const bool line = key == "line_wait";
        // Both keys share this branch but not the limit: up to 60000 ms after a line, up to 10000
        // ms after a character.
        const auto n = Number(value, 0, line ? kMaxLineWaitMs : kMaxCharWaitMs);
        if (n) (line ? s.lineWaitMs : s.charWaitMs) = static_cast<std::uint32_t>(*n);
        return n.has_value();
    }
    if (key == "resume") {
        const auto resume = Resume(value);
        if (resume) s.resume = *resume;
        return resume.has_value();
    }
    if (key == "window") {
        const auto place = Place(value);
        if (place) s.window = *place;
        return place.has_value();
    }
    // The remaining keys are the on/off switches. ParseSettings lets only IsKey's names through,
    // so a name added there without a branch here would end up with a null flag: "on" would be
    // accepted and set nothing.
    bool* flag = key == "auto_stop"    ? &s.autoStop
                 : key == "auto_fire"  ? &s.autoFire
                 : key == "zxc_spaces" ? &s.zxcSpaces
                                       : nullptr;
    const auto on = Lookup(kSwitch, value);
    if (on && flag) *flag = *on != 0;
    return on.has_value();
}

// Keeps an unknown key apart from a bad value, which are reported differently. A key handled in
// Apply but missing here is reported as unknown and never applied.
bool IsKey(std::string_view key) {
    for (const char* k : {"port", "input_mode", "auto_stop", "auto_fire", "zxc_spaces", "arrows", "window",
                          "last_folder", "language", "line_wait", "char_wait", "resume", "pad_preset"}) {
        if (key == k) return true;
    }
    return false;
}

}  // namespace

SettingsRead ParseSettings(std::string_view text) {
    SettingsRead read;
    // Text over the limit is not read in part: the result is the default settings and this one
    // problem.
    if (text.size() > kMaxSettingsBytes) {
        read.problems.push_back(
            {MessageId::SettingsTooLarge,
             {{"size", std::to_string(text.size())}, {"limit", std::to_string(kMaxSettingsBytes)}}});
        return read;
    }
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        // Without a line end, end is npos and substr takes all that is left, so a last line
        // without '\n' is read too.
        const std::string_view raw = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank and comment lines are skipped, so the number matches what an editor
        // shows.
        ++lineNumber;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const std::string where = std::to_string(lineNumber);
        // Only the first '=' divides the line; later ones belong to the value, as in a folder
        // named a=b.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            read.problems.push_back({MessageId::SettingsNoEquals, {{"line", where}, {"text", Quoted(line)}}});
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        // A folder may hold '#'; no other value does, so there what follows one is a comment.
        const std::string_view rest = line.substr(equals + 1);
        // "port = 3 # left" gives "3", while "last_folder = /a#b" keeps its '#'. The resume value
        // ends in a path, so it is left whole as well.
        const std::string_view value =
            Trim(key == "last_folder" || key == "resume" ? rest : rest.substr(0, rest.find('#')));
        if (!IsKey(key)) {
            read.problems.push_back({MessageId::SettingsUnknownKey, {{"line", where}, {"key", Quoted(key)}}});
        } else if (!Apply(read.settings, key, value)) {
            read.problems.push_back({MessageId::SettingsBadValue,
                                     {{"line", where}, {"value", Quoted(value)}, {"key", std::string(key)}}});
        }
    }
    return read;
}

// Optional fields that are not set get no line, so reading the text back leaves them unset.
std::string FormatSettings(const Settings& s) {
    std::string text =
        "# Ombrix settings, written by the program when a setting changes and at exit.\n"
        "# key = value; a line that starts with # is a comment.\n";
    if (s.port) text += "port = " + std::to_string(*s.port) + "\n";
    text += std::string("input_mode = ") + NameOf(kModes, s.inputMode) + "\n";
    text += std::string("auto_stop = ") + NameOf(kSwitch, s.autoStop ? 1 : 0) + "\n";
    text += std::string("auto_fire = ") + NameOf(kSwitch, s.autoFire ? 1 : 0) + "\n";
    text += std::string("zxc_spaces = ") + NameOf(kSwitch, s.zxcSpaces ? 1 : 0) + "\n";
    text += std::string("arrows = ") + NameOf(kArrows, static_cast<std::int32_t>(s.arrows)) + "\n";
    if (s.window) {
        text += "window = " + std::to_string(s.window->x) + " " + std::to_string(s.window->y) + " " +
                std::to_string(s.window->width) + " " + std::to_string(s.window->height) + "\n";
    }
    if (s.language) text += "language = " + std::string(LanguageCode(*s.language)) + "\n";
    text += std::string("pad_preset = ") + PadPresetName(s.padPreset) + "\n";
    // A line end in a name would end the line: such a folder is not kept.
    if (!s.lastFolder.empty() && s.lastFolder.find_first_of("\r\n") == std::string::npos) {
        text += "last_folder = " + s.lastFolder + "\n";
    }
    text += "line_wait = " + std::to_string(s.lineWaitMs) + "\n";
    text += "char_wait = " + std::to_string(s.charWaitMs) + "\n";
    // The same rule as for last_folder: a line end in the file's name would split the entry. An
    // empty name is left out because Resume would refuse it.
    if (s.resume && !s.resume->file.empty() && s.resume->file.find_first_of("\r\n") == std::string::npos) {
        // The path comes last because it may hold blanks, and Resume takes everything after the
        // third number as the path.
        text += "resume = " + std::to_string(s.resume->line) + " " + std::to_string(s.resume->size) + " " +
                std::to_string(s.resume->modified) + " " + s.resume->file + "\n";
    }
    return text;
}

}  // namespace ombrix
