// What every backend of the window framework does alike: the queue side of
// the input functions (the pump fills the main queues and the exposure flag,
// these take from them), the close handler, the single-buffer check, delays.
#include <cstdio>

#include "base/clock.h"
#include "window/tavn.h"
#include "window/tavn_backend.h"
#include "window/tavn_queues.h"

// Hands queued input and a few window flags to the program from state shared by the whole process.
// The window procedure and pump push into the one queue object, built on first call, and the take
// functions pop from it. Exposure, close handler and buffering mode live in file-level variables
// beside it, set and read through small functions.
TavnInputQueues& TavnMainQueues() {
    static TavnInputQueues queues;
    return queues;
}

int TavnNextKey() {
    return TavnMainQueues().PopKey();
}

int TavnNextChar() {
    return TavnMainQueues().PopChar();
}

int TavnNextMouseEvent(int* left, int* middle, int* right, int* x, int* y) {
    TavnMouseRecord r;
    // With nothing queued the outputs are still filled, from the live pointer and button state.
    if (!TavnMainQueues().PopMouse(&r)) {
        TavnReadMouse(left, middle, right, x, y);
        return TavnMouseNone;
    }
    *left = r.left;
    *middle = r.middle;
    *right = r.right;
    *x = r.x;
    *y = r.y;
    return r.kind;
}

void TavnRecordKeyCodes(bool on) {
    TavnMainQueues().RecordKeyCodes(on);
}

bool TavnNextKeyCodes(TavnKeyCodes* out) {
    return TavnMainQueues().PopKeyCodes(out);
}

bool TavnMouseEventQueued() {
    return TavnMainQueues().MouseCount() > 0;
}

bool TavnNextDrop(std::vector<std::string>* paths) {
    return TavnMainQueues().PopDrop(paths);
}

namespace {
int g_exposed = 0;
TavnCloseHandler g_closeHandler = nullptr;
void* g_closeContext = nullptr;
bool g_doubleBuffered = false;
}  // namespace

void TavnMarkExposed() {
    g_exposed = 1;
}

// Reading clears the flag, so several exposures between two calls count as one.
int TavnTakeExposure() {
    const int e = g_exposed;
    g_exposed = 0;
    return e;
}

// Looks without taking: until the entries are popped and the exposure taken, TavnWaitForHandles
// returns at once.
bool TavnInputPending() {
    const TavnInputQueues& q = TavnMainQueues();
    return g_exposed != 0 || q.KeyCount() > 0 || q.CharCount() > 0 || q.MouseCount() > 0 ||
           q.KeyCodesCount() > 0;
}

int TavnLastKeyModifiers() {
    return TavnMainQueues().LastKeyModifiers();
}

// The context pointer is kept as given, so it must stay valid until the handler is replaced.
void TavnSetCloseHandler(TavnCloseHandler handler, void* context) {
    g_closeHandler = handler;
    g_closeContext = context;
}

// With no handler set, closing is allowed.
bool TavnCloseAllowed() {
    return !g_closeHandler || g_closeHandler(g_closeContext);
}

void TavnNoteDoubleBuffered(bool on) {
    g_doubleBuffered = on;
}

bool TavnIsDoubleBuffered() {
    return g_doubleBuffered;
}

void TavnSwapBuffers() {
    if (!g_doubleBuffered) {
        std::fprintf(stderr, "Error! TavnSwapBuffers used in the single-buffered mode.\n");
        TavnBackendFatal("Error! TavnSwapBuffers used in the single-buffered mode.", "Error!");
    }
    TavnBackendPresent();
}

void TavnDelay(int milliseconds) {
    if (milliseconds > 0) ombrix::ClockDelay(milliseconds);
}

// A handle equal to kTavnNoHandle is skipped in the Win32 wait, leaving input and the timeout.
int TavnWaitForInput(int milliseconds, std::intptr_t handle) {
    return TavnWaitForHandles(milliseconds, &handle, 1, nullptr);
}
