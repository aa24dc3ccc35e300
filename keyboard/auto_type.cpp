// KeyboardController: automatic typing of a file or of pasted text.
#include <cstring>

#include "keyboard/auto_type_file.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/translation.h"

namespace ombrix {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kBackslash = '\\';
constexpr char kWaitEscape[] = "\\\\\\WAIT";
constexpr std::size_t kWaitEscapeLength = sizeof(kWaitEscape) - 1;
constexpr std::size_t kKeyEscapePrefix = 3;  // three backslashes

bool EndsKeyName(std::uint8_t c) {
    return c == 0 || c == kLf || c == kCr || c == kBackslash;
}

}  // namespace

void KeyboardController::StartAutoType(const std::string& fileName, std::uint64_t lineWaitMs) {
    if (fileName.empty()) {
        StopAutoType();
        return;
    }
    std::optional<std::vector<std::uint8_t>> bytes = ReadAutoTypeFile(fileName);
    if (!bytes) {
        StopAutoType();
        return;
    }
    StartAutoTypeText(std::move(*bytes), lineWaitMs);
}

void KeyboardController::StartAutoTypeText(std::vector<std::uint8_t> bytes, std::uint64_t lineWaitMs) {
    autoTypePosition_ = 0;
    autoTypeText_ = std::move(bytes);
    autoTypeText_.push_back(0);
    lineWaitMs_ = lineWaitMs;
    lastAutoTypeTime_ = ClockNow();
}

void KeyboardController::StopAutoType() {
    autoTypePosition_ = 0;
    lineWaitMs_ = 0;
    autoTypeText_.clear();
    lastAutoTypeTime_ = ClockNow();
}

void KeyboardController::AutoTypeStep() {
    const ClockTicks now = ClockNow();
    if (ElapsedMilliseconds(lastAutoTypeTime_, now) < kAutoTypeTickMs) return;
    lastAutoTypeTime_ = now;
    if (IsAutoTyping() && queue_.Events().empty()) {
        const std::uint64_t consumed = TypeAutoTypeByte();
        autoTypePosition_ += consumed == 0 ? 1 : consumed;
    }
    if (!IsAutoTyping()) StopAutoType();
}

std::uint64_t KeyboardController::TypeAutoTypeByte() {
    const std::uint8_t* text = autoTypeText_.data();
    const std::uint64_t size = autoTypeText_.size();
    const std::uint64_t pos = autoTypePosition_;
    const std::uint64_t remaining = size - pos;
    const std::uint8_t c = text[pos];

    if (c == kCr) {
        queue_.Stroke(fmkey::RETURN, false, false, false);
        lastAutoTypeTime_ += static_cast<ClockTicks>(lineWaitMs_) * kTicksPerMillisecond;
        return (remaining > 1 && text[pos + 1] == kLf) ? 2 : 1;
    }
    if (remaining >= kWaitEscapeLength && std::memcmp(text + pos, kWaitEscape, kWaitEscapeLength) == 0) {
        return kWaitEscapeLength;
    }
    if (remaining > kKeyEscapePrefix && c == kBackslash && text[pos + 1] == kBackslash &&
        text[pos + 2] == kBackslash) {
        const char* name = reinterpret_cast<const char*>(text + pos + kKeyEscapePrefix);
        const Fm77avKey key = KeyNameToCode(std::string_view(name, remaining - kKeyEscapePrefix));
        if (key != fmkey::NONE) {
            queue_.Stroke(key, false, false, false);
            std::uint64_t n = kKeyEscapePrefix;
            while (n < remaining && !EndsKeyName(text[pos + n])) ++n;
            return n;
        }
    }
    if (c == 0) return 0;
    const KeyStroke stroke = CharToKey(c);
    if (stroke.key != fmkey::NONE) queue_.Stroke(stroke.key, stroke.shift, stroke.ctrl, stroke.graph);
    return 1;
}

}  // namespace ombrix
