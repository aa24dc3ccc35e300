#include "keyboard/key_event_queue.h"

#include <algorithm>

namespace ombrix {

void KeyEventQueue::Clear() {
    for (const KeyEvent& event : events_) {
        if (event.pressed != 0 && event.key == fmkey::KANA) --pendingKanaPresses_;
    }
    dequeued_ += events_.size();
    events_.clear();
    heldKeys_.clear();
    releaseTargetHeld_ = !targetHeld_.empty();
    lastSendTime_ = ClockNow();
}

void KeyEventQueue::Press(Fm77avKey key) {
    if (std::find(heldKeys_.begin(), heldKeys_.end(), key) != heldKeys_.end()) return;
    events_.push_back(KeyEvent{1, key});
    heldKeys_.push_back(key);
    if (key == fmkey::KANA) ++pendingKanaPresses_;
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
    return now >= NextHandOver();
}

ClockTicks KeyEventQueue::NextHandOver() const {
    if (!events_.empty() || OwesReleases()) return WhenAtLeast(lastSendTime_, kEventIntervalMs);
    if (!heldKeys_.empty()) return WhenAtLeast(lastSendTime_, kRepeatIntervalMs);
    return kNever;
}

// A key whose release is on its way is not owed again.
std::optional<Fm77avKey> KeyEventQueue::OwedRelease() const {
    if (!releaseTargetHeld_) return std::nullopt;
    for (Fm77avKey key : targetHeld_) {
        const bool releasing = std::any_of(inFlight_.begin(), inFlight_.end(), [&](const HandedOver& h) {
            return !h.event.pressed && h.event.key == key;
        });
        if (!releasing) return key;
    }
    return std::nullopt;
}

std::optional<KeyEventQueue::HandedOver> KeyEventQueue::TakeNext() {
    if (const std::optional<Fm77avKey> owed = OwedRelease()) return HandedOver{KeyEvent{0, *owed}, false, 0};
    if (inFlight_.empty()) releaseTargetHeld_ = false;
    if (!events_.empty()) {
        const KeyEvent front = events_.front();
        events_.pop_front();
        return HandedOver{front, true, dequeued_++};
    }
    if (heldKeys_.empty()) return std::nullopt;
    return HandedOver{KeyEvent{1, heldKeys_.back()}, false, 0};
}

void KeyEventQueue::NoteTaken(std::uint64_t codesTaken) {
    while (codesSeen_ < codesTaken && !inFlight_.empty()) {
        ++codesSeen_;
        const HandedOver h = inFlight_.front();
        inFlight_.pop_front();
        Taken(h);
    }
    codesSeen_ = codesTaken;
}

void KeyEventQueue::LinkEnded(std::uint64_t codesTaken, bool lastMayBeLost) {
    NoteTaken(codesTaken);
    while (!inFlight_.empty()) {
        Dropped(inFlight_.front());
        inFlight_.pop_front();
    }
    if (lastMayBeLost && lastTaken_ && !lastTaken_->pressed) {
        const Fm77avKey key = lastTaken_->key;
        if (std::find(targetHeld_.begin(), targetHeld_.end(), key) == targetHeld_.end())
            targetHeld_.push_back(key);
    }
    lastTaken_.reset();
}

void KeyEventQueue::Taken(const HandedOver& h) {
    const KeyEvent& event = h.event;
    lastTaken_ = event;
    if (h.queued) {
        takenEnd_ = h.number + 1;
        if (event.pressed && event.key == fmkey::KANA) {
            --pendingKanaPresses_;
            takenKanaLock_ = !takenKanaLock_;
        }
    }
    const auto at = std::find(targetHeld_.begin(), targetHeld_.end(), event.key);
    if (event.pressed && at == targetHeld_.end()) targetHeld_.push_back(event.key);
    if (!event.pressed && at != targetHeld_.end()) targetHeld_.erase(at);
}

void KeyEventQueue::Dropped(const HandedOver& h) {
    if (h.queued && h.event.pressed && h.event.key == fmkey::KANA) --pendingKanaPresses_;
}

}  // namespace ombrix
