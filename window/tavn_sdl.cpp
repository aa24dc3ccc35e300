// Linux backend of the window framework on SDL2: the window, its GL context,
// the event pump and the key, character and mouse queues. It follows the
// Windows backend's behaviour where SDL and X differ from it:
// - Focus: held keys (TavnIsKeyDown) and mouse buttons count only while the
//   main window has the keyboard focus; events of other windows are ignored;
//   the modifiers SDL reports as fresh key-downs when the focus arrives are
//   dropped, since Windows makes no key-down for keys already held. A key
//   that went down during a pump is held for that pump's reads even when it
//   is up again (a tap shorter than a turn), as in the Windows backend.
// - Keys: SDL keys become Windows virtual keys, then host keys through the
//   shared key map; letters and digits follow the layout, the rest go by
//   scancode; each decision reads the modifiers of its own key event.
// - Alt: with Alt (and not Ctrl) held a key is a system key: only F10 and the
//   keys the program takes with Alt are queued, Alt+F4 asks to close, and no
//   text is made. AltGr (told from right Alt by the X key event) makes text
//   but no control character.
// - Characters: text input arrives as UTF-8 and is queued as the Windows
//   message path would (ASCII as the byte, the rest as UTF-16 units). Tab,
//   Return, Backspace, Escape and Ctrl+letter give no text in SDL: their
//   characters (9, 13, 8, 27, 1..26) are made here from the key-down.
// - Closing: the close box and SDL_QUIT go to the close handler, which may
//   refuse; the first SIGINT or SIGTERM is an exit request too and a second
//   one ends the program. The signals are let through only inside the wait
//   for input, so none is lost between a check and the sleep.
// - GL: 32 depth bits, as asked for, have no visual on Mesa; the window is
//   made again with 24 and what was obtained is printed. Exposure always
//   marks the window for a redraw, as its pixels are lost when uncovered.

#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <X11/XKBlib.h>
#include <X11/Xresource.h>
#include <X11/keysym.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "window/host_key.h"
#include "window/tavn.h"
#include "window/tavn_backend.h"
#include "window/tavn_gl_defaults.h"
#include "window/tavn_key_rules.h"
#include "window/tavn_key_translation.h"
#include "window/tavn_program_path.h"
#include "window/tavn_queues.h"
#include "window/tavn_scale.h"

static_assert(static_cast<int>(SDL_SCANCODE_A) == ombrix::scancode::kScanA &&
              static_cast<int>(SDL_SCANCODE_Z) == ombrix::scancode::kScanZ);
static_assert(static_cast<int>(SDL_SCANCODE_RETURN) == ombrix::scancode::kScanReturn &&
              static_cast<int>(SDL_SCANCODE_F1) == ombrix::scancode::kScanF1);
static_assert(static_cast<int>(SDL_SCANCODE_KP_1) == ombrix::scancode::kScanKp1 &&
              static_cast<int>(SDL_SCANCODE_KP_PERIOD) == ombrix::scancode::kScanKpPeriod);
static_assert(static_cast<int>(SDL_SCANCODE_INTERNATIONAL5) == ombrix::scancode::kScanInternational5 &&
              static_cast<int>(SDL_SCANCODE_LANG5) == ombrix::scancode::kScanLang5);
static_assert(static_cast<int>(SDL_SCANCODE_LCTRL) == ombrix::scancode::kScanLCtrl &&
              static_cast<int>(SDL_SCANCODE_RGUI) == ombrix::scancode::kScanRGui);
static_assert(static_cast<int>(SDL_NUM_SCANCODES) == ombrix::scancode::kScanCount);
constexpr bool SameMod(SDL_Keymod sdl, ombrix::scancode::KeyMod ours) {
    return static_cast<unsigned>(sdl) == static_cast<unsigned>(ours);
}
static_assert(SameMod(KMOD_LSHIFT, ombrix::scancode::kModLShift) &&
              SameMod(KMOD_RSHIFT, ombrix::scancode::kModRShift) &&
              SameMod(KMOD_LCTRL, ombrix::scancode::kModLCtrl) &&
              SameMod(KMOD_RCTRL, ombrix::scancode::kModRCtrl));
static_assert(SameMod(KMOD_LALT, ombrix::scancode::kModLAlt) &&
              SameMod(KMOD_RALT, ombrix::scancode::kModRAlt) &&
              SameMod(KMOD_MODE, ombrix::scancode::kModMode));

namespace {

constexpr int kPumpUserEventLimit = 10;
// SDL also pumps sources outside the X connection (an input method's bus):
// a wait on the X connection wakes at least this often for them.
constexpr int kXWaitSliceMs = 250;
// Without an X connection SDL's own wait cannot watch a descriptor as well:
// it is looked at between slices this long.
constexpr int kSdlWaitSliceMs = 20;
constexpr int kVkF4 = 0x73;
constexpr int kVkF10 = 0x79;

struct WindowState {
    SDL_Window* mainWindow = nullptr;
    Uint32 windowId = 0;
    SDL_GLContext context = nullptr;
    bool pumpActive = false;
    Uint32 buttons = 0;          // SDL button mask after the last button event
    bool keyStatesStale = true;  // the table below predates the last pump
    bool justFocused = false;    // since the focus came, only key-downs so far
    std::array<bool, 256> virtualKeyDown{};
    // Keys that went down during the last pump: each counts as held for that
    // pump's reads even when it is up again by their time, so a tap shorter
    // than a turn is not lost.
    std::array<bool, SDL_NUM_SCANCODES> downInPump{};
    Display* xDisplay = nullptr;  // only when SDL drives an X11 window
    // Whether the X key press just seen had AltGr held (1) or not (0); -1
    // when none came right before the event being dispatched.
    int xKeyAltGr = -1;
    bool typesText = true;        // the last key-down lets its text through
    bool graveIsHankaku = false;  // the layout's key left of 1 is Hankaku/Zenkaku
    // Files of a drop between SDL_DROPBEGIN and SDL_DROPCOMPLETE.
    bool dropOpen = false;
    std::vector<std::string> dropFiles;
};

WindowState g;

volatile std::sig_atomic_t g_signalCount = 0;
int g_signalsHandled = 0;

// The first SIGINT/SIGTERM asks the program to close; a second one ends it.
extern "C" void OnExitSignal(int sig) {
    if (g_signalCount > 0) {
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_signalCount = g_signalCount + 1;
}

void InstallSignalHandlers() {
    struct sigaction sa = {};
    sa.sa_handler = OnExitSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

[[noreturn]] void FatalBox(SDL_Window* owner, const char* text, const char* caption, bool toStderr = true) {
    if (toStderr) std::fprintf(stderr, "%s\n", text);
    // SDL 2.26 on X11 refuses boxes with an owner; show it without one then.
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, owner) != 0 && owner) {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
    }
    std::exit(1);
}

void MakeCurrent() {
    if (g.mainWindow && g.context) SDL_GL_MakeCurrent(g.mainWindow, g.context);
}

[[noreturn]] void DestroyAndExit() {
    SDL_Window* w = g.mainWindow;
    g.mainWindow = nullptr;
    g.xDisplay = nullptr;
    if (g.context) SDL_GL_DeleteContext(g.context);
    g.context = nullptr;
    if (w) SDL_DestroyWindow(w);
    SDL_Quit();
    std::exit(0);
}

void RequestClose() {
    if (!TavnCloseAllowed()) return;
    DestroyAndExit();
}

// Xft.dpi of the X server's resources, as the desktop sets it; null without one.
std::string XftDpi() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    std::string dpi;
    if (const char* resources = XResourceManagerString(display)) {
        XrmInitialize();
        if (XrmDatabase db = XrmGetStringDatabase(resources)) {
            char* type = nullptr;
            XrmValue value{};
            if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) dpi = value.addr;
            XrmDestroyDatabase(db);
        }
    }
    XCloseDisplay(display);
    return dpi;
}

// The desktop's factor for a window at (x, y).
int DesktopScale(int x, int y) {
    const std::string xft = XftDpi();
    const SDL_Point at{x, y};
    const int index = std::max(SDL_GetPointDisplayIndex(&at), 0);
    float dpi = 0;
    if (SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) != 0) dpi = 0;
    return TavnDesktopScale(std::getenv("GDK_SCALE"), xft.empty() ? nullptr : xft.c_str(), dpi);
}

SDL_Window* CreateGlWindow(int x, int y, int width, int height, int depthBits) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    // Double buffering is asked for also for a single-buffered window, which
    // then draws to the front buffer.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
    return SDL_CreateWindow("Ombrix", x, y, width, height,
                            SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
}

void SetUpContext() {
    g.context = SDL_GL_CreateContext(g.mainWindow);
    if (!g.context) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        FatalBox(nullptr, "Error In VekSetPixelFormat.", "Error");
    }
    SDL_GL_MakeCurrent(g.mainWindow, g.context);
    int depth = 0, stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    std::printf("Depth Bits:   %d\n", depth);
    std::printf("Stencil Bits: %d\n", stencil);
    std::fflush(stdout);
    if (!TavnIsDoubleBuffered()) glDrawBuffer(GL_FRONT);
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(g.mainWindow, &w, &h);
    TavnApply2DDefaults(w, h);
}

// The program icon, as the Windows build carries it.
void SetWindowIcon(SDL_Window* window) {
    static Uint8 pixels[] = {
#include "window/icon/ombrix_icon_rgba32.inc"
    };
    static_assert(sizeof(pixels) == 32 * 32 * 4);
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(pixels, 32, 32, 32, 32 * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

unsigned MouseKeyStateBits(Uint32 buttons) {
    const SDL_Keymod mod = SDL_GetModState();
    unsigned bits = 0;
    if (buttons & SDL_BUTTON_LMASK) bits |= kTavnMouseBitLeft;
    if (buttons & SDL_BUTTON_MMASK) bits |= kTavnMouseBitMiddle;
    if (buttons & SDL_BUTTON_RMASK) bits |= kTavnMouseBitRight;
    if (mod & KMOD_SHIFT) bits |= kTavnMouseBitShift;
    if (mod & KMOD_CTRL) bits |= kTavnMouseBitControl;
    return bits;
}

// Positions as the low and high 16 bits of a message, taken as unsigned.
int Word(Sint32 v) {
    return static_cast<int>(static_cast<Uint16>(v));
}

int ButtonKind(Uint8 button, bool down) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return down ? TavnMouseLeftDown : TavnMouseLeftUp;
        case SDL_BUTTON_MIDDLE:
            return down ? TavnMouseMiddleDown : TavnMouseMiddleUp;
        case SDL_BUTTON_RIGHT:
            return down ? TavnMouseRightDown : TavnMouseRightUp;
        default:
            return TavnMouseNone;
    }
}

// SDL reports AltGr as right Alt; X tells them apart. A key press is AltGr's
// when the layout's third-level shift is held, or is the key pressed.
bool XAltGrHeld(const XKeyEvent& k) {
    const KeySym sym =
        XkbKeycodeToKeysym(k.display, static_cast<KeyCode>(k.keycode), XkbGroupForCoreState(k.state), 0);
    if (sym == XK_ISO_Level3_Shift || sym == XK_ISO_Level3_Latch || sym == XK_ISO_Level3_Lock ||
        sym == XK_Mode_switch)
        return true;
    const unsigned mask = XkbKeysymToModifiers(k.display, XK_ISO_Level3_Shift) |
                          XkbKeysymToModifiers(k.display, XK_Mode_switch);
    return (k.state & mask) != 0;
}

// SDL names the Japanese Hankaku/Zenkaku key by its place, the grave key's
// (X keycode 49 in both the evdev and the xfree86 numbering).
void ReadKeyboardLayout() {
    if (!g.xDisplay) return;
    const KeySym sym = XkbKeycodeToKeysym(g.xDisplay, 49, 0, 0);
    g.graveIsHankaku = sym == XK_Zenkaku_Hankaku || sym == XK_Hankaku || sym == XK_Zenkaku || sym == XK_Kanji;
}

int LayoutScancode(int scancode) {
    return scancode == SDL_SCANCODE_GRAVE && g.graveIsHankaku ? ombrix::scancode::kScanLang5 : scancode;
}

void OnWindowSystemEvent(const SDL_SysWMmsg& m) {
    if (m.subsystem == SDL_SYSWM_X11 && m.msg.x11.event.type == KeyPress)
        g.xKeyAltGr = XAltGrHeld(m.msg.x11.event.xkey) ? 1 : 0;
}

// Every decision reads the modifiers of the key event itself, not the state
// after the whole batch of events.
void OnKeyDown(const SDL_KeyboardEvent& e, bool xAltGr) {
    const Uint16 mod = e.keysym.mod;
    const TavnSdlKeyModifiers m = TavnSdlModifiersOf(mod, xAltGr);
    const int vk = TavnGenericModifier(
        TavnSdlVirtualKey(e.keysym.sym, LayoutScancode(e.keysym.scancode), (mod & KMOD_NUM) != 0));
    // With Alt (and not Ctrl) held the platform makes these system keys: only
    // F10 and the Alt set are the program's; Alt+F4 asks to close.
    const bool systemKey = m.alt && !m.ctrl;
    if (!e.repeat) {
        TavnMainQueues().PushKeyCodes(
            {ombrix::TavnKeyMap::HostKeyForVirtualKey(vk), vk, static_cast<int>(e.keysym.scancode)});
    }
    if (!systemKey || vk == kVkF10 || TavnQueuedWhileAltHeld(vk)) {
        TavnMainQueues().PushKey(ombrix::TavnKeyMap::HostKeyForVirtualKey(vk),
                                 (m.shift ? kTavnKeyShift : 0) | (m.ctrl ? kTavnKeyCtrl : 0));
    } else if (vk == kVkF4 && !e.repeat) {
        RequestClose();
    }
    // Alt and Ctrl combinations make no text, Ctrl ones only the control
    // characters made here; AltGr makes neither.
    g.typesText = TavnSdlTypesText(m);
    const int c = TavnSdlKeyDownChar(vk, m.ctrl, m.alt || m.altGr);
    if (c != 0) TavnMainQueues().PushChar(c);
}

void OnText(const SDL_TextInputEvent& e) {
    if (!g.typesText) return;
    for (int code : TavnUtf8ToCharCodes(e.text)) TavnMainQueues().PushChar(code);
}

void OnWindowEvent(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            MakeCurrent();
            TavnMarkExposed();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
            MakeCurrent();
            break;
        case SDL_WINDOWEVENT_CLOSE:
            RequestClose();
            break;
        default:
            break;
    }
}

bool IsModifier(SDL_Scancode s) {
    return s >= SDL_SCANCODE_LCTRL && s <= SDL_SCANCODE_RGUI;
}

void Dispatch(const SDL_Event& e) {
    if (e.type == SDL_SYSWMEVENT) {
        OnWindowSystemEvent(*e.syswm.msg);
        return;
    }
    // What X said of a key press holds only for the event SDL made of it.
    const bool xAltGr = g.xKeyAltGr == 1;
    g.xKeyAltGr = -1;
    // On focus SDL reports the modifiers already held as fresh key-downs; the
    // platform makes no key-down for them, they only show as held.
    if (e.type == SDL_KEYDOWN && g.justFocused && IsModifier(e.key.keysym.scancode)) return;
    g.justFocused = e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED &&
                    e.window.windowID == g.windowId;
    switch (e.type) {
        case SDL_WINDOWEVENT:
            if (e.window.windowID == g.windowId) OnWindowEvent(e.window);
            break;
        case SDL_QUIT:  // e.g. the session ending; closing the window makes none
            RequestClose();
            break;
        case SDL_KEYDOWN:
            if (e.key.windowID == g.windowId) {
                g.downInPump[static_cast<std::size_t>(e.key.keysym.scancode) % SDL_NUM_SCANCODES] = true;
                OnKeyDown(e.key, xAltGr);
            }
            break;
        case SDL_KEYMAPCHANGED:
            ReadKeyboardLayout();
            break;
        case SDL_KEYUP:
            // Text that comes later (an input method's) is not this key's.
            g.typesText = true;
            break;
        case SDL_TEXTINPUT:
            if (e.text.windowID == g.windowId) OnText(e.text);
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.windowID == g.windowId) {
                g.buttons = e.motion.state;
                TavnMainQueues().PushMouse(TavnMakeMouseRecord(TavnMouseMove, MouseKeyStateBits(g.buttons),
                                                               Word(TavnToPanelPixels(e.motion.x)),
                                                               Word(TavnToPanelPixels(e.motion.y))));
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID == g.windowId) {
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                const int kind = ButtonKind(e.button.button, down);
                if (kind == TavnMouseNone) break;
                const Uint32 mask = SDL_BUTTON(e.button.button);
                g.buttons = down ? (g.buttons | mask) : (g.buttons & ~mask);
                TavnMainQueues().PushMouse(TavnMakeMouseRecord(kind, MouseKeyStateBits(g.buttons),
                                                               Word(TavnToPanelPixels(e.button.x)),
                                                               Word(TavnToPanelPixels(e.button.y))));
            }
            break;
        case SDL_DROPBEGIN:
            g.dropOpen = true;
            g.dropFiles.clear();
            break;
        case SDL_DROPFILE:
            if (e.drop.file != nullptr) {
                if (e.drop.windowID == g.windowId || e.drop.windowID == 0) {
                    g.dropFiles.push_back(e.drop.file);
                    // Without a begin and an end, each file is a drop of its own.
                    if (!g.dropOpen) {
                        TavnMainQueues().PushDrop(std::move(g.dropFiles));
                        g.dropFiles.clear();
                    }
                }
                SDL_free(e.drop.file);
            }
            break;
        case SDL_DROPCOMPLETE:
            g.dropOpen = false;
            TavnMainQueues().PushDrop(std::move(g.dropFiles));
            g.dropFiles.clear();
            break;
        case SDL_MOUSEWHEEL:
            if (e.wheel.windowID == g.windowId) {
                const int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
                TavnMainQueues().PushWheel(notches * 120);
            }
            break;
        default:
            break;
    }
}

// Reads the held keys once per pump; without the keyboard focus none is held.
// Focus and key states change only while events are pumped.
void RefreshKeyStates() {
    g.virtualKeyDown.fill(false);
    g.keyStatesStale = false;
    if (!g.mainWindow || SDL_GetKeyboardFocus() != g.mainWindow) return;
    int n = 0;
    const Uint8* state = SDL_GetKeyboardState(&n);
    const bool numLock = (SDL_GetModState() & KMOD_NUM) != 0;
    for (int s = 0; s < n && s < SDL_NUM_SCANCODES; ++s) {
        if (!state[s] && !g.downInPump[static_cast<std::size_t>(s)]) continue;
        const auto scancode = static_cast<SDL_Scancode>(s);
        const int vk = TavnSdlVirtualKey(SDL_GetKeyFromScancode(scancode), LayoutScancode(s), numLock);
        if (vk <= 0 || vk > 255) continue;
        // A sided modifier also holds its side-neutral key.
        g.virtualKeyDown[static_cast<std::size_t>(vk)] = true;
        g.virtualKeyDown[static_cast<std::size_t>(TavnGenericModifier(vk))] = true;
    }
}

}  // namespace

void TavnOpenMainWindow(int x, int y, int width, int height, bool doubleBuffered) {
    if (g.mainWindow) FatalBox(g.mainWindow, "Error! Window already exists.", "Error!");

    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        FatalBox(nullptr, "Error! Could not open a window.", "Error!");
    }
    InstallSignalHandlers();

    TavnNoteDoubleBuffered(doubleBuffered);
    if (TavnRequestedScale() == 0) TavnNoteScale(DesktopScale(x, y));
    width = TavnToWindowPixels(width);
    height = TavnToWindowPixels(height);
    // 32 depth bits, as asked for on every platform, have no visual on Mesa.
    g.mainWindow = CreateGlWindow(x, y, width, height, 32);
    if (!g.mainWindow) g.mainWindow = CreateGlWindow(x, y, width, height, 24);
    if (!g.mainWindow) {
        std::fprintf(stderr, "%s\n", SDL_GetError());
        FatalBox(nullptr, "Error! Could not open a window.", "Error!");
    }
    g.windowId = SDL_GetWindowID(g.mainWindow);
    SDL_SysWMinfo wm;
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(g.mainWindow, &wm) && wm.subsystem == SDL_SYSWM_X11)
        g.xDisplay = wm.info.x11.display;
    // The X key events, to tell AltGr from Alt.
    if (g.xDisplay) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    ReadKeyboardLayout();
    SetWindowIcon(g.mainWindow);
    SetUpContext();
    SDL_StartTextInput();
    g.buttons = SDL_GetMouseState(nullptr, nullptr);
    TavnMarkExposed();
}

void TavnGoToProgramDirectory() {
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0) return;
    path[n] = '\0';
    const std::string dir = TavnProgramDirectoryOf(path);
    if (!dir.empty() && chdir(dir.c_str()) != 0) std::perror("chdir");
}

void TavnPumpEvents() {
    if (g.pumpActive) return;
    g.pumpActive = true;
    g.keyStatesStale = true;
    g.downInPump.fill(false);
    int userEvents = 0;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        Dispatch(e);
        if (e.type >= SDL_USEREVENT && ++userEvents >= kPumpUserEventLimit) break;
    }
    g.keyStatesStale = true;
    g.justFocused = false;
    if (g_signalCount > g_signalsHandled) {
        g_signalsHandled = g_signalCount;
        RequestClose();
    }
    g.pumpActive = false;
}

namespace {

// What poll says about a watched descriptor, if anything.
int HandleWake(const pollfd& p) {
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) return TavnWakeHangUp;
    if (p.revents & POLLIN) return TavnWakeHandle;
    return TavnWakeTimeout;
}

// The descriptors to watch after `first` slots; a skipped handle (kTavnNoHandle)
// keeps a negative descriptor, which poll passes over.
struct WatchedFds {
    std::array<pollfd, 1 + kTavnMaxWaitHandles> fds{};
    nfds_t count = 0;
    int handles = 0;
    int first = 0;
    WatchedFds(int firstSlots, const std::intptr_t* handleList, int handleCount)
        : handles(std::clamp(handleCount, 0, kTavnMaxWaitHandles)), first(firstSlots) {
        for (int i = 0; i < handles; ++i) {
            const std::intptr_t h = handleList[i];
            fds[static_cast<std::size_t>(first + i)] = {h == kTavnNoHandle ? -1 : static_cast<int>(h), POLLIN,
                                                        0};
        }
        count = static_cast<nfds_t>(first + handles);
    }
    bool Any() const {
        for (int i = 0; i < handles; ++i)
            if (fds[static_cast<std::size_t>(first + i)].fd >= 0) return true;
        return false;
    }
    // Each handle's wake into `wakes`; the strongest (a hang-up, then data), if any.
    int Report(int* wakes) const {
        int result = TavnWakeTimeout;
        for (int i = 0; i < handles; ++i) {
            const int wake = HandleWake(fds[static_cast<std::size_t>(first + i)]);
            if (wakes) wakes[i] = wake;
            if (wake == TavnWakeHangUp || (wake == TavnWakeHandle && result == TavnWakeTimeout))
                result = wake;
        }
        return result;
    }
};

// Sleeps on the X connection and the descriptors together. Events Xlib has
// already read (or reads while flushing) never show on the socket, so they
// are looked for first.
int WaitOnX(int milliseconds, WatchedFds& watched, int* wakes) {
    if (XEventsQueued(g.xDisplay, QueuedAfterFlush) > 0) return TavnWakeInput;
    watched.fds[0] = {ConnectionNumber(g.xDisplay), POLLIN, 0};
    const int ms = std::min(milliseconds, kXWaitSliceMs);
    const timespec timeout = {ms / 1000, (ms % 1000) * 1000000L};
    // The exit signals are let through only inside the wait, so one that comes
    // after the look at the count still ends it.
    sigset_t exitSignals, others;
    sigemptyset(&exitSignals);
    sigaddset(&exitSignals, SIGINT);
    sigaddset(&exitSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &exitSignals, &others);
    const bool signalled = g_signalCount > g_signalsHandled;
    const int ready = signalled ? -1 : ppoll(watched.fds.data(), watched.count, &timeout, &others);
    const int error = errno;
    pthread_sigmask(SIG_SETMASK, &others, nullptr);
    if (signalled) return TavnWakeInput;
    if (ready < 0) return error == EINTR ? TavnWakeInput : TavnWakeTimeout;  // a signal is input too
    if (ready == 0) return TavnWakeTimeout;
    const int handleWake = watched.Report(wakes);
    return handleWake != TavnWakeTimeout ? handleWake : TavnWakeInput;
}

int WaitOnSdl(int milliseconds, WatchedFds& watched, int* wakes) {
    const Uint32 start = SDL_GetTicks();
    const bool any = watched.Any();
    for (;;) {
        if (any && poll(watched.fds.data(), watched.count, 0) > 0) {
            const int handleWake = watched.Report(wakes);
            if (handleWake != TavnWakeTimeout) return handleWake;
        }
        const int left = milliseconds - static_cast<int>(SDL_GetTicks() - start);
        if (left <= 0) return TavnWakeTimeout;
        const int slice = any ? std::min(left, kSdlWaitSliceMs) : left;
        if (SDL_WaitEventTimeout(nullptr, slice)) return TavnWakeInput;
    }
}

}  // namespace

int TavnWaitForHandles(int milliseconds, const std::intptr_t* handles, int count, int* wakes) {
    if (wakes) std::fill(wakes, wakes + std::clamp(count, 0, kTavnMaxWaitHandles), TavnWakeTimeout);
    if (TavnInputPending() || g_signalCount > g_signalsHandled) return TavnWakeInput;
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return TavnWakeInput;
    milliseconds = std::max(milliseconds, 0);
    if (g.xDisplay) {
        WatchedFds watched(1, handles, count);
        return WaitOnX(milliseconds, watched, wakes);
    }
    WatchedFds watched(0, handles, count);
    return WaitOnSdl(milliseconds, watched, wakes);
}

void TavnReadMouse(int* left, int* middle, int* right, int* x, int* y) {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    const Uint32 buttons = g.mainWindow ? SDL_GetGlobalMouseState(&gx, &gy) : 0;
    if (g.mainWindow && SDL_GetMouseFocus() == g.mainWindow) {
        // Over the window the last motion event is exact; the global state
        // can lag behind pointer warps.
        SDL_GetMouseState(x, y);
    } else {
        if (g.mainWindow) SDL_GetWindowPosition(g.mainWindow, &wx, &wy);
        *x = gx - wx;
        *y = gy - wy;
    }
    *x = TavnToPanelPixels(*x);
    *y = TavnToPanelPixels(*y);
    const bool front = g.mainWindow && SDL_GetKeyboardFocus() == g.mainWindow;
    *left = front && (buttons & SDL_BUTTON_LMASK) ? 1 : 0;
    *middle = front && (buttons & SDL_BUTTON_MMASK) ? 1 : 0;
    *right = front && (buttons & SDL_BUTTON_RMASK) ? 1 : 0;
}

int TavnIsKeyDown(int hostKey) {
    const int vk = ombrix::TavnKeyMap::VirtualKeyForHostKey(hostKey);
    if (vk <= 0 || vk > 255) return 0;
    if (g.keyStatesStale || !g.mainWindow) RefreshKeyStates();
    return g.virtualKeyDown[static_cast<std::size_t>(vk)] ? 1 : 0;
}

void TavnSetWindowTitle(const char* utf8) {
    if (g.mainWindow) SDL_SetWindowTitle(g.mainWindow, utf8);
}

bool TavnMainWindowPlace(int* x, int* y, int* width, int* height) {
    if (!g.mainWindow) return false;
    SDL_GetWindowPosition(g.mainWindow, x, y);
    SDL_GetWindowSize(g.mainWindow, width, height);
    *width = TavnToPanelPixels(*width);
    *height = TavnToPanelPixels(*height);
    return true;
}

bool TavnPlaceIsOnScreen(int x, int y, int width, int height) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // The top strip, where a title bar would be, must be on a display enough to grab.
    const SDL_Rect top{x, y, width, height < 32 ? height : 32};
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        SDL_Rect seen;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_IntersectRect(&top, &bounds, &seen) &&
            seen.w >= 64 && seen.h >= 8) {
            return true;
        }
    }
    return false;
}

void TavnDrawableSize(int* width, int* height) {
    *width = 0;
    *height = 0;
    if (g.mainWindow) SDL_GL_GetDrawableSize(g.mainWindow, width, height);
}

void TavnClientSize(int* width, int* height) {
    TavnDrawableSize(width, height);
    *width = TavnToPanelPixels(*width);
    *height = TavnToPanelPixels(*height);
}

void TavnSetMinimumClientSize(int width, int height) {
    if (g.mainWindow)
        SDL_SetWindowMinimumSize(g.mainWindow, TavnToWindowPixels(width), TavnToWindowPixels(height));
}

void TavnBackendFatal(const char* text, const char* caption) {
    FatalBox(g.mainWindow, text, caption, false);
}

void TavnBackendPresent() {
    glFlush();
    SDL_GL_SwapWindow(g.mainWindow);
}

void* TavnGetProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}
