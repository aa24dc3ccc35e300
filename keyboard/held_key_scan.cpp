/*
 * Compares the host keys held now with those of the last scan and queues the FM77AV presses and
 * releases that follow. Read works out the current set without touching any member; Follow and
 * DirectionLetGo then measure it against previous_. The caller stores the set with Remember only
 * after both, because an earlier store would make the old and new scans equal and hide each
 * change.
 */
#include "keyboard/held_key_scan.h"

#include <algorithm>

namespace ombrix {
namespace {

// Numeric-pad direction keys: everything the diagonal scan drives but NUM_5.
constexpr Fm77avKey kPadDirections[] = {fmkey::NUM_1, fmkey::NUM_2, fmkey::NUM_3, fmkey::NUM_4,
                                        fmkey::NUM_6, fmkey::NUM_7, fmkey::NUM_8, fmkey::NUM_9};

struct DiagonalRule {
    HostKey first;
    HostKey second;  // NONE: the first key alone
    Fm77avKey target;
};

// First matching rule wins.
constexpr DiagonalRule kDiagonalRules[] = {
    {hostkey::LEFT, hostkey::UP, fmkey::NUM_7},   {hostkey::RIGHT, hostkey::UP, fmkey::NUM_9},
    {hostkey::LEFT, hostkey::DOWN, fmkey::NUM_1}, {hostkey::RIGHT, hostkey::DOWN, fmkey::NUM_3},
    {hostkey::LEFT, hostkey::NONE, fmkey::NUM_4}, {hostkey::RIGHT, hostkey::NONE, fmkey::NUM_6},
    {hostkey::UP, hostkey::NONE, fmkey::NUM_8},   {hostkey::DOWN, hostkey::NONE, fmkey::NUM_2},
};

bool AnyDirection(const HeldKeyScan::KeyStates& states) {
    return std::any_of(std::begin(kPadDirections), std::end(kPadDirections),
                       [&](Fm77avKey key) { return states[key]; });
}

}  // namespace

HeldKeyScan::KeyStates HeldKeyScan::Read(const HostKeyMap& map, const KeyStateQuery& held,
                                         bool arrowDiagonals) {
    // An empty query counts as nothing held, since calling an empty std::function throws.
    const auto isHeld = [&](HostKey key) { return held && held(key); };
    KeyStates current{};
    for (HostKey host = 1; host < kHostKeyCount; ++host) {
        const Fm77avKey target = map.TargetFor(host);
        if (target > fmkey::NONE && target < kFm77avKeyCount && isHeld(host)) current[target] = true;
    }
    if (!arrowDiagonals) return current;
    // The arrow keys are read from the host below, not through the map, so whatever the map put
    // here is dropped first. A held TEN8 that gave NUM_8 is cleared too.
    for (Fm77avKey key : {fmkey::LEFT, fmkey::RIGHT, fmkey::UP, fmkey::DOWN}) current[key] = false;
    for (Fm77avKey key : kPadDirections) current[key] = false;
    for (const DiagonalRule& rule : kDiagonalRules) {
        // Pairs stand before single keys, so LEFT with UP gives NUM_7 and never reaches the NUM_4
        // row. LEFT, RIGHT and UP together also stop at NUM_7.
        if (isHeld(rule.first) && (rule.second == hostkey::NONE || isHeld(rule.second))) {
            current[rule.target] = true;
            break;
        }
    }
    return current;
}

void HeldKeyScan::Reset() {
    // Queues no releases: keys still marked in pressed_ are simply forgotten.
    previous_.fill(false);
    pressed_.fill(false);
    breakHeld_ = false;
}

void HeldKeyScan::Follow(KeyEventQueue& queue, const KeyStates& current, bool escHeld, bool pressNew) {
    if (breakHeld_ && !escHeld) {
        queue.Release(fmkey::BREAK);
        breakHeld_ = false;
    }
    for (Fm77avKey key = 1; key < kFm77avKeyCount; ++key) {
        // Only keys pressed here: one released already is not released twice.
        if (pressed_[key] && !current[key]) {
            queue.Release(key);
            pressed_[key] = false;
        }
        // A key already down in the remembered scan gives no press when pressNew turns true; it
        // has to go up and down again first.
        if (pressNew && !previous_[key] && current[key]) {
            queue.Press(key);
            pressed_[key] = true;
        }
    }
}

void HeldKeyScan::HoldBreak(KeyEventQueue& queue) {
    if (breakHeld_) return;
    queue.Press(fmkey::BREAK);
    breakHeld_ = true;
}

bool HeldKeyScan::DirectionLetGo(const KeyStates& current) const {
    return AnyDirection(previous_) && !AnyDirection(current);
}

bool HeldKeyScan::HoldsAny() const {
    return breakHeld_ || std::find(previous_.begin(), previous_.end(), true) != previous_.end();
}

}  // namespace ombrix
