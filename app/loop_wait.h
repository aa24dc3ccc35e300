#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace ombrix {

// What the main loop's wait watches besides window input: the port's handle,
// given each turn, and the handles other parts add (a socket, a pipe, a
// gamepad). After the wait, each added handle that showed data or hung up
// has its callback run, once per wait; one that hung up is watched no more.
class LoopWait {
public:
    // TavnWaitForHandles, or a test's stand-in with its contract.
    using WaitFunction =
        std::function<int(int milliseconds, const std::intptr_t* handles, int count, int* wakes)>;
    // `hungUp`: the handle's peer or device went away (else it has data).
    using Ready = std::function<void(bool hungUp)>;

    explicit LoopWait(WaitFunction wait) : wait_(std::move(wait)) {}
    LoopWait(const LoopWait&) = delete;
    LoopWait& operator=(const LoopWait&) = delete;

    // Slots kept for the handles given to each Wait.
    static constexpr int kTurnSlots = 4;

    // Watches `handle` (a descriptor on POSIX, a waitable handle on Win32)
    // from the next wait on; the id is for Remove. None when the wait cannot
    // take one more (kTavnMaxWaitHandles with the kTurnSlots).
    std::optional<int> Add(std::intptr_t handle, Ready ready);
    // No more callbacks for it, also in the wait's round under way.
    void Remove(int id);
    std::size_t Count() const { return watched_.size(); }

    // Sleeps at most `milliseconds` for window input, a handle of this turn
    // (the port's, the control endpoint's; kTavnNoHandle: none; their owners
    // read them in the next turn) or an added handle, then runs the added
    // handles' callbacks; returns the wait's TavnWake. Turn handles past
    // kTurnSlots are not watched.
    int Wait(int milliseconds, std::span<const std::intptr_t> turnHandles);
    int Wait(int milliseconds, std::intptr_t turnHandle) { return Wait(milliseconds, {&turnHandle, 1}); }

private:
    struct Watched {
        int id;
        std::intptr_t handle;
        Ready ready;
    };
    const Watched* Find(int id) const;

    WaitFunction wait_;
    std::vector<Watched> watched_;
    int nextId_ = 1;
};

}  // namespace ombrix
