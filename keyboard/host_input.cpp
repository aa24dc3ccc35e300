// KeyboardController: typed characters, key-down events and the held-key scan.
#include <cctype>
#include <cstdio>

#include "keyboard/keyboard_controller.h"
#include "keyboard/text_typing.h"
#include "keyboard/translation.h"

namespace ombrix {
namespace {

struct KeyDownRow {
    HostKey host;
    Fm77avKey target;
};

// Function and editing keys that become strokes in TRANSLATION and RKANA modes.
constexpr KeyDownRow kKeyDownTable[] = {
    {hostkey::BS, fmkey::BACKSPACE}, {hostkey::ENTER, fmkey::RETURN}, {hostkey::INS, fmkey::INS},
    {hostkey::DEL, fmkey::DEL},      {hostkey::HOME, fmkey::HOME},    {hostkey::F1, fmkey::PF1},
    {hostkey::F2, fmkey::PF2},       {hostkey::F3, fmkey::PF3},       {hostkey::F4, fmkey::PF4},
    {hostkey::F5, fmkey::PF5},       {hostkey::F6, fmkey::PF6},       {hostkey::F7, fmkey::PF7},
    {hostkey::F8, fmkey::PF8},       {hostkey::F9, fmkey::PF9},       {hostkey::F10, fmkey::PF10},
    {hostkey::UP, fmkey::UP},        {hostkey::DOWN, fmkey::DOWN},    {hostkey::LEFT, fmkey::LEFT},
    {hostkey::RIGHT, fmkey::RIGHT},
};

struct SecretStep {
    bool press;
    Fm77avKey key;
};

// The lock keys tapped, the four modifiers held with A and let go, the lock
// keys tapped again.
// clang-format off
constexpr SecretStep kSecretMessage[] = {
    {true, fmkey::CAPS}, {false, fmkey::CAPS}, {true, fmkey::KANA}, {false, fmkey::KANA},
    {true, fmkey::CTRL}, {true, fmkey::GRAPH}, {true, fmkey::LEFT_SHIFT}, {true, fmkey::RIGHT_SHIFT},
    {true, fmkey::A},
    {false, fmkey::A},
    {false, fmkey::RIGHT_SHIFT}, {false, fmkey::LEFT_SHIFT}, {false, fmkey::GRAPH}, {false, fmkey::CTRL},
    {true, fmkey::CAPS}, {false, fmkey::CAPS}, {true, fmkey::KANA}, {false, fmkey::KANA},
};
// clang-format on

bool IsAsciiLetter(std::int32_t ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// One UTF-16 unit that stands for a character; surrogate halves never name a key.
bool IsWholeCharacter(std::int32_t ch) {
    return ch >= 0 && ch <= 0xFFFF && !(ch >= 0xD800 && ch <= 0xDFFF);
}

}  // namespace

void KeyboardController::ProcessTypedCharacter(std::int32_t ch) {
    if (paused_ || !IsWholeCharacter(ch)) return;
    if (inputMode_ == kModeRkana && IsAsciiLetter(ch)) {
        for (const KeyStroke& stroke : romaji_.Type(static_cast<char>(std::tolower(ch))).strokes) {
            if (stroke.key != fmkey::NONE) queue_.Stroke(stroke);
        }
        return;
    }
    if (inputMode_ == kModeTranslation) {
        TypeCharacter(static_cast<char32_t>(ch));
    } else if (inputMode_ == kModeRkana && ch < 0x80) {
        // RKANA leaves the kana lock to the user, as its syllables do.
        const KeyStroke stroke = CharToKey(static_cast<std::uint8_t>(ch));
        if (stroke.key != fmkey::NONE) queue_.Stroke(stroke);
    }
}

void KeyboardController::TypeCharacter(char32_t c) {
    PrintTranslated(c);
    // The auto-type step of this one character: no escapes, no line end.
    const char32_t text[] = {c};
    if (KeysForCharacter(c).count == 0) return;
    const TypingStep step = NextTypingStep(std::u32string_view(text, 1), 0, queue_.KanaLockOn());
    for (int i = 0; i < step.strokeCount; ++i) {
        const KeyStroke& s = step.strokes[i];
        queue_.Stroke(s);
    }
}

void KeyboardController::ProcessKeyDown(HostKey key, bool shift, bool ctrl, bool graph) {
    if (paused_ || key == hostkey::NONE) return;
    if (inputMode_ == kModeRkana && key == hostkey::BS && romaji_.TakeBack()) return;
    if (inputMode_ != kModeTranslation && inputMode_ != kModeRkana) return;
    for (const KeyDownRow& row : kKeyDownTable) {
        if (row.host == key) {
            queue_.Stroke(row.target, shift, ctrl, graph);
            return;
        }
    }
}

void KeyboardController::ProcessHeldKeys() {
    HeldKeyScan::KeyStates current = HeldKeyScan::Read(hostKeyMap_, keyState_, arrowDiagonals_);
    const PadKeys::KeyStates pad = padKeys_.Held(ClockNow());
    for (Fm77avKey key = 1; key < kFm77avKeyCount; ++key) current[key] = current[key] || pad[key];
    const bool escHeld = IsHeld(hostkey::ESC) || pad[fmkey::BREAK];

    // A key pressed because a host key was held goes up with that host key in
    // every mode and while paused: a mode change or PAUSE never strands it.
    heldKeys_.Follow(queue_, current, escHeld, !paused_ && inputMode_ == kModeDirect);
    if (paused_) return;

    if (inputMode_ == kModeTranslation && escHeld) heldKeys_.HoldBreak(queue_);
    if (autoStop_ && heldKeys_.DirectionLetGo(current)) queue_.Stroke(fmkey::NUM_5, false, false, false);
    if (autoFire_ && queue_.Events().empty()) {
        for (Fm77avKey key = 1; key < kFm77avKeyCount; ++key) {
            if (heldKeys_.Previous()[key]) queue_.Stroke(key, false, false, false);
        }
    }
    heldKeys_.Remember(current);
}

void KeyboardController::TapKey(Fm77avKey key, bool shift, bool ctrl, bool graph) {
    if (!paused_) queue_.Stroke(key, shift, ctrl, graph);
}

void KeyboardController::RealignKanaLock() {
    if (paused_) return;
    const bool believed = queue_.KanaLockOn();
    queue_.Stroke(fmkey::KANA, false, false, false);
    queue_.SetKanaLockOn(believed);
}

void KeyboardController::SendSecretMessage() {
    if (paused_) return;
    for (const SecretStep& step : kSecretMessage) {
        if (step.press) {
            queue_.Press(step.key);
        } else {
            queue_.Release(step.key);
        }
    }
}

}  // namespace ombrix
