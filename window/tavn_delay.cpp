/*
 * Passes positive delays to the base clock; others return at once.
 */
#include "base/clock.h"
#include "window/tavn.h"

void TavnDelay(int milliseconds) {
    if (milliseconds > 0) ombrix::ClockDelay(milliseconds);
}
