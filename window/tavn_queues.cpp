/*
 * Buffers window input between the code that receives it and the code that asks for it. Keys,
 * characters, mouse records, key codes and file drops wait in separate queues, so order holds
 * within a kind but not between kinds. Wheel turns join the key queue as key presses.
 */
#include "window/tavn_queues.h"

#include <utility>

#include "window/host_key.h"
#include "window/tavn.h"

TavnMouseRecord TavnMakeMouseRecord(int kind, unsigned keyStateBits, int x, int y) {
    TavnMouseRecord r;
    r.kind = kind;
    r.left = (keyStateBits & kTavnMouseBitLeft) ? 1 : 0;
    r.middle = (keyStateBits & kTavnMouseBitMiddle) ? 1 : 0;
    r.right = (keyStateBits & kTavnMouseBitRight) ? 1 : 0;
    r.x = x;
    r.y = y;
    r.shift = (keyStateBits & kTavnMouseBitShift) ? 1 : 0;
    r.control = (keyStateBits & kTavnMouseBitControl) ? 1 : 0;
    return r;
}

// Rounds away from zero, so a small turn still counts: 30 gives 1, 120 gives 1, 121 gives 2.
int TavnWheelSteps(int delta) {
    if (delta > 0) return (delta - 1) / 120 + 1;
    if (delta < 0) return (-delta - 1) / 120 + 1;
    return 0;
}

void TavnInputQueues::PushKey(int hostKey, int modifiers) {
    if (hostKey != 0) keys_.Push({hostKey, modifiers});
}

void TavnInputQueues::PushChar(int code) {
    chars_.Push(code);
}

void TavnInputQueues::PushMouse(const TavnMouseRecord& r) {
    if (mouse_.Full()) return;
    // Only the newest record can absorb a move, so clicks keep their place. Moves to (10,5) and
    // (12,6) with equal buttons leave one record at (12,6).
    if (r.kind == TavnMouseMove && mouse_.Count() > 0) {
        TavnMouseRecord& last = mouse_.Newest();
        if (last.kind == TavnMouseMove && last.left == r.left && last.middle == r.middle &&
            last.right == r.right && last.shift == r.shift && last.control == r.control) {
            last.x = r.x;
            last.y = r.y;
            return;
        }
    }
    mouse_.Push(r);
}

void TavnInputQueues::PushWheel(int delta) {
    const int key = delta > 0 ? ombrix::hostkey::WHEELUP : ombrix::hostkey::WHEELDOWN;
    for (int n = TavnWheelSteps(delta); n > 0; --n) keys_.Push({key, 0});
}

void TavnInputQueues::PushKeyCodes(const TavnKeyCodes& codes) {
    if (recordKeyCodes_) keyCodes_.Push(codes);
}

void TavnInputQueues::RecordKeyCodes(bool on) {
    recordKeyCodes_ = on;
    // Codes recorded earlier must not turn up after recording is switched on again.
    if (!on) keyCodes_.Clear();
}

bool TavnInputQueues::PopKeyCodes(TavnKeyCodes* out) {
    return keyCodes_.Pop(out);
}

int TavnInputQueues::PopKey() {
    TavnKeyRecord r;
    keys_.Pop(&r);
    // Describes the key just taken, so the next PopKey overwrites it, even on an empty queue.
    lastKeyModifiers_ = r.modifiers;
    return r.key;
}

int TavnInputQueues::PopChar() {
    std::int32_t v = 0;
    return chars_.Pop(&v) ? v : 0;
}

bool TavnInputQueues::PopMouse(TavnMouseRecord* out) {
    return mouse_.Pop(out);
}

void TavnInputQueues::PushDrop(std::vector<std::string> paths) {
    // When full, the new drop is discarded and the older ones stay.
    if (paths.empty() || drops_.size() >= kMaxDrops) return;
    drops_.push_back(std::move(paths));
}

bool TavnInputQueues::PopDrop(std::vector<std::string>* out) {
    if (drops_.empty()) return false;
    *out = std::move(drops_.front());
    drops_.pop_front();
    return true;
}

// Leaves recordKeyCodes_ as it was.
void TavnInputQueues::Clear() {
    drops_.clear();
    keys_.Clear();
    lastKeyModifiers_ = 0;
    chars_.Clear();
    mouse_.Clear();
    keyCodes_.Clear();
}
