#pragma once

#include <cstdint>

// Tavn* is the public prefix of the window framework (tavn_win32.cpp, tavn_sdl.cpp).
// The window framework: one main window with an OpenGL context, its event
// pump, and the key, character and mouse queues the pump fills. All state is
// module-level (one window per process). Every call belongs on the thread that
// opened the window.

#include <string>
#include <vector>

// Kinds of mouse events (values are part of the interface).
enum TavnMouseEvent : int {
    TavnMouseNone = 0,
    TavnMouseLeftDown = 1,
    TavnMouseLeftUp = 2,
    TavnMouseMiddleDown = 3,
    TavnMouseMiddleUp = 4,
    TavnMouseRightDown = 5,
    TavnMouseRightUp = 6,
    TavnMouseMove = 7,
};

// Called on a close request with the context given at registration; returning
// false refuses the close.
using TavnCloseHandler = bool (*)(void* context);

// The window pixels, across and down, of one panel pixel: sizes and
// positions of the client area that the framework takes and gives (opening,
// TavnClientSize, mouse positions, TavnMainWindowPlace's size, the minimum
// size) are in panel pixels; the drawing is scaled up by the factor
// (TavnDrawableSize). Asked for before the window opens: 1 (the default) to
// kTavnMaxScale fixed, 0 the desktop's (the whole part of its dots per inch
// over 96; on Windows followed again when the window moves to a monitor of
// another setting).
void TavnUseScale(int factor);
// The factor in use.
int TavnScale();

// Opens the main window at (x, y) with a client area of width x height, and
// creates and makes current its OpenGL context (2D defaults applied: white
// clear colour, pixel coordinates with y down). Opening a second one shows
// "Error! Window already exists." and ends the process with status 1.
void TavnOpenMainWindow(int x, int y, int width, int height, bool doubleBuffered);
// The main window's title (UTF-8), as the task bar and window lists show it.
void TavnSetWindowTitle(const char* utf8);

// Stores the close handler and its context; a later call replaces both.
void TavnSetCloseHandler(TavnCloseHandler handler, void* context);

// Makes the folder holding the program file the working directory. On Linux,
// when that folder cannot be written (an installed program in /usr/bin), the
// per-user state folder (TavnStateFolderFor) is used instead, so that saved
// files such as comlog.bin still have a place; a console line names it.
void TavnGoToProgramDirectory();

// Dispatches pending window events into the queues; returns at once when
// called again from inside a handler.
void TavnPumpEvents();

// The oldest host key code of the key queue, removed; 0 when empty.
int TavnNextKey();

// Modifier bits of TavnLastKeyModifiers.
inline constexpr int kTavnKeyShift = 1;
inline constexpr int kTavnKeyCtrl = 2;

// Shift and Ctrl (either side) for the key the last TavnNextKey returned, as
// its own key event carried them.
int TavnLastKeyModifiers();

// A key press as the platform gave it: its host key (0 when it has none), the
// virtual key the backend made of it and the platform's scan code (Windows:
// the set 1 code, 0xE0 keys with 0x100 added; Linux: SDL's scan code, the
// key's USB usage).
struct TavnKeyCodes {
    int hostKey = 0;
    int virtualKey = 0;
    int scanCode = 0;
};

// While on, every key press is also kept with its codes (keys without a host
// key among them) for TavnNextKeyCodes; turning it off drops what is kept.
void TavnRecordKeyCodes(bool on);
// The oldest kept key press, removed; false when none.
bool TavnNextKeyCodes(TavnKeyCodes* out);

// The oldest character code, removed; 0 when empty.
int TavnNextChar();

// The oldest mouse event, removed: its buttons and client position go through
// the pointers and its kind is returned. When the queue is empty the pointers
// get TavnReadMouse's values and TavnMouseNone is returned.
int TavnNextMouseEvent(int* left, int* middle, int* right, int* x, int* y);

// Whether the mouse queue holds an event (no question to the window system).
bool TavnMouseEventQueued();

// The files of the oldest drop on the main window, removed, in the order the
// platform gave them (paths in the platform's narrow encoding: UTF-8 on
// Linux, the ANSI code page on Windows); false when nothing was dropped.
bool TavnNextDrop(std::vector<std::string>* paths);

// The cursor position now in client pixels; the buttons now (1 = down) while
// the main window is in front, else all 0.
void TavnReadMouse(int* left, int* middle, int* right, int* x, int* y);

// 1 while the main window is in front and the host key is held, else 0.
// Codes without a virtual key, or out of range, read 0.
int TavnIsKeyDown(int hostKey);

// The client area's size in panel pixels (the whole ones that fit).
void TavnClientSize(int* width, int* height);
// The client area's size in the window's own pixels, as the GL draws it.
void TavnDrawableSize(int* width, int* height);
// The client area cannot be made smaller than width x height panel pixels.
void TavnSetMinimumClientSize(int width, int height);

// The main window's place as TavnOpenMainWindow takes it: the window's
// top-left corner on the desktop and its client size. False without a window.
bool TavnMainWindowPlace(int* x, int* y, int* width, int* height);

// Whether a window opened there would show its top edge on a screen now
// attached (a remembered place on a monitor since unplugged would not).
bool TavnPlaceIsOnScreen(int x, int y, int width, int height);

// 1 once after each time the window needs repainting, else 0; clears the flag.
int TavnTakeExposure();

// Sleeps that many milliseconds when above 0.
void TavnDelay(int milliseconds);

// Why TavnWaitForInput returned (values are part of the interface).
enum TavnWake : int {
    TavnWakeTimeout = 0,  // the time was up
    TavnWakeInput = 1,    // window input or a repaint is waiting for the pump
    TavnWakeHandle = 2,   // the handle has data (or, on Win32, is signalled)
    TavnWakeHangUp = 3,   // the handle's device hung up or failed
};

// No handle to watch.
inline constexpr std::intptr_t kTavnNoHandle = -1;

// The most handles one wait watches.
inline constexpr int kTavnMaxWaitHandles = 16;

// Waits at most that many milliseconds for window input, or for data or a
// hang-up on any of `count` handles (descriptors on POSIX, waitable handles
// on Win32; kTavnNoHandle entries are passed over). Returns TavnWakeHandle or
// TavnWakeHangUp when a handle woke it (a handle before window input),
// TavnWakeInput or TavnWakeTimeout otherwise; `wakes[i]`, when given, says
// what handle i showed (TavnWakeTimeout: nothing). Returns at once while the
// queues hold input or a repaint is due. Takes nothing: the next
// TavnPumpEvents does. Handles past the first kTavnMaxWaitHandles are not
// watched.
int TavnWaitForHandles(int milliseconds, const std::intptr_t* handles, int count, int* wakes);

// The same with one handle (or kTavnNoHandle): what it showed, else input
// or the time-out.
int TavnWaitForInput(int milliseconds, std::intptr_t handle);

// Presents the drawn frame. On a single-buffered window this is a fatal error
// (message, exit status 1).
void TavnSwapBuffers();

// Address of a GL function of the current context, or null.
void* TavnGetProcAddress(const char* name);
