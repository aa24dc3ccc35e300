#include "keyboard/key_event_queue.h"

#include <algorithm>

namespace ombrix {

void KeyEventQueue::Clear() {
    for (const KeyEvent& event : events_) {
        if (event.pressed != 0 && event.key == fmkey::KANA) --pendingKanaPresses_;
    }
    events_.clear();
    heldKeys_.clear();
    heldOn_.clear();
    releaseTargetHeld_ = !targetHeld_.empty();
    lastSendTime_ = ClockNow();
    leaving_ = false;
}

// A queued release of a key the target holds goes out as its owed release.
std::size_t KeyEventQueue::ClearForExit() {
    std::size_t givenUp = events_.size();
    for (Fm77avKey key : targetHeld_) {
        const bool released = std::any_of(events_.begin(), events_.end(),
                                          [&](const KeyEvent& e) { return !e.pressed && e.key == key; });
        if (released) --givenUp;
    }
    Clear();
    leaving_ = true;
    return givenUp;
}

bool KeyEventQueue::HasRoom(std::size_t events) {
    if (leaving_) return false;
    if (!Refusing()) refusing_ = false;
    if (!refusing_ && events_.size() + events <= kMaxEvents) return true;
    refusing_ = true;
    ++refused_;
    return false;
}

void KeyEventQueue::Press(Fm77avKey key) {
    // A second press of a held key adds nothing; repeats come from TakeNext.
    if (std::find(heldKeys_.begin(), heldKeys_.end(), key) != heldKeys_.end()) return;
    if (!HasRoom(1)) return;
    events_.push_back(KeyEvent{1, key});
    heldKeys_.push_back(key);
    if (key == fmkey::KANA) ++pendingKanaPresses_;
}

void KeyEventQueue::Release(Fm77avKey key) {
    if (leaving_) return;
    const auto held = std::find(heldKeys_.begin(), heldKeys_.end(), key);
    if (held == heldKeys_.end() && !HasRoom(1)) return;
    events_.push_back(KeyEvent{0, key});
    if (held != heldKeys_.end()) heldKeys_.erase(held);
}

void KeyEventQueue::SetKeyWithModifiers(bool pressed, Fm77avKey key, bool shift, bool ctrl, bool graph) {
    if (pressed) {
        if (shift) Press(fmkey::LEFT_SHIFT);
        if (ctrl) Press(fmkey::CTRL);
        if (graph) Press(fmkey::GRAPH);
        Press(key);
    } else {
        // The key goes up before its modifiers, so it is never down without them.
        Release(key);
        if (shift) Release(fmkey::LEFT_SHIFT);
        if (ctrl) Release(fmkey::CTRL);
        if (graph) Release(fmkey::GRAPH);
    }
}

// Whole or not at all: a stroke is never cut to its presses.
void KeyEventQueue::Stroke(Fm77avKey key, bool shift, bool ctrl, bool graph) {
    // Shift and a key need room for 4 events, so 4092 queued still pass and 4093 do not. A
    // modifier already held adds no press, which makes this an upper limit.
    if (!HasRoom(2 * (1 + (shift ? 1 : 0) + (ctrl ? 1 : 0) + (graph ? 1 : 0)))) return;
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
        if (std::find(heldOn_.begin(), heldOn_.end(), key) != heldOn_.end()) continue;
        const bool releasing = std::any_of(inFlight_.begin(), inFlight_.end(), [&](const HandedOver& h) {
            return !h.event.pressed && h.event.key == key;
        });
        if (!releasing) return key;
    }
    return std::nullopt;
}

std::optional<KeyEventQueue::HandedOver> KeyEventQueue::TakeNext() {
    if (const std::optional<Fm77avKey> owed = OwedRelease()) return HandedOver{KeyEvent{0, *owed}, false};
    // With nothing owed and nothing in flight, the releases have been taken and not merely sent,
    // so the debt is over.
    if (inFlight_.empty()) releaseTargetHeld_ = false;
    if (!events_.empty()) {
        const KeyEvent front = events_.front();
        events_.pop_front();
        return HandedOver{front, true};
    }
    if (heldKeys_.empty()) return std::nullopt;
    // Only the key pressed last repeats. Being marked as not queued, a repeat is not put back when
    // the link ends and does not switch the kana lock.
    return HandedOver{KeyEvent{1, heldKeys_.back()}, false};
}

void KeyEventQueue::NoteTaken(std::uint64_t codesTaken) {
    while (codesSeen_ < codesTaken && !inFlight_.empty()) {
        ++codesSeen_;
        const HandedOver h = inFlight_.front();
        inFlight_.pop_front();
        Taken(h);
    }
    // Skips codes that match no event here. With 5 seen, 8 taken and 2 in flight, the third is not
    // charged to a later event.
    codesSeen_ = codesTaken;
}

void KeyEventQueue::Unloaded() {
    if (inFlight_.empty()) return;
    const HandedOver h = inFlight_.back();
    inFlight_.pop_back();
    if (h.queued) events_.push_front(h.event);
}

void KeyEventQueue::LinkEnded(std::uint64_t codesTaken, bool lastMayBeLost) {
    NoteTaken(codesTaken);
    for (auto h = inFlight_.rbegin(); h != inFlight_.rend(); ++h) {
        if (h->queued) events_.push_front(h->event);
    }
    inFlight_.clear();
    heldOn_.clear();
    ResumeAfterOwedReleases();
    if (lastMayBeLost && lastTaken_ && !lastTaken_->pressed) {
        const Fm77avKey key = lastTaken_->key;
        if (std::find(targetHeld_.begin(), targetHeld_.end(), key) == targetHeld_.end())
            targetHeld_.push_back(key);
    }
    lastTaken_.reset();
    releaseTargetHeld_ = !targetHeld_.empty();
}

// Each key the target holds gets its release first at the next link, but one
// held on the host still that no queued event touches: it stays held (its
// repeats go on) until the host lets it go. The queued events need a key
// down again when they release it only after pressing another key (it is
// that key's modifier); a release of theirs before any other press is the
// owed one itself. Presses of keys the target holds do not count, so a
// second call finds nothing more to do.
void KeyEventQueue::ResumeAfterOwedReleases() {
    const auto targetHolds = [&](Fm77avKey key) {
        return std::find(targetHeld_.begin(), targetHeld_.end(), key) != targetHeld_.end();
    };
    std::vector<Fm77avKey> again;
    for (Fm77avKey key : targetHeld_) {
        if (key == fmkey::KANA || key == fmkey::CAPS) continue;  // a press switches the lock
        bool otherPressed = false;
        auto event = events_.begin();
        for (; event != events_.end() && event->key != key; ++event) {
            otherPressed = otherPressed || (event->pressed != 0 && !targetHolds(event->key));
        }
        if (event == events_.end()) {
            if (std::find(heldKeys_.begin(), heldKeys_.end(), key) != heldKeys_.end()) heldOn_.push_back(key);
        } else if (event->pressed == 0) {
            if (otherPressed) {
                again.push_back(key);
            } else {
                events_.erase(event);
            }
        }
    }
    for (auto key = again.rbegin(); key != again.rend(); ++key) events_.push_front(KeyEvent{1, *key});
}

void KeyEventQueue::Taken(const HandedOver& h) {
    const KeyEvent& event = h.event;
    lastTaken_ = event;
    if (h.queued && event.pressed && event.key == fmkey::KANA) {
        --pendingKanaPresses_;
        takenKanaLock_ = !takenKanaLock_;
    }
    const auto at = std::find(targetHeld_.begin(), targetHeld_.end(), event.key);
    if (event.pressed && at == targetHeld_.end()) targetHeld_.push_back(event.key);
    if (!event.pressed && at != targetHeld_.end()) targetHeld_.erase(at);
    if (!event.pressed) std::erase(heldOn_, event.key);
    if (leaving_ && event.pressed) releaseTargetHeld_ = true;
}

void KeyEventQueue::Dropped(const HandedOver& h) {
    // Takes back the count made by Press; otherwise KanaLockOn would go on expecting a switch that
    // never comes.
    if (h.queued && h.event.pressed && h.event.key == fmkey::KANA) --pendingKanaPresses_;
}

}  // namespace ombrix
