// Win32 backend of the window framework: window class and procedure, message
// pump, WGL context and presentation.

#include <windows.h>
#include <GL/gl.h>
#include <imm.h>
#include <mmsystem.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "window/host_key.h"
#include "window/tavn.h"
#include "window/tavn_backend.h"
#include "window/tavn_gl_defaults.h"
#include "window/tavn_key_rules.h"
#include "window/tavn_palette.h"
#include "window/tavn_program_path.h"
#include "window/tavn_queues.h"
#include "window/tavn_scale.h"
#include "window/tavn_wgl.h"

namespace {

constexpr char kClassName[] = "TavnSimpleWindow_MainWindowClass";
constexpr int kPumpTimerAppLimit = 10;

struct WindowState {
    HWND mainWindow = nullptr;
    HDC dc = nullptr;
    HGLRC rc = nullptr;
    HPALETTE palette = nullptr;
    bool pumpActive = false;
    // Key states as last read: the thread's key state changes only as input
    // messages are taken, and the foreground only with an activation or
    // focus message, so they are read again only after one of those. One
    // read of all 256 saves a call per key.
    bool keyStatesStale = true;
    bool inFront = false;
    BYTE keyStates[256] = {};
    // Keys that went down during the last pump: each counts as held for that
    // pump's reads even when it is up again by their time, so a tap shorter
    // than a turn is not lost.
    bool downInPump[256] = {};
    char pendingLeadByte = 0;  // first byte of a double-byte WM_CHAR pair
    // The smallest client area, in panel pixels (0: none).
    int minimumWidth = 0;
    int minimumHeight = 0;
};

WindowState g;

// The scheduler's 1 ms resolution, held only while a wait shorter than the
// default tick (15.6 ms) is asked for, so that a 1 ms wait is one; idle waits
// and waits for input alone leave the system at its coarse tick.
constexpr int kCoarseTickMs = 16;

class TimerResolution {
public:
    TimerResolution() = default;
    ~TimerResolution() { Need(false); }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;

    void Need(bool fine) {
        if (fine == held_) return;
        if (fine) {
            timeBeginPeriod(1);
        } else {
            timeEndPeriod(1);
        }
        held_ = fine;
    }

private:
    bool held_ = false;
};

TimerResolution g_timerResolution;

[[noreturn]] void FatalBox(HWND owner, const char* text, const char* caption) {
    MessageBoxA(owner, text, caption, MB_OK);
    std::exit(1);
}

void MakeCurrent() {
    if (g.dc && g.rc) wglMakeCurrent(g.dc, g.rc);
}

void SelectOurPalette() {
    if (g.palette && g.dc) {
        SelectPalette(g.dc, g.palette, FALSE);
        RealizePalette(g.dc);
    }
}

void SetUpContext(HWND hwnd) {
    g.dc = GetDC(hwnd);
    VekSetPixelFormat(g.dc);
    g.rc = wglCreateContext(g.dc);
    wglMakeCurrent(g.dc, g.rc);
    if (!TavnIsDoubleBuffered()) glDrawBuffer(GL_FRONT);
    TavnApply2DDefaults(hwnd);
}

// DPI functions of newer Windows versions, looked up at run time.
constexpr UINT kWmDpiChanged = 0x02E0;
constexpr int kDefaultDpi = 96;

template <typename F>
F UserFunction(const char* name) {
    HMODULE user = GetModuleHandleA("user32.dll");
    return user ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(user, name))) : nullptr;
}

// Per-monitor aware, so that Windows does not stretch the window's pixels:
// the panel scales itself by a whole factor instead.
void BecomeDpiAware() {
    using SetContext = BOOL(WINAPI*)(HANDLE);
    if (auto set = UserFunction<SetContext>("SetProcessDpiAwarenessContext")) {
        // Per monitor, version 2, else version 1.
        if (set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4))) ||
            set(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3))))
            return;
    }
    if (HMODULE shcore = LoadLibraryA("shcore.dll")) {
        using SetAwareness = HRESULT(WINAPI*)(int);
        auto set = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
        const bool done = set && set(2) == S_OK;  // per monitor
        if (done) return;
    }
    SetProcessDPIAware();
}

// The dots per inch of the window's monitor (the system's before Windows 10).
int WindowDpi(HWND hwnd) {
    using GetDpi = UINT(WINAPI*)(HWND);
    static const GetDpi getDpi = UserFunction<GetDpi>("GetDpiForWindow");
    if (getDpi && hwnd) {
        if (const UINT dpi = getDpi(hwnd); dpi > 0) return static_cast<int>(dpi);
    }
    HDC screen = GetDC(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : kDefaultDpi;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? dpi : kDefaultDpi;
}

// The outer size of a window whose client area is width x height window pixels.
SIZE OuterSize(int width, int height, DWORD style, int dpi) {
    using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    static const Adjust adjust = UserFunction<Adjust>("AdjustWindowRectExForDpi");
    RECT rect = {0, 0, width, height};
    if (!adjust || !adjust(&rect, style, FALSE, 0, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&rect, style, FALSE, 0);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

DWORD WindowStyle(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE));
}

// The window moved to a monitor of another setting: a followed factor
// changes and the client area keeps its size in panel pixels; at the place
// Windows suggests.
void FollowDpi(HWND hwnd, int dpi, const RECT& suggested) {
    RECT client = {0, 0, 0, 0};
    GetClientRect(hwnd, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    if (TavnRequestedScale() == 0) {
        width = TavnToPanelPixels(width);
        height = TavnToPanelPixels(height);
        TavnNoteScale(TavnScaleForDpi(dpi));
        width = TavnToWindowPixels(width);
        height = TavnToWindowPixels(height);
    }
    const SIZE outer = OuterSize(width, height, WindowStyle(hwnd), dpi);
    SetWindowPos(hwnd, nullptr, suggested.left, suggested.top, outer.cx, outer.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    TavnMarkExposed();
}

// Client coordinates of a mouse message, as unsigned 16-bit words in panel pixels.
int PanelWord(WORD windowPixels) {
    return static_cast<int>(static_cast<WORD>(TavnToPanelPixels(static_cast<short>(windowPixels))));
}

int MouseKind(UINT msg) {
    switch (msg) {
        case WM_LBUTTONDOWN:
            return TavnMouseLeftDown;
        case WM_LBUTTONUP:
            return TavnMouseLeftUp;
        case WM_MBUTTONDOWN:
            return TavnMouseMiddleDown;
        case WM_MBUTTONUP:
            return TavnMouseMiddleUp;
        case WM_RBUTTONDOWN:
            return TavnMouseRightDown;
        case WM_RBUTTONUP:
            return TavnMouseRightUp;
        default:
            return TavnMouseMove;
    }
}

// A key message's scan code, 0x100 added for an extended key.
int ScanCodeOf(LPARAM lParam) {
    return static_cast<int>((static_cast<UINT>(lParam) >> 16) & 0xFF) | ((lParam & (1 << 24)) ? 0x100 : 0);
}

// The virtual key a key message stands for: punctuation keys by their place.
int PlaceKeyOf(WPARAM wParam, LPARAM lParam) {
    return TavnPlaceVirtualKey(static_cast<int>(wParam) & 0xFF, ScanCodeOf(lParam));
}

// GetKeyState answers as of the message being handled, so a quick Shift+ESC
// keeps its Shift although Shift is up again by the time the queue is read.
void QueueKeyDown(int virtualKey) {
    const int modifiers = ((GetKeyState(VK_SHIFT) & 0x8000) ? kTavnKeyShift : 0) |
                          ((GetKeyState(VK_CONTROL) & 0x8000) ? kTavnKeyCtrl : 0);
    TavnMainQueues().PushKey(ombrix::TavnKeyMap::HostKeyForVirtualKey(virtualKey), modifiers);
}

// Every press (not its repeats) with its scan code, for whoever records them.
void RecordKeyCodes(WPARAM wParam, LPARAM lParam) {
    if ((lParam & (1 << 30)) != 0) return;  // the key was down already
    const int vk = PlaceKeyOf(wParam, lParam);
    TavnMainQueues().PushKeyCodes({ombrix::TavnKeyMap::HostKeyForVirtualKey(vk), vk, ScanCodeOf(lParam)});
}

// A key-down's virtual key, and for Shift, Ctrl and Alt also the sided key
// that the key state table holds beside the generic one.
void NoteKeyDown(WPARAM wParam, LPARAM lParam) {
    const unsigned vk = static_cast<unsigned>(wParam) & 0xFF;
    g.downInPump[PlaceKeyOf(wParam, lParam)] = true;
    const bool extended = (lParam & (1 << 24)) != 0;
    const UINT scan = (static_cast<UINT>(lParam) >> 16) & 0xFF;
    if (vk == VK_SHIFT) {
        const UINT sided = MapVirtualKeyW(scan, MAPVK_VSC_TO_VK_EX);
        g.downInPump[sided == VK_RSHIFT ? VK_RSHIFT : VK_LSHIFT] = true;
    } else if (vk == VK_CONTROL) {
        g.downInPump[extended ? VK_RCONTROL : VK_LCONTROL] = true;
    } else if (vk == VK_MENU) {
        g.downInPump[extended ? VK_RMENU : VK_LMENU] = true;
    }
}

// WM_CHAR sent straight to the ANSI window procedure carries bytes of the ANSI
// code page (half-width katakana on a Japanese system, a double-byte character
// as two messages); they are queued as UTF-16 units, as the pump queues them.
void QueueAnsiChar(WPARAM wParam) {
    if (wParam < 0x80 || wParam > 0xFF) {
        g.pendingLeadByte = 0;
        TavnMainQueues().PushChar(static_cast<int>(wParam));
        return;
    }
    const char byte = static_cast<char>(wParam);
    char bytes[2] = {};
    int length = 0;
    if (g.pendingLeadByte != 0) {
        bytes[length++] = g.pendingLeadByte;
        g.pendingLeadByte = 0;
    } else if (IsDBCSLeadByte(static_cast<BYTE>(byte))) {
        g.pendingLeadByte = byte;
        return;
    }
    bytes[length++] = byte;
    WCHAR units[2] = {};
    const int count = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, bytes, length, units, 2);
    for (int i = 0; i < count; ++i) TavnMainQueues().PushChar(static_cast<int>(units[i]));
}

void QueueImeResult(HWND hwnd) {
    HIMC imc = ImmGetContext(hwnd);
    if (!imc) return;
    const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        std::vector<WCHAR> units(static_cast<std::size_t>(bytes) / sizeof(WCHAR) + 1);
        const LONG got =
            ImmGetCompositionStringW(imc, GCS_RESULTSTR, units.data(), static_cast<DWORD>(bytes));
        for (LONG i = 0; got > 0 && i < got / static_cast<LONG>(sizeof(WCHAR)); ++i) {
            TavnMainQueues().PushChar(static_cast<int>(units[static_cast<std::size_t>(i)]));
        }
    }
    ImmReleaseContext(hwnd, imc);
}

void ReadTouch(WPARAM wParam, LPARAM lParam) {
    const UINT count = LOWORD(wParam);
    if (count > 0) {
        std::vector<TOUCHINPUT> inputs(count);
        GetTouchInputInfo(reinterpret_cast<HTOUCHINPUT>(lParam), count, inputs.data(), sizeof(TOUCHINPUT));
    }
    CloseTouchInputHandle(reinterpret_cast<HTOUCHINPUT>(lParam));
}

// The files of one drop from the shell, in its order.
void QueueDroppedFiles(HDROP drop) {
    std::vector<std::string> paths;
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        std::string path(length + 1, '\0');
        const UINT copied = DragQueryFileA(drop, i, path.data(), length + 1);
        path.resize(copied);
        if (!path.empty()) paths.push_back(std::move(path));
    }
    DragFinish(drop);
    TavnMainQueues().PushDrop(std::move(paths));
}

LRESULT CALLBACK TavnWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CREATE:
            SetUpContext(hwnd);
            return 1;
        case WM_DESTROY:
            g.mainWindow = nullptr;
            std::exit(0);
        case WM_SIZE:
            MakeCurrent();
            return 1;
        case WM_PAINT:
            MakeCurrent();
            TavnMarkExposed();
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_CLOSE:
            if (!TavnCloseAllowed()) return 0;
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_ERASEBKGND:
        case WM_COMMAND:
            return 1;
        case WM_ACTIVATE:
        case WM_ACTIVATEAPP:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            g.keyStatesStale = true;
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_KEYDOWN:
            RecordKeyCodes(wParam, lParam);
            QueueKeyDown(PlaceKeyOf(wParam, lParam));
            return 1;
        case WM_SYSKEYDOWN: {
            RecordKeyCodes(wParam, lParam);
            const bool altHeld = (lParam & (1 << 29)) != 0;
            if (wParam == VK_F10 || (altHeld && TavnQueuedWhileAltHeld(static_cast<int>(wParam)))) {
                QueueKeyDown(PlaceKeyOf(wParam, lParam));
                return 0;
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        }
        case WM_SYSKEYUP:
            return 0;
        case WM_CHAR:
            QueueAnsiChar(wParam);
            return 1;
        case WM_IME_COMPOSITION:
            // Only a message that carries a finished result; the others
            // describe the composition still in progress.
            if (lParam & GCS_RESULTSTR) QueueImeResult(hwnd);
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_IME_CHAR:
            return 1;
        case WM_SYSCOMMAND:
            if ((wParam & 0xFFF0) == SC_KEYMENU && TavnSwallowsKeyMenuChar(static_cast<int>(lParam)))
                return 0;
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
            TavnMainQueues().PushMouse(TavnMakeMouseRecord(MouseKind(msg), static_cast<unsigned>(wParam),
                                                           PanelWord(LOWORD(lParam)),
                                                           PanelWord(HIWORD(lParam))));
            return 1;
        case WM_MOUSEWHEEL:
            TavnMainQueues().PushWheel(static_cast<short>(HIWORD(wParam)));
            return 1;
        case WM_DROPFILES:
            QueueDroppedFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        case WM_TOUCH:
            ReadTouch(wParam, lParam);
            return 0;
        case kWmDpiChanged:
            FollowDpi(hwnd, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
            return 0;
        case WM_GETMINMAXINFO:
            if (g.minimumWidth > 0 && g.minimumHeight > 0) {
                const SIZE outer =
                    OuterSize(TavnToWindowPixels(g.minimumWidth), TavnToWindowPixels(g.minimumHeight),
                              WindowStyle(hwnd), WindowDpi(hwnd));
                // Larger than the screen where it has to be: the panel is not cut.
                auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
                info->ptMinTrackSize = {outer.cx, outer.cy};
                info->ptMaxTrackSize.x = std::max(info->ptMaxTrackSize.x, outer.cx);
                info->ptMaxTrackSize.y = std::max(info->ptMaxTrackSize.y, outer.cy);
                return 0;
            }
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        case WM_QUERYNEWPALETTE:
        case WM_PALETTECHANGED:
            SelectOurPalette();
            return DefWindowProcA(hwnd, msg, wParam, lParam);
        default:
            return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

}  // namespace

void TavnOpenMainWindow(int x, int y, int width, int height, bool doubleBuffered) {
    // Console lines name kana and kanji in UTF-8.
    SetConsoleOutputCP(CP_UTF8);
    if (g.mainWindow) FatalBox(g.mainWindow, "Error! Window already exists.", "Error!");

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC | CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = TavnWindowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, "MAINICON");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kClassName;
    if (!RegisterClassA(&wc)) return;

    TavnNoteDoubleBuffered(doubleBuffered);
    BecomeDpiAware();

    // Made hidden at the size the system's setting gives, then sized for its
    // own monitor's before it shows.
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    if (TavnRequestedScale() == 0) TavnNoteScale(TavnScaleForDpi(WindowDpi(nullptr)));
    SIZE outer = OuterSize(TavnToWindowPixels(width), TavnToWindowPixels(height), style, WindowDpi(nullptr));
    g.mainWindow = CreateWindowExA(0, kClassName, "Ombrix", style, x, y, outer.cx, outer.cy, nullptr, nullptr,
                                   instance, nullptr);
    if (!g.mainWindow) FatalBox(nullptr, "Error! Could not open a window.", "Error!");
    const int dpi = WindowDpi(g.mainWindow);
    if (TavnRequestedScale() == 0) TavnNoteScale(TavnScaleForDpi(dpi));
    outer = OuterSize(TavnToWindowPixels(width), TavnToWindowPixels(height), style, dpi);
    SetWindowPos(g.mainWindow, nullptr, x, y, outer.cx, outer.cy, SWP_NOZORDER | SWP_NOACTIVATE);

    RegisterTouchWindow(g.mainWindow, TWF_WANTPALM);
    DragAcceptFiles(g.mainWindow, TRUE);
    ShowWindow(g.mainWindow, SW_SHOWNORMAL);
    UpdateWindow(g.mainWindow);
}

void TavnGoToProgramDirectory() {
    char path[MAX_PATH + 1] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return;
    const std::string dir = TavnProgramDirectoryOf(path);
    if (!dir.empty()) SetCurrentDirectoryA(dir.c_str());
}

void TavnPumpEvents() {
    if (g.pumpActive) return;
    g.pumpActive = true;
    int timerAndApp = 0;
    std::fill(std::begin(g.downInPump), std::end(g.downInPump), false);
    MSG msg;
    // Taken as UTF-16: WM_CHAR then carries any character the keyboard layout
    // or input method produces, where the ANSI window procedure would see only
    // those of its code page (a kana on a Western system becomes "?").
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if ((msg.message >= WM_KEYFIRST && msg.message <= WM_KEYLAST) ||
            (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST)) {
            g.keyStatesStale = true;
        }
        TranslateMessage(&msg);
        if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && msg.hwnd == g.mainWindow &&
            g.mainWindow != nullptr) {
            NoteKeyDown(msg.wParam, msg.lParam);
        }
        if (msg.message == WM_CHAR && msg.hwnd == g.mainWindow && g.mainWindow != nullptr) {
            g.pendingLeadByte = 0;
            TavnMainQueues().PushChar(static_cast<int>(msg.wParam));
            continue;
        }
        DispatchMessageW(&msg);
        if (msg.message == WM_APP || msg.message == WM_TIMER) {
            if (++timerAndApp >= kPumpTimerAppLimit) break;
        }
    }
    g.pumpActive = false;
}

// MWMO_INPUTAVAILABLE: messages that an earlier peek saw but left in the
// queue count too, not only those that arrived since.
// The wait names only the first handle signalled; the others are looked at
// without waiting (which takes an auto-reset event's signal, as a wait would).
int TavnWaitForHandles(int milliseconds, const std::intptr_t* handles, int count, int* wakes) {
    count = std::clamp(count, 0, kTavnMaxWaitHandles);
    if (wakes) std::fill(wakes, wakes + count, TavnWakeTimeout);
    if (TavnInputPending()) return TavnWakeInput;
    HANDLE watched[kTavnMaxWaitHandles];
    int slotOf[kTavnMaxWaitHandles];  // the wait's index -> the caller's
    DWORD n = 0;
    for (int i = 0; i < count; ++i) {
        if (handles[i] == kTavnNoHandle) continue;
        watched[n] = reinterpret_cast<HANDLE>(handles[i]);
        slotOf[n++] = i;
    }
    const DWORD timeout = milliseconds > 0 ? static_cast<DWORD>(milliseconds) : 0;
    g_timerResolution.Need(timeout < kCoarseTickMs);
    const DWORD r =
        MsgWaitForMultipleObjectsEx(n, n ? watched : nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    if (r == WAIT_TIMEOUT) return TavnWakeTimeout;
    if (r == WAIT_OBJECT_0 + n) return TavnWakeInput;
    if (n == 0) return TavnWakeTimeout;
    // The handle the wait named; none when it failed (an unusable handle).
    DWORD named = n;
    int namedWake = TavnWakeHangUp;
    if (r < WAIT_OBJECT_0 + n) {
        named = r - WAIT_OBJECT_0;
        namedWake = TavnWakeHandle;
    } else if (r >= WAIT_ABANDONED_0 && r < WAIT_ABANDONED_0 + n) {
        named = r - WAIT_ABANDONED_0;
    }
    int result = named < n ? namedWake : TavnWakeTimeout;
    for (DWORD k = 0; k < n; ++k) {
        int wake = namedWake;
        if (k != named) {
            const DWORD state = WaitForSingleObject(watched[k], 0);
            wake = state == WAIT_OBJECT_0  ? TavnWakeHandle
                   : state == WAIT_TIMEOUT ? TavnWakeTimeout
                                           : TavnWakeHangUp;
        }
        if (wakes) wakes[slotOf[k]] = wake;
        if (wake == TavnWakeHangUp || (wake == TavnWakeHandle && result == TavnWakeTimeout)) result = wake;
    }
    return result == TavnWakeTimeout ? TavnWakeHangUp : result;  // a failed wait names no handle
}

void TavnReadMouse(int* left, int* middle, int* right, int* x, int* y) {
    POINT p = {0, 0};
    GetCursorPos(&p);
    if (g.mainWindow) ScreenToClient(g.mainWindow, &p);
    *x = TavnToPanelPixels(p.x);
    *y = TavnToPanelPixels(p.y);
    const bool front = g.mainWindow && GetForegroundWindow() == g.mainWindow;
    // The physical buttons, as the left/right swap setting would otherwise
    // not apply.
    auto down = [front](int vk) { return front && (GetAsyncKeyState(vk) & 0x8000) ? 1 : 0; };
    const bool swapped = GetSystemMetrics(SM_SWAPBUTTON) != 0;
    *left = down(swapped ? VK_RBUTTON : VK_LBUTTON);
    *middle = down(VK_MBUTTON);
    *right = down(swapped ? VK_LBUTTON : VK_RBUTTON);
}

int TavnIsKeyDown(int hostKey) {
    const int vk = ombrix::TavnKeyMap::VirtualKeyForHostKey(hostKey);
    if (vk <= 0 || vk > 255 || !g.mainWindow) return 0;
    if (g.keyStatesStale) {
        g.inFront = GetForegroundWindow() == g.mainWindow;
        if (!g.inFront || !GetKeyboardState(g.keyStates))
            std::fill(std::begin(g.keyStates), std::end(g.keyStates), 0);
        g.keyStatesStale = false;
    }
    if (!g.inFront) return 0;
    if (g.downInPump[vk]) return 1;
    // A key taken by place: whatever the layout calls the key at its place.
    int scans[kTavnMaxScanCodesOfPlace];
    const int n = TavnScanCodesOfPlace(vk, scans);
    if (n == 0) return (g.keyStates[vk] & 0x80) ? 1 : 0;
    for (int i = 0; i < n; ++i) {
        const int layoutKey =
            static_cast<int>(MapVirtualKeyW(static_cast<UINT>(scans[i]), MAPVK_VSC_TO_VK)) & 0xFF;
        if (TavnPlaceVirtualKey(layoutKey, scans[i]) == vk && (g.keyStates[layoutKey] & 0x80)) return 1;
    }
    return 0;
}

void TavnSetWindowTitle(const char* utf8) {
    if (!g.mainWindow) return;
    wchar_t title[256] = {};
    if (MultiByteToWideChar(CP_UTF8, 0, utf8, -1, title, 255) > 0) SetWindowTextW(g.mainWindow, title);
}

bool TavnMainWindowPlace(int* x, int* y, int* width, int* height) {
    RECT outer = {0, 0, 0, 0};
    if (!g.mainWindow || !GetWindowRect(g.mainWindow, &outer)) return false;
    *x = outer.left;
    *y = outer.top;
    TavnClientSize(width, height);
    return true;
}

bool TavnPlaceIsOnScreen(int x, int y, int width, int height) {
    // The title bar's strip must be on a monitor enough to grab.
    const RECT top = {x + 16, y, x + (width > 80 ? width - 16 : 64), y + (height < 24 ? height : 24)};
    return MonitorFromRect(&top, MONITOR_DEFAULTTONULL) != nullptr;
}

void TavnDrawableSize(int* width, int* height) {
    RECT r = {0, 0, 0, 0};
    if (g.mainWindow) GetClientRect(g.mainWindow, &r);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
}

void TavnClientSize(int* width, int* height) {
    TavnDrawableSize(width, height);
    *width = TavnToPanelPixels(*width);
    *height = TavnToPanelPixels(*height);
}

void TavnSetMinimumClientSize(int width, int height) {
    g.minimumWidth = width;
    g.minimumHeight = height;
}

void TavnBackendFatal(const char* text, const char* caption) {
    FatalBox(g.mainWindow, text, caption);
}

void TavnBackendPresent() {
    glFlush();
    SwapBuffers(wglGetCurrentDC());
}

void* TavnGetProcAddress(const char* name) {
    PROC p = wglGetProcAddress(name);
    // Some drivers answer small values instead of null for unknown names.
    const auto value = reinterpret_cast<INT_PTR>(p);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) {
        static HMODULE gl = LoadLibraryA("opengl32.dll");
        p = gl ? GetProcAddress(gl, name) : nullptr;
    }
    return reinterpret_cast<void*>(p);
}

void VekSetPixelFormat(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = 40;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 32;
    pfd.cStencilBits = 1;
    pfd.iLayerType = PFD_MAIN_PLANE;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (format == 0 || !SetPixelFormat(dc, format, &pfd))
        FatalBox(nullptr, "Error In VekSetPixelFormat.", nullptr);

    PIXELFORMATDESCRIPTOR got = {};
    DescribePixelFormat(dc, GetPixelFormat(dc), sizeof(got), &got);
    std::printf("Depth Bits:   %d\n", got.cDepthBits);
    std::printf("Stencil Bits: %d\n", got.cStencilBits);
    std::fflush(stdout);

    g.palette = TavnMakePalette(dc);
    SelectPalette(dc, g.palette, FALSE);
    RealizePalette(dc);
}

HPALETTE TavnMakePalette(HDC dc) {
    PIXELFORMATDESCRIPTOR pfd = {};
    DescribePixelFormat(dc, GetPixelFormat(dc), sizeof(pfd), &pfd);
    if (!(pfd.dwFlags & PFD_NEED_PALETTE)) return nullptr;

    const std::vector<TavnPaletteEntry> entries =
        TavnPaletteEntries(pfd.cColorBits, {pfd.cRedBits, pfd.cRedShift}, {pfd.cGreenBits, pfd.cGreenShift},
                           {pfd.cBlueBits, pfd.cBlueShift});
    if (entries.empty()) return nullptr;
    std::vector<unsigned char> storage(sizeof(LOGPALETTE) + entries.size() * sizeof(PALETTEENTRY));
    auto* logical = reinterpret_cast<LOGPALETTE*>(storage.data());
    logical->palVersion = 0x300;
    logical->palNumEntries = static_cast<WORD>(entries.size());
    auto* out = reinterpret_cast<PALETTEENTRY*>(storage.data() + offsetof(LOGPALETTE, palPalEntry));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        out[i].peRed = entries[i].red;
        out[i].peGreen = entries[i].green;
        out[i].peBlue = entries[i].blue;
        out[i].peFlags = entries[i].flags;
    }
    return CreatePalette(logical);
}

void TavnApply2DDefaults(HWND window) {
    RECT r = {0, 0, 0, 0};
    GetClientRect(window, &r);
    TavnApply2DDefaults(static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
}
