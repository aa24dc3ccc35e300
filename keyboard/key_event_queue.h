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
    void Clear();
    void Press(Fm77avKey key);
    void Release(Fm77avKey key);
    void SetKeyWithModifiers(bool pressed, Fm77avKey key, bool shift, bool ctrl, bool graph);
    void Stroke(Fm77avKey key, bool shift, bool ctrl, bool graph);

    // True when the pacing allows a hand-over at `now`: events are queued and
    // 10 ms have passed, or none are queued, a key is held and 18 ms have passed.
    bool IsDue(ClockTicks now) const;

    // Hands the next event (or the repeat of the last held key) to the link
    // when the link can take it. Link is InfraredLink, or a test double with
    // the same members.
    template <typename Link>
    void TransmitNext(Link& link);

    // The FM77AV toggles its kana lock on each KANA press: the lock once
    // every queued event is sent, from off at start-up.
    bool KanaLockOn() const { return kanaLock_; }
    // Realigns the belief, for a lock the FM77AV was known to switch otherwise.
    void SetKanaLockOn(bool on) { kanaLock_ = on; }

    const std::deque<KeyEvent>& Events() const { return events_; }
    const std::vector<Fm77avKey>& HeldKeys() const { return heldKeys_; }
    ClockTicks LastSendTime() const { return lastSendTime_; }

private:
    static bool LinkAccepts(LinkState state, bool packedDevice, std::int64_t pendingCodeBytes);
    // Takes the front event, or yields the repeat of the last held key.
    std::optional<KeyEvent> TakeNext();

    ClockTicks lastSendTime_ = 0;
    std::deque<KeyEvent> events_;
    std::vector<Fm77avKey> heldKeys_;
    bool kanaLock_ = false;
};

template <typename Link>
void KeyEventQueue::TransmitNext(Link& link) {
    const bool packed = link.IsPackedCodeDevice();
    if (!LinkAccepts(link.GetState(), packed, link.PendingCodeBytes())) return;
    const std::optional<KeyEvent> event = TakeNext();
    if (!event || event->key == fmkey::NONE) return;
    const std::string pattern = PatternForEvent(*event);
    if (!pattern.empty()) {
        if (packed) {
            link.LoadPackedCode(pattern);
            link.SendPackedCode();
        } else {
            link.EncodeSampledPattern(ExpandPatternTo40(pattern), false);
            link.StartTransmitting();
        }
    }
    lastSendTime_ = ClockNow();
}

}  // namespace ombrix
