// The least a message loop of Ombrix's shape costs under Wine: one window, a
// 1 ms timer resolution held, and a loop that pumps messages and then waits
// in MsgWaitForMultipleObjectsEx. The benchmark measures its idle wakeups and
// CPU beside the program's.
//
// Usage: ombrix-loop-floor [WAIT_MS | inf] [--no-period]
//   WAIT_MS  the longest wait between turns (50, the program's idle cap while
//            it cannot watch the port); "inf" waits for input only.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv) {
    DWORD waitMs = 50;
    bool period = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-period") == 0) {
            period = false;
        } else if (std::strcmp(argv[i], "inf") == 0) {
            waitMs = INFINITE;
        } else {
            waitMs = static_cast<DWORD>(std::strtoul(argv[i], nullptr, 10));
        }
    }
    if (period) timeBeginPeriod(1);

    WNDCLASSA wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "OmbrixLoopFloor";
    if (!RegisterClassA(&wc)) return 1;
    HWND window = CreateWindowExA(0, wc.lpszClassName, "Ombrix loop floor", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  0, 0, 320, 240, nullptr, nullptr, wc.hInstance, nullptr);
    if (!window) return 1;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);

    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                if (period) timeEndPeriod(1);
                return 0;
            }
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, waitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}
