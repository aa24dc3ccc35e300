#include "keyboard/key_event_queue.h"

#include <algorithm>

namespace ombrix {

void KeyEventQueue::Clear() {
    for (const KeyEvent& event : events_) {
        if (event.pressed != 0 && event.key == fmkey::KANA) kanaLock_ = !kanaLock_;
    }
    events_.clear();
    heldKeys_.clear();
    releaseTargetHeld_ = !targetHeld_.empty();
    lastSendTime_ = ClockNow();
}

void KeyEventQueue::Press(Fm77avKey key) {
    if (std::find(heldKeys_.begin(), heldKeys_.end(), key) != heldKeys_.end()) return;
    events_.push_back(KeyEvent{1, key});
    heldKeys_.push_back(key);
    if (key == fmkey::KANA) kanaLock_ = !kanaLock_;
}

void KeyEventQueue::Release(Fm77avKey key) {
    events_.push_back(KeyEvent{0, key});
    const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), key);
    if (held != heldKeys_.end()) heldKeys_.erase(held);
}

void KeyEventQueue::SetKeyWithModifiers(bool pressed, Fm77avKey key, bool shift, bool ctrl, bool graph) {
    if (pressed) {
        if (shift) Press(fmkey::LEFT_SHIFT);
        if (ctrl) Press(fmkey::CTRL);
        if (graph) Press(fmkey::GRAPH);
        Press(key);
    } else {
        Release(key);
        if (shift) Release(fmkey::LEFT_SHIFT);
        if (ctrl) Release(fmkey::CTRL);
        if (graph) Release(fmkey::GRAPH);
    }
}

void KeyEventQueue::Stroke(Fm77avKey key, bool shift, bool ctrl, bool graph) {
    SetKeyWithModifiers(true, key, shift, ctrl, graph);
    SetKeyWithModifiers(false, key, shift, ctrl, graph);
}

bool KeyEventQueue::IsDue(ClockTicks now) const {
    const std::int64_t elapsed = ElapsedMilliseconds(lastSendTime_, now);
    if (!events_.empty() || OwesReleases()) return elapsed >= kEventIntervalMs;
    return !heldKeys_.empty() && elapsed >= kRepeatIntervalMs;
}

ClockTicks KeyEventQueue::NextHandOver() const {
    if (!events_.empty()) return WhenAtLeast(lastSendTime_, kEventIntervalMs);
    if (!heldKeys_.empty()) return WhenAtLeast(lastSendTime_, kRepeatIntervalMs);
    return kNever;
}

std::optional<KeyEvent> KeyEventQueue::TakeNext() {
    if (OwesReleases()) return KeyEvent{0, targetHeld_.front()};
    releaseTargetHeld_ = false;
    if (!events_.empty()) {
        const KeyEvent front = events_.front();
        events_.pop_front();
        return front;
    }
    if (heldKeys_.empty()) return std::nullopt;
    return KeyEvent{1, heldKeys_.back()};
}

void KeyEventQueue::ForgetLastRelease() {
    if (!lastHandedOver_ || lastHandedOver_->pressed) return;
    const Fm77avKey key = lastHandedOver_->key;
    if (std::find(targetHeld_.begin(), targetHeld_.end(), key) == targetHeld_.end())
        targetHeld_.push_back(key);
    lastHandedOver_.reset();
}

void KeyEventQueue::NoteHandedOver(const KeyEvent& event) {
    lastHandedOver_ = event;
    const auto at = std::find(targetHeld_.begin(), targetHeld_.end(), event.key);
    if (event.pressed && at == targetHeld_.end()) targetHeld_.push_back(event.key);
    if (!event.pressed && at != targetHeld_.end()) targetHeld_.erase(at);
}

}  // namespace ombrix
