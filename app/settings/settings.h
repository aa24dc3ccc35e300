#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/language.h"
#include "base/message_table.h"
#include "keyboard/arrow_mapping.h"
#include "keyboard/pad_map.h"

namespace ombrix {

struct WindowPlace {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool operator==(const WindowPlace&) const = default;
};

// A file whose typing stopped before its end: the first line not wholly typed,
// and the file's size and modification time then, to tell it changed.
struct ResumePoint {
    std::string file;
    std::uint64_t line = 1;
    std::uint64_t size = 0;
    std::int64_t modified = 0;  // the file clock's count
    bool operator==(const ResumePoint&) const = default;
};

// What the program remembers from one run to the next.
struct Settings {
    std::optional<std::int32_t> port;  // the port that last reached Ready
    std::int32_t inputMode = 1;        // kModeTranslation
    bool autoStop = false;
    bool autoFire = false;
    bool zxcSpaces = false;
    ArrowMapping arrows = ArrowMapping::Cursor;
    std::optional<WindowPlace> window;
    std::string lastFolder;            // of the last file typed: where the chooser starts
    std::optional<Language> language;  // from --lang; none: the user's language
    std::uint32_t lineWaitMs = 500;    // after each line with AUTO-TYPE(BASIC)
    std::uint32_t charWaitMs = 0;      // after each character
    std::optional<ResumePoint> resume;
    PadPreset padPreset = PadPreset::Numpad;
    bool operator==(const Settings&) const = default;
};

// The settings file: "key = value" lines, blank lines and "#" comments
// (whole lines or after a value) allowed, keys in any order, the last of a repeated key winning.
//   port = 1 … 31               input_mode = translation | direct | rkana
//   auto_stop, auto_fire, zxc_spaces = on | off
//   arrows = cursor | numpad | diagonal
//   window = X Y WIDTH HEIGHT   (X, Y from -32768 to 32767; sizes 1 to 16384)
//   last_folder = PATH          (the rest of the line, "#" included)
//   language = en | ja
//   line_wait = MS (0 … 60000)   char_wait = MS (0 … 10000)
//   resume = LINE SIZE MODIFIED PATH   (PATH the rest of the line, "#" included)
//   pad_preset = numpad | cursor | none
inline constexpr std::size_t kMaxSettingsBytes = 64 * 1024;

struct SettingsRead {
    Settings settings;              // every good value; the default for every other key
    std::vector<Message> problems;  // "line 3: unknown key "colour"", ...
};

// Never fails: a damaged text gives its problems and the defaults where it is damaged.
SettingsRead ParseSettings(std::string_view text);

std::string FormatSettings(const Settings& settings);

}  // namespace ombrix
