/*
 * Provides the file chooser, the clipboard text and the owner window through the Windows API.
 * SelectFile gets its owner from FindOwnerWindow and its folder from StartFolder, then blocks in
 * the modal dialog while a thread timer calls the repaint function held in g_dialogRepaint.
 * GetClipboardText prefers the Unicode form and falls back to 8-bit text, with small guard objects
 * that unlock the data and close the clipboard on the way out.
 */
#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/desktop/clipboard_bytes.h"
#include "app/desktop/desktop_services.h"

namespace ombrix {

namespace {

// Windows of this process, in FindWindowExA order; the children of a window
// of this process are not searched.
void GatherOwnWindows(HWND parent, DWORD pid, std::vector<HWND>& out) {
    HWND window = nullptr;
    // Each call continues after the window found last; null starts at the first child, and a null
    // parent means the desktop's top-level windows.
    while ((window = FindWindowExA(parent, window, nullptr, nullptr)) != nullptr) {
        DWORD windowPid = 0;
        GetWindowThreadProcessId(window, &windowPid);
        if (windowPid == pid) {
            out.push_back(window);
        } else {
            // A window of this process can sit inside another process's window, so those are
            // searched too.
            GatherOwnWindows(window, pid, out);
        }
    }
}

std::string CurrentDirectory() {
    // With no buffer the call returns the size needed, closing zero included.
    const DWORD needed = GetCurrentDirectoryA(0, nullptr);
    if (needed == 0) {
        return {};
    }
    std::string dir(needed, '\0');
    const DWORD length = GetCurrentDirectoryA(needed, dir.data());
    // Success returns the length without the zero: for C:\Work needed is 8 and length 7. A length
    // of needed or more means the directory changed to a longer one in between, and the result is
    // then empty, as it is on failure.
    dir.resize(length < needed ? length : 0);
    return dir;
}

// Holds the clipboard open for one read.
class OpenedClipboard {
public:
    // Opening fails while another window holds the clipboard, so callers check IsOpen before
    // reading.
    OpenedClipboard() : open_(OpenClipboard(nullptr) == 1) {}
    ~OpenedClipboard() {
        if (open_) {
            CloseClipboard();
        }
    }
    // A copy would close the clipboard a second time.
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_;
};

// Locks clipboard data for reading; size() bounds the read, so text that lacks
// its terminating zero is never read past its end.
class LockedGlobal {
public:
    explicit LockedGlobal(HANDLE handle)
        : handle_(handle),
          data_(handle ? GlobalLock(handle) : nullptr),
          size_(data_ ? GlobalSize(handle) : 0) {}
    ~LockedGlobal() {
        if (data_ != nullptr) {
            GlobalUnlock(handle_);
        }
    }
    LockedGlobal(const LockedGlobal&) = delete;
    LockedGlobal& operator=(const LockedGlobal&) = delete;
    const void* data() const { return data_; }
    SIZE_T size() const { return size_; }

private:
    // The order matters: members are initialized as declared, and size_ is computed only after
    // data_ shows that the lock worked.
    HANDLE handle_;
    void* data_;
    SIZE_T size_;
};

}  // namespace

WindowHandle FindOwnerWindow() {
    std::vector<HWND> candidates;
    GatherOwnWindows(nullptr, GetCurrentProcessId(), candidates);
    HWND best = nullptr;
    long long bestArea = 0;
    for (HWND window : candidates) {
        RECT rect{};
        GetWindowRect(window, &rect);
        if (IsWindowVisible(window) != 1) {
            continue;
        }
        // Widened before multiplying, so the product of two large sides can't overflow 32 bits.
        const long long area = std::llabs(static_cast<long long>(rect.bottom - rect.top) *
                                          static_cast<long long>(rect.right - rect.left));
        // Starting from 0, this passes over windows without area; of equal ones the first found
        // wins.
        if (area > bestArea) {
            bestArea = area;
            best = window;
        }
    }
    return best;
}

namespace {

void (*g_dialogRepaint)() = nullptr;

// A thread timer: the modal dialog's loop dispatches it, so the main window is
// repainted while the dialog runs.
void CALLBACK RepaintWhileModal(HWND, UINT, UINT_PTR, DWORD) {
    if (g_dialogRepaint != nullptr) g_dialogRepaint();
}

constexpr UINT kRepaintIntervalMs = 50;

}  // namespace

void SetDialogRepaint(void (*repaint)()) {
    g_dialogRepaint = repaint;
}

// The folder to start in: the one asked for while it is there, else the
// user's documents.
std::string StartFolder(const std::string& asked) {
    // An empty name takes the same path as a missing folder.
    const DWORD attributes = asked.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(asked.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return asked;
    char documents[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents))) {
        return documents;
    }
    return {};
}

std::string SelectFile(const std::string& startFolder) {
    std::string result;
    // BASIC and text files first, then every file; the system matches without case.
    char filter[] = "BASIC and text files (*.bas;*.txt)|*.bas;*.txt|All files (*.*)|*.*||";
    // The dialog wants zero-ended pairs of name and pattern, with an empty string closing the
    // list; the two bars at the end provide that. The bars stand in for zeros only until this loop
    // has run.
    for (char& c : filter) {
        if (c == '|') {
            c = '\0';
        }
    }
    // The dialog may change the process's working directory as the user browses, so it is noted
    // here and put back below.
    const std::string savedDir = CurrentDirectory();
    const std::string start = StartFolder(startFolder);
    // The leading zero also tells the dialog that there is no file name to start with.
    char fileName[MAX_PATH] = {};

    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof(ofn);
    ofn.hwndOwner = static_cast<HWND>(FindOwnerWindow());
    ofn.hInstance = GetModuleHandleA(nullptr);
    ofn.lpstrFilter = filter;
    ofn.lpstrCustomFilter = nullptr;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = fileName;
    ofn.nMaxFile = MAX_PATH;
    ofn.lpstrFileTitle = nullptr;
    ofn.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
    ofn.lpstrTitle = "Select File";
    ofn.lpstrDefExt = "txt";
    ofn.Flags = OFN_EXPLORER | OFN_ENABLESIZING | OFN_FILEMUSTEXIST;
    // Without a window the system picks the timer's id and returns it, and KillTimer needs that
    // id. If no timer could be set, the dialog still runs, without the repaints.
    const UINT_PTR repaintTimer = SetTimer(nullptr, 0, kRepaintIntervalMs, &RepaintWhileModal);
    // Zero means cancelled or failed, including a path too long for fileName; result then stays
    // empty.
    if (GetOpenFileNameA(&ofn) != 0) {
        result = fileName;
    }
    if (repaintTimer != 0) KillTimer(nullptr, repaintTimer);
    if (!savedDir.empty()) {
        SetCurrentDirectoryA(savedDir.c_str());
    }
    return result;
}

std::vector<std::uint8_t> GetClipboardText() {
    std::vector<std::uint8_t> bytes;
    bool unicodeRead = false;
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) == 1) {
        OpenedClipboard clipboard;
        if (clipboard.IsOpen()) {
            // Set as soon as the clipboard opens, even if the data can't be read: the 8-bit form
            // is tried only when there is no Unicode form or the clipboard did not open.
            unicodeRead = true;
            // Declared after clipboard and so destroyed first: the data is unlocked before the
            // clipboard closes.
            LockedGlobal text(GetClipboardData(CF_UNICODETEXT));
            if (text.data() != nullptr) {
                const auto* units = static_cast<const wchar_t*>(text.data());
                // The size is in bytes and may exceed the text, so the loop stops at count or at
                // the first zero unit, whichever comes first.
                const SIZE_T count = text.size() / sizeof(wchar_t);
                std::u16string copy;
                for (SIZE_T i = 0; i < count && units[i] != 0; ++i) {
                    copy.push_back(static_cast<char16_t>(units[i]));
                }
                AppendUtf16AsUtf8(copy, bytes);
            }
        }
    }
    if (!unicodeRead && IsClipboardFormatAvailable(CF_TEXT) == 1) {
        OpenedClipboard clipboard;
        if (clipboard.IsOpen()) {
            LockedGlobal text(GetClipboardData(CF_TEXT));
            if (text.data() != nullptr) {
                AppendAnsiBytes(std::string_view(static_cast<const char*>(text.data()), text.size()), bytes);
            }
        }
    }
    // Both Append functions stop before a zero, so this is the only one; when nothing was read,
    // the result is this single byte.
    bytes.push_back(0);
    return bytes;
}

void SetDialogEventPump(void (*)()) {
    // The file dialog is modal in this process and dispatches the main window's messages itself.
}

}  // namespace ombrix
