/*
 * Builds a pad map from a preset and lays the bindings of a map text over it. ParsePadMap starts
 * from PadMap::ForPreset and gives ReadMapLines a callback: ControlNamed turns the name into a
 * control index, ParseBinding takes the value apart word by word, and the binding is stored only
 * when both succeed. The control index ties the name table, the preset rows and PadMap's array
 * together, so all three must agree on it. Name lookups go through SameName and give nullopt for
 * an unknown name.
 */
#include "keyboard/pad_map.h"

#include <cctype>
#include <charconv>

#include "keyboard/map_file_lines.h"

namespace ombrix {
namespace {

// A name's position is its control index, with the four diagonals after the buttons; a change of
// order in the enums must be carried over here.
constexpr const char* kControlNames[kPadControlCount] = {
    "A",  "B",  "X",    "Y",    "BACK",  "START",   "LB",       "RB",        "LS",
    "RS", "UP", "DOWN", "LEFT", "RIGHT", "UP_LEFT", "UP_RIGHT", "DOWN_LEFT", "DOWN_RIGHT",
};

struct PresetName {
    PadPreset preset;
    const char* name;
};

constexpr PresetName kPresetNames[] = {
    {PadPreset::Numpad, "numpad"},
    {PadPreset::Cursor, "cursor"},
    {PadPreset::None, "none"},
};

struct PresetRow {
    std::size_t control;
    Fm77avKey numpad;
    Fm77avKey cursor;
};

// The buttons are the same in both presets; Start is BREAK, as the ESC key.
constexpr PresetRow kPresetRows[] = {
    {PadControlIndex(PadButton::Up), fmkey::NUM_8, fmkey::UP},
    {PadControlIndex(PadButton::Down), fmkey::NUM_2, fmkey::DOWN},
    {PadControlIndex(PadButton::Left), fmkey::NUM_4, fmkey::LEFT},
    {PadControlIndex(PadButton::Right), fmkey::NUM_6, fmkey::RIGHT},
    {PadControlIndex(PadControl::UpLeft), fmkey::NUM_7, fmkey::NONE},
    {PadControlIndex(PadControl::UpRight), fmkey::NUM_9, fmkey::NONE},
    {PadControlIndex(PadControl::DownLeft), fmkey::NUM_1, fmkey::NONE},
    {PadControlIndex(PadControl::DownRight), fmkey::NUM_3, fmkey::NONE},
    {PadControlIndex(PadButton::A), fmkey::MID_SPACE, fmkey::MID_SPACE},
    {PadControlIndex(PadButton::B), fmkey::RETURN, fmkey::RETURN},
    {PadControlIndex(PadButton::X), fmkey::Z, fmkey::Z},
    {PadControlIndex(PadButton::Y), fmkey::X, fmkey::X},
    {PadControlIndex(PadButton::Start), fmkey::BREAK, fmkey::BREAK},
    {PadControlIndex(PadButton::Back), fmkey::PF1, fmkey::PF1},
};

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::toupper is undefined for a negative char, which a byte beyond
        // ASCII can be.
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The next word of `s`, removed from it.
std::string_view TakeWord(std::string_view& s) {
    s = TrimSpaces(s);
    std::size_t n = 0;
    while (n < s.size() && !std::isspace(static_cast<unsigned char>(s[n]))) ++n;
    const std::string_view word = s.substr(0, n);
    // What is left keeps its leading space, which the next call trims; once the text is used up,
    // each call gives an empty word.
    s.remove_prefix(n);
    return word;
}

std::optional<std::size_t> ControlNamed(std::string_view name) {
    for (std::size_t i = 0; i < kPadControlCount; ++i) {
        if (SameName(name, kControlNames[i])) return i;
    }
    return std::nullopt;
}

// A binding's text, or the problem with it.
Message ParseBinding(std::string_view value, PadBinding& binding) {
    const std::string_view keyName = TakeWord(value);
    if (keyName.empty()) return {MessageId::MapNoKey, {}};
    const std::optional<Fm77avKey> key = Fm77avKeyNamed(keyName);
    if (!key) return {MessageId::MapUnknownKey, {{"name", std::string(keyName)}}};
    // Written before the turbo part is checked, so a later error leaves it half filled;
    // ParsePadMap then returns without binding it.
    binding = {*key, 0};
    const std::string_view word = TakeWord(value);
    if (word.empty()) return {};
    if (!SameName(word, "turbo")) return {MessageId::MapAfterTheKey, {{"word", std::string(word)}}};
    const std::string_view rate = TakeWord(value);
    std::int32_t n = 0;
    const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), n);
    // The number must fill the whole word: "10" passes, while "10x" stops short of the end and is
    // refused, as are "0", "51" and a missing rate.
    if (rate.empty() || error != std::errc() || end != rate.data() + rate.size() || n < 1 ||
        n > kMaxTurboRate) {
        return {MessageId::MapTurboRate,
                {{"high", std::to_string(kMaxTurboRate)}, {"value", std::string(rate)}}};
    }
    if (!TrimSpaces(value).empty())
        return {MessageId::MapAfterTheRate, {{"word", std::string(TrimSpaces(value))}}};
    binding.turbo = n;
    return {};
}

}  // namespace

const char* PadPresetName(PadPreset preset) {
    for (const PresetName& row : kPresetNames) {
        if (row.preset == preset) return row.name;
    }
    return "";
}

std::optional<PadPreset> PadPresetNamed(std::string_view name) {
    for (const PresetName& row : kPresetNames) {
        if (SameName(name, row.name)) return row.preset;
    }
    return std::nullopt;
}

const char* PadControlName(std::size_t control) {
    return control < kPadControlCount ? kControlNames[control] : "";
}

std::optional<Fm77avKey> Fm77avKeyNamed(std::string_view name) {
    // NONE is a successful answer holding fmkey::NONE, so a map line can clear a preset's key;
    // nullopt means the name is unknown.
    if (SameName(name, "NONE")) return fmkey::NONE;
    if (SameName(name, "SPACE")) return fmkey::MID_SPACE;
    for (Fm77avKey code = 1; code < kFm77avKeyCount; ++code) {
        if (SameName(name, kFm77avKeyNames[code].name)) return code;
    }
    return std::nullopt;
}

PadMap PadMap::ForPreset(PadPreset preset) {
    PadMap map;
    if (preset == PadPreset::None) return map;
    for (const PresetRow& row : kPresetRows) {
        // Controls without a row, such as LB and RB, keep the default binding to no key.
        map.Bind(row.control, {preset == PadPreset::Numpad ? row.numpad : row.cursor, 0});
    }
    return map;
}

PadMapRead ParsePadMap(std::string_view text, PadPreset preset) {
    PadMapRead read;
    read.map = PadMap::ForPreset(preset);
    read.problems =
        ReadMapLines(text, "BUTTON = FM77AV_KEY", [&](std::string_view name, std::string_view value) {
            const std::optional<std::size_t> control = ControlNamed(name);
            if (!control) return Message{MessageId::MapUnknownButton, {{"name", std::string(name)}}};
            PadBinding binding;
            Message why = ParseBinding(value, binding);
            // MessageId::Count stands for "no problem": the empty Message that ParseBinding
            // returns on success must carry it.
            if (why.id != MessageId::Count) return why;
            read.map.Bind(*control, binding);
            // Counts accepted bindings, not distinct buttons: binding A twice adds 2, and the
            // second one stands.
            ++read.overrides;
            return Message{};
        });
    return read;
}

}  // namespace ombrix
