/*
 * Puts the turn's handles and the added ones into one array for a single wait, then runs callbacks
 * from the wakes it filled in. The turn's handles get no callback. Ids, not positions, lead from a
 * wake back to its entry, because a callback may add or remove entries during the round.
 */
#include "app/loop_wait.h"

#include <algorithm>
#include <utility>

#include "window/tavn.h"

namespace ombrix {

std::optional<int> LoopWait::Add(std::intptr_t handle, Ready ready) {
    // Keeping kTurnSlots free here lets Wait fill its fixed arrays without a bounds check.
    if (handle == kTavnNoHandle || !ready ||
        watched_.size() + kTurnSlots >= static_cast<std::size_t>(kTavnMaxWaitHandles))
        return std::nullopt;
    const int id = nextId_++;
    watched_.push_back({id, handle, std::move(ready)});
    return id;
}

void LoopWait::Remove(int id) {
    watched_.erase(
        std::remove_if(watched_.begin(), watched_.end(), [id](const Watched& w) { return w.id == id; }),
        watched_.end());
}

const LoopWait::Watched* LoopWait::Find(int id) const {
    for (const Watched& w : watched_)
        if (w.id == id) return &w;
    return nullptr;
}

int LoopWait::Wait(int milliseconds, std::span<const std::intptr_t> turnHandles) {
    // The turn's handles first, each in the slot it was given.
    std::intptr_t handles[kTavnMaxWaitHandles];
    int wakes[kTavnMaxWaitHandles] = {};
    int ids[kTavnMaxWaitHandles] = {};
    int count = 0;
    const int turn = std::min(static_cast<int>(turnHandles.size()), kTurnSlots);
    for (; count < turn; ++count) handles[count] = turnHandles[static_cast<std::size_t>(count)];
    for (const Watched& w : watched_) {
        ids[count] = w.id;
        handles[count++] = w.handle;
    }
    const int result = wait_(milliseconds, handles, count, wakes);
    // count was settled before the callbacks, so an entry that one of them adds waits for the next
    // call.
    for (int i = turn; i < count; ++i) {
        if (wakes[i] != TavnWakeHandle && wakes[i] != TavnWakeHangUp) continue;
        const Watched* w = Find(ids[i]);
        if (!w) continue;  // removed by an earlier callback
        const bool hungUp = wakes[i] == TavnWakeHangUp;
        const Ready ready = w->ready;  // the callback may remove its own entry
        // Destroys the entry w points to, so only the copies are used from here on.
        if (hungUp) Remove(ids[i]);
        ready(hungUp);
    }
    return result;
}

}  // namespace ombrix
