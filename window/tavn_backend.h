#pragma once

// What the portable part of the window framework (tavn_shared.cpp) and the
// platform's backend (tavn_sdl.cpp, tavn_win32.cpp) give each other.

// The backend's: shows the error box over the main window, then ends the
// program with status 1.
[[noreturn]] void TavnBackendFatal(const char* text, const char* caption);
// The backend's: presents the drawn frame of a double-buffered window.
void TavnBackendPresent();

// Whether a close request may go on: the close handler's answer (none set: yes).
bool TavnCloseAllowed();
// What TavnOpenMainWindow was asked for: the backend draws to the front buffer
// without it, and TavnSwapBuffers refuses to run.
void TavnNoteDoubleBuffered(bool on);
bool TavnIsDoubleBuffered();
