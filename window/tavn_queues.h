#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "window/tavn.h"

// The input queues the window backends fill: host key codes, character codes
// and mouse events, each first in first out, 256 entries, new entries dropped
// when full.

struct TavnMouseRecord {
    std::int32_t kind = 0;  // TavnMouseEvent
    std::int32_t left = 0;
    std::int32_t middle = 0;
    std::int32_t right = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t shift = 0;
    std::int32_t control = 0;
};

// Mouse key-state bits as the platform reports them with a mouse message.
inline constexpr unsigned kTavnMouseBitLeft = 0x0001;
inline constexpr unsigned kTavnMouseBitRight = 0x0002;
inline constexpr unsigned kTavnMouseBitShift = 0x0004;
inline constexpr unsigned kTavnMouseBitControl = 0x0008;
inline constexpr unsigned kTavnMouseBitMiddle = 0x0010;

// A record from an event kind, the key-state bits and a client position.
TavnMouseRecord TavnMakeMouseRecord(int kind, unsigned keyStateBits, int x, int y);

// Wheel notches of 120 units; a partial notch counts as a whole one.
int TavnWheelSteps(int delta);

template <typename T>
class TavnFifo {
public:
    static constexpr std::size_t kCapacity = 256;

    // False (and nothing stored) when full.
    bool Push(const T& value) {
        if (count_ == kCapacity) return false;
        items_[(head_ + count_) % kCapacity] = value;
        ++count_;
        return true;
    }
    // False when empty.
    bool Pop(T* out) {
        if (count_ == 0) return false;
        *out = items_[head_];
        head_ = (head_ + 1) % kCapacity;
        --count_;
        return true;
    }
    // The most recently pushed entry; only when not empty.
    T& Newest() { return items_[(head_ + count_ - 1) % kCapacity]; }
    std::size_t Count() const { return count_; }
    bool Full() const { return count_ == kCapacity; }
    void Clear() { head_ = count_ = 0; }

private:
    std::array<T, kCapacity> items_{};
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

// A queued key with the modifiers (kTavnKeyShift, kTavnKeyCtrl) its key event
// carried.
struct TavnKeyRecord {
    std::int32_t key = 0;
    std::int32_t modifiers = 0;
};

class TavnInputQueues {
public:
    // A key code 0 is not queued.
    void PushKey(int hostKey, int modifiers = 0);
    void PushChar(int code);
    // A move that follows a move with the same buttons and modifiers replaces
    // its position instead of taking a new entry.
    void PushMouse(const TavnMouseRecord& record);
    // Queues WHEELUP or WHEELDOWN once per notch of the signed delta.
    void PushWheel(int delta);
    // A key press with its codes, kept only while recording (any host key, 0 too).
    void PushKeyCodes(const TavnKeyCodes& codes);
    void RecordKeyCodes(bool on);
    bool PopKeyCodes(TavnKeyCodes* out);  // false when none

    // The files of one drop on the window; an empty list is not queued, and
    // drops beyond kMaxDrops waiting are dropped.
    void PushDrop(std::vector<std::string> paths);
    static constexpr std::size_t kMaxDrops = 16;

    int PopKey();  // 0 when empty
    // The modifiers of the key the last PopKey returned; 0 after an empty one.
    int LastKeyModifiers() const { return lastKeyModifiers_; }
    int PopChar();  // 0 when empty
    bool PopMouse(TavnMouseRecord* out);
    bool PopDrop(std::vector<std::string>* out);  // false when none

    std::size_t KeyCount() const { return keys_.Count(); }
    std::size_t CharCount() const { return chars_.Count(); }
    std::size_t MouseCount() const { return mouse_.Count(); }
    std::size_t KeyCodesCount() const { return keyCodes_.Count(); }
    void Clear();

private:
    TavnFifo<TavnKeyRecord> keys_;
    int lastKeyModifiers_ = 0;
    TavnFifo<std::int32_t> chars_;
    TavnFifo<TavnMouseRecord> mouse_;
    bool recordKeyCodes_ = false;
    TavnFifo<TavnKeyCodes> keyCodes_;
    std::deque<std::vector<std::string>> drops_;
};

// The main window's queues, filled by the backend's pump and read through
// TavnNextKey, TavnNextChar and TavnNextMouseEvent.
TavnInputQueues& TavnMainQueues();

// Notes that the main window's pixels were lost; TavnTakeExposure reports it once.
void TavnMarkExposed();

// Whether the main queues hold input or an exposure waits to be taken: a
// turn is due without waiting.
bool TavnInputPending();
