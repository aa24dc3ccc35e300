// Application: when the next turn has work, for a main loop that sleeps in
// between.
#include <algorithm>

#include "app/application.h"

namespace ombrix {

// Once the exit is decided the loop ends at its next check: no sleep before it.
ClockTicks Application::NextDeadline() const {
    if (quitRequested) return 0;
    ClockTicks next = controller.NextDeadline();
    if (exitWaitRunning) {
        next = std::min(next, exitWaitDue);
    } else {
        next = std::min(next, portChooser.NextLook());
    }
    // A connected pad is read at its pace; none costs nothing.
    if (padPollMs > 0) next = std::min(next, WhenAtLeast(lastPadRead, padPollMs));
    return next;
}

bool Application::IsActive() const {
    return controller.IsActive() || panel.needRedraw;
}

}  // namespace ombrix
