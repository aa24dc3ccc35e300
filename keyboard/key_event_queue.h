#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "keyboard/fm77av_key.h"

namespace ombrix {

// Key events waiting for the link, the keys the target has been told are
// down, and its kana lock as the queued KANA presses leave it. Hands at most
// one event to the link per call of TransmitNext.
class KeyEventQueue {
public:
    // Minimum gaps between hand-overs: queued events, and repeats of a held key.
    static constexpr std::int64_t kEventIntervalMs = 10;
    static constexpr std::int64_t kRepeatIntervalMs = 18;

    // Drops the queued events; the KANA presses among them no longer count.
    // Empties the events and the held keys. Keys the target still holds
    // (their last hand-over was a press) get their releases first from the
    // next hand-over on, before any new event.
    void Clear();
    void Press(Fm77avKey key);
    void Release(Fm77avKey key);
    void SetKeyWithModifiers(bool pressed, Fm77avKey key, bool shift, bool ctrl, bool graph);
    void Stroke(Fm77avKey key, bool shift, bool ctrl, bool graph);

    // True when the pacing allows a hand-over at `now`: events are queued and
    // 10 ms have passed, or none are queued, a key is held and 18 ms have passed.
    bool IsDue(ClockTicks now) const;
    // The first reading at which IsDue holds; kNever with nothing to send.
    ClockTicks NextHandOver() const;

    // Hands the next event (or the repeat of the last held key) to the link
    // when the link can take it. Link is InfraredLink, or a test double with
    // its CanTakeCode and HandOver.
    template <typename Link>
    void TransmitNext(Link& link);

    // The FM77AV toggles its kana lock on each KANA press: the lock once
    // every queued event is sent, from off at start-up.
    bool KanaLockOn() const { return kanaLock_; }
    // Realigns the belief, for a lock the FM77AV was known to switch otherwise.
    void SetKanaLockOn(bool on) { kanaLock_ = on; }

    const std::deque<KeyEvent>& Events() const { return events_; }
    const std::vector<Fm77avKey>& HeldKeys() const { return heldKeys_; }
    // Keys whose last event handed to the link was a press, oldest first.
    const std::vector<Fm77avKey>& TargetHeldKeys() const { return targetHeld_; }
    bool OwesReleases() const { return releaseTargetHeld_ && !targetHeld_.empty(); }
    // The link failed before the last hand-over surely reached the target: a
    // release among them counts as not sent, so the key is released again.
    void ForgetLastRelease();
    ClockTicks LastSendTime() const { return lastSendTime_; }

private:
    // The release owed to the target, else the front event, else the repeat
    // of the last held key.
    std::optional<KeyEvent> TakeNext();
    void NoteHandedOver(const KeyEvent& event);

    ClockTicks lastSendTime_ = 0;
    std::deque<KeyEvent> events_;
    std::vector<Fm77avKey> heldKeys_;
    bool kanaLock_ = false;
    std::vector<Fm77avKey> targetHeld_;
    bool releaseTargetHeld_ = false;
    std::optional<KeyEvent> lastHandedOver_;
};

template <typename Link>
void KeyEventQueue::TransmitNext(Link& link) {
    if (!link.CanTakeCode()) return;
    const std::optional<KeyEvent> event = TakeNext();
    if (!event || event->key == fmkey::NONE) return;
    // A code without a table row is used up without reaching the link.
    if (link.HandOver(PatternForEvent(*event))) NoteHandedOver(*event);
    lastSendTime_ = ClockNow();
}

}  // namespace ombrix
