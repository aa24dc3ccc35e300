// The queue side of the framework's input functions, the same for every
// backend: the pump fills the main queues and the exposure flag, these take
// from them.
#include "window/tavn.h"
#include "window/tavn_queues.h"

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

bool TavnMouseEventQueued() {
    return TavnMainQueues().MouseCount() > 0;
}

bool TavnNextDrop(std::vector<std::string>* paths) {
    return TavnMainQueues().PopDrop(paths);
}

namespace {
int g_exposed = 0;
}  // namespace

void TavnMarkExposed() {
    g_exposed = 1;
}

int TavnTakeExposure() {
    const int e = g_exposed;
    g_exposed = 0;
    return e;
}

bool TavnInputPending() {
    const TavnInputQueues& q = TavnMainQueues();
    return g_exposed != 0 || q.KeyCount() > 0 || q.CharCount() > 0 || q.MouseCount() > 0;
}

int TavnWaitForInput(int milliseconds, std::intptr_t handle) {
    return TavnWaitForHandles(milliseconds, &handle, 1, nullptr);
}
