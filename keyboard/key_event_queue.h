#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "irlink/infrared_link.h"
#include "keyboard/fm77av_key.h"
#include "keyboard/translation.h"

namespace ombrix {

// Key events waiting for the link, the keys the target has been told are
// down, and its kana lock. Hands at most one event to the link per call of
// TransmitNext. An event handed over counts as sent only once the device has
// taken it (the link's CodesTaken); one the link drops (a failure, a
// reconnection) never does: it is queued again in its place, a release stays
// owed, a press never held, a KANA press never switched the lock.
class KeyEventQueue {
public:
    // Minimum gaps between hand-overs: queued events, and repeats of a held key.
    static constexpr std::int64_t kEventIntervalMs = 10;
    static constexpr std::int64_t kRepeatIntervalMs = 18;
    // Presses (and strokes) beyond this many queued events are refused; the
    // releases of held keys are always queued, so no key is stranded. Once
    // one is refused, every later one is too until the queue has drained to
    // kRoomAgainEvents: what goes out is a prefix of what was typed.
    static constexpr std::size_t kMaxEvents = 4096;
    static constexpr std::size_t kRoomAgainEvents = kMaxEvents / 2;

    // Empties the events and the held keys. Keys the target still holds
    // (their last event taken was a press) get their releases first from the
    // next hand-over on, before any new event.
    void Clear();
    // Leaving: Clear, and from then on no event is queued and every press
    // the device takes owes its release. Returns how many queued events are given up: those whose
    // release goes out as an owed one do not count.
    std::size_t ClearForExit();
    void Press(Fm77avKey key);
    void Release(Fm77avKey key);
    void SetKeyWithModifiers(bool pressed, Fm77avKey key, bool shift, bool ctrl, bool graph);
    void Stroke(Fm77avKey key, bool shift, bool ctrl, bool graph);
    void Stroke(const KeyStroke& stroke) { Stroke(stroke.key, stroke.shift, stroke.ctrl, stroke.graph); }

    // The first reading at which the pacing allows a hand-over: 10 ms after
    // the last one while events are queued or a release is owed, else 18 ms
    // after it while a key is held; kNever with nothing to send.
    ClockTicks NextHandOver() const;
    bool IsDue(ClockTicks now) const;  // now >= NextHandOver()

    // Hands the next event (or the repeat of the last held key) to the link
    // when the link can take it. Link is InfraredLink, or a test double with
    // its CanTakeCode, HandOver and CodesTaken.
    template <typename Link>
    void TransmitNext(Link& link);
    // Counts the codes the link reports taken since the last look.
    void NoteTaken(std::uint64_t codesTaken);
    // The link gave back the code handed over last, before writing any of
    // it: an event from the queue goes back to its front.
    void Unloaded();
    // The link's life ended (it failed, or is reset or connected again): what
    // it had not taken never will be. Queued events it had not taken go back
    // to the front, in order. `lastMayBeLost`: the last code taken may not
    // have reached the target either (no "C" yet, or the port failed just
    // after); a release among them counts as not sent. The keys the target
    // holds get their releases first at the next link, except those held on
    // the host still that no queued event touches (they stay held); those
    // the queued events are typed with (a stroke's modifiers) are pressed
    // again after them, lock keys never (a press switches the lock).
    void LinkEnded(std::uint64_t codesTaken, bool lastMayBeLost);

    // The FM77AV toggles its kana lock on each KANA press: the lock once
    // every queued event is sent, from off at start-up. It follows the KANA
    // presses the device took; those still queued or in flight are counted
    // in, those dropped never.
    bool KanaLockOn() const { return takenKanaLock_ != (pendingKanaPresses_ % 2 != 0); }
    // Realigns the belief, for a lock the FM77AV was known to switch otherwise.
    void SetKanaLockOn(bool on) { takenKanaLock_ = on != (pendingKanaPresses_ % 2 != 0); }

    const std::deque<KeyEvent>& Events() const { return events_; }
    const std::vector<Fm77avKey>& HeldKeys() const { return heldKeys_; }
    // Keys whose last event the device took was a press, oldest first.
    const std::vector<Fm77avKey>& TargetHeldKeys() const { return targetHeld_; }
    bool OwesReleases() const { return OwedRelease().has_value(); }
    // Events handed over that the device has not taken yet.
    std::size_t InFlight() const { return inFlight_.size(); }
    // Presses, releases and strokes refused so far because kMaxEvents were queued.
    std::uint64_t Refused() const { return refused_; }
    // Refusing since the last refusal, until the queue drained to kRoomAgainEvents.
    bool Refusing() const { return refusing_ && events_.size() > kRoomAgainEvents; }
    ClockTicks LastSendTime() const { return lastSendTime_; }

private:
    struct HandedOver {
        KeyEvent event;
        bool queued;  // from the events (not a repeat or an owed release)
    };

    // The release owed to the target, else the front event, else the repeat
    // of the last held key.
    std::optional<HandedOver> TakeNext();
    std::optional<Fm77avKey> OwedRelease() const;
    void Taken(const HandedOver& h);
    void Dropped(const HandedOver& h);
    bool HasRoom(std::size_t events);
    void ResumeAfterOwedReleases();

    ClockTicks lastSendTime_ = 0;
    std::deque<KeyEvent> events_;
    std::vector<Fm77avKey> heldKeys_;
    bool takenKanaLock_ = false;
    std::int64_t pendingKanaPresses_ = 0;  // KANA presses queued or in flight
    std::vector<Fm77avKey> targetHeld_;
    std::vector<Fm77avKey>
        heldOn_;  // target-held keys the host holds still across a new link: no release owed
    bool releaseTargetHeld_ = false;
    std::deque<HandedOver> inFlight_;
    std::uint64_t codesSeen_ = 0;  // the link's CodesTaken at the last look
    std::optional<KeyEvent> lastTaken_;
    std::uint64_t refused_ = 0;
    bool refusing_ = false;
    bool leaving_ = false;  // after ClearForExit: a press taken owes its release
};

template <typename Link>
void KeyEventQueue::TransmitNext(Link& link) {
    NoteTaken(link.CodesTaken());
    if (!link.CanTakeCode()) return;
    const std::optional<HandedOver> next = TakeNext();
    if (!next || next->event.key == fmkey::NONE) {
        if (next) Dropped(*next);
        return;
    }
    // A code without a table row is used up without reaching the link.
    if (link.HandOver(PatternForEvent(next->event))) {
        inFlight_.push_back(*next);
        NoteTaken(link.CodesTaken());
    } else {
        Dropped(*next);
    }
    lastSendTime_ = ClockNow();
}

}  // namespace ombrix
