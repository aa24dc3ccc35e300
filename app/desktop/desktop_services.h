#pragma once

#include <cstdint>
#include <string>
#include <vector>

// File chooser, clipboard text and the owner window for modal dialogs. All of
// them block the calling (main) thread while they work.
namespace ombrix {

// A platform window handle (HWND on Windows, SDL_Window* on Linux), or null.
using WindowHandle = void*;

// The largest visible window of this process, or null.
WindowHandle FindOwnerWindow();

// Full path of the file the user chose, or empty when cancelled or failed.
// The chooser starts in startFolder, or in the user's documents (the home
// folder on Linux) when it is empty or gone, and offers BASIC and text files
// (*.bas, *.txt, upper case too) first, then all files. The working
// directory is the same afterwards as before.
std::string SelectFile(const std::string& startFolder);

// The clipboard's text: UTF-8, or 8-bit text where the clipboard has no
// Unicode form (see clipboard_bytes.h), always ended by one zero byte.
std::vector<std::uint8_t> GetClipboardText();

// Called repeatedly while a file chooser runs in another process (Linux), so
// the main window keeps handling its events; TavnPumpEvents unless replaced.
// Null: nothing is pumped. On Windows the modal dialog pumps by itself.
void SetDialogEventPump(void (*pump)());

// Called about every 50 ms while the file chooser runs, to repaint the main
// window where it was uncovered: by the Linux pump's caller itself, and on
// Windows from inside the modal dialog's own message loop. Null: none.
void SetDialogRepaint(void (*repaint)());

}  // namespace ombrix
