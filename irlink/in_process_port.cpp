/*
 * Holds at most one attached port for the whole process; attaching another replaces it.
 */
#include "irlink/in_process_port.h"

#include <optional>

namespace ombrix {
namespace {

std::optional<InProcessPort>& Attached() {
    static std::optional<InProcessPort> port;
    return port;
}

}  // namespace

void AttachInProcessPort(InProcessPort port) {
    Attached() = std::move(port);
}

void DetachInProcessPort() {
    Attached().reset();
}

// The pointer refers to the stored port itself, so it must not be used after a detach.
const InProcessPort* AttachedInProcessPort() {
    return Attached() ? &*Attached() : nullptr;
}

}  // namespace ombrix
