// Desktop services on the real Win32 APIs (under Wine in the test runs).
#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/desktop/desktop_services.h"

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts raw bytes on the clipboard in one format, exactly as given.
void SetClipboardBytes(UINT format, const void* data, std::size_t size) {
    // A failed ASSERT leaves only this helper, so the calling test goes on to its own checks.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // With null data the clipboard stays open just long enough to be emptied, and ends with no
    // format at all.
    if (data != nullptr) {
        // SetClipboardData requires movable memory, which has to be locked to get a pointer for
        // the copy.
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_NE(memory, nullptr);
        std::memcpy(GlobalLock(memory), data, size);
        GlobalUnlock(memory);
        // On success the system owns the block, so it must not be freed here.
        ASSERT_NE(SetClipboardData(format, memory), nullptr);
    }
    CloseClipboard();
}

void SetClipboardUnicode(const std::wstring& text) {
    // The size is in bytes and includes the closing zero: "ab" is 3 units of 2 bytes, 6 in all.
    SetClipboardBytes(CF_UNICODETEXT, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

TEST(Clipboard, UnicodeTextArrivesAsUtf8) {
    SetClipboardUnicode(L"a\uFF79\u304B");  // a, half-width ke, hiragana ka
    EXPECT_EQ(GetClipboardText(), (Bytes{'a', 0xEF, 0xBD, 0xB9, 0xE3, 0x81, 0x8B, 0}));
    SetClipboardUnicode(L"x\U0001F600y\r\n");
    EXPECT_EQ(GetClipboardText(), (Bytes{'x', 0xF0, 0x9F, 0x98, 0x80, 'y', 13, 10, 0}));
    SetClipboardUnicode(L"");
    EXPECT_EQ(GetClipboardText(), (Bytes{0}));
}

TEST(Clipboard, EmptyClipboardGivesTheZeroByte) {
    SetClipboardBytes(CF_UNICODETEXT, nullptr, 0);
    EXPECT_EQ(GetClipboardText(), (Bytes{0}));
}

TEST(Clipboard, UnterminatedTextIsNotReadPastItsEnd) {
    // Some clipboards terminate the text themselves by dropping its last unit.
    const wchar_t units[] = {L'a', L'b', L'c', L'd'};
    // 8 bytes with no zero unit among them, so a reader that looks for the terminator alone would
    // run past the block.
    SetClipboardBytes(CF_UNICODETEXT, units, sizeof units);
    const Bytes bytes = GetClipboardText();
    const Bytes whole{'a', 'b', 'c', 'd', 0};
    const Bytes cut{'a', 'b', 'c', 0};
    // Both results stay within the block; which one comes depends on whether the clipboard
    // overwrote the last unit.
    EXPECT_TRUE(bytes == whole || bytes == cut) << bytes.size();
}

HWND MakeWindow(int w, int h, bool visible, HWND parent = nullptr) {
    const DWORD style = (parent ? WS_CHILD : WS_OVERLAPPEDWINDOW) | (visible ? WS_VISIBLE : 0);
    return CreateWindowExA(0, "STATIC", "ombrix test", style, 0, 0, w, h, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

TEST(FindOwnerWindow, PicksTheLargestVisibleWindowOfThisProcess) {
    // Holds only while the process has no visible top-level window, so the other tests must
    // destroy theirs.
    EXPECT_EQ(FindOwnerWindow(), nullptr);
    HWND small = MakeWindow(300, 200, true);
    HWND large = MakeWindow(500, 400, true);
    // Larger than the expected window but hidden, so size alone must not win.
    HWND hiddenHuge = MakeWindow(900, 700, false);
    HWND child = MakeWindow(2000, 2000, true, small);  // children of own windows are not candidates
    ASSERT_TRUE(small && large && hiddenHuge && child);
    // 500 x 400 beats 300 x 200, while the larger hidden and child windows are passed over.
    EXPECT_EQ(FindOwnerWindow(), large);
    DestroyWindow(large);
    EXPECT_EQ(FindOwnerWindow(), small);
    // The child goes before its parent, since destroying the parent would destroy it too and leave
    // a stale handle.
    DestroyWindow(child);
    DestroyWindow(hiddenHuge);
    DestroyWindow(small);
}

// Answers the file dialog from another thread, as a user would.
class DialogAnswerer {
public:
    explicit DialogAnswerer(std::string path) : path_(std::move(path)), thread_([this] { Run(); }) {}
    // Ends the polling loop and waits for the thread, which uses this object's members until it
    // returns. A std::thread destroyed while still joinable would end the program.
    ~DialogAnswerer() {
        stop_ = true;
        thread_.join();
    }
    bool Found() const { return found_; }

private:
    void Run() {
        // Bounds the search, so the thread finishes even if no dialog appears.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!stop_ && std::chrono::steady_clock::now() < deadline) {
            HWND dialog = FindWindowA(nullptr, "Select File");
            if (dialog != nullptr && IsWindowVisible(dialog)) {
                // Set before the answer is sent, so it tells that the dialog was seen, not that it
                // accepted the answer.
                found_ = true;
                // Gives the dialog a moment to finish setting up before its controls are filled.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                if (path_.empty()) {
                    // Posted rather than sent, so this thread does not wait for the dialog to
                    // handle it.
                    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
                } else {
                    // The name box is edt1 or, in newer layouts, the combo box cmb13.
                    SetDlgItemTextA(dialog, 0x480, path_.c_str());
                    SetDlgItemTextA(dialog, 0x47C, path_.c_str());
                    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
                }
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> found_{false};
    // Declared last: members are initialised in this order, and Run() needs the path and both
    // flags ready when the thread starts.
    std::thread thread_;
};

std::string CurrentDir() {
    char buffer[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, buffer);
    return buffer;
}

class SelectFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process id keeps runs at the same time out of each other's folders.
        base_ = std::string(temp) + "ombrix-select-" + std::to_string(GetCurrentProcessId());
        other_ = base_ + "\\other folder";
        CreateDirectoryA(base_.c_str(), nullptr);
        CreateDirectoryA(other_.c_str(), nullptr);
        file_ = other_ + "\\pick.txt";
        HANDLE f = CreateFileA(file_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        // Closed at once, because the file was opened without sharing and the open handle would
        // block others.
        CloseHandle(f);
        saved_ = CurrentDir();
        // Starts outside the folder of the file to be picked, so a dialog that moves the working
        // directory is noticed.
        SetCurrentDirectoryA(base_.c_str());
        owner_ = MakeWindow(640, 480, true);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        // Leave base_ before removing it, as Windows does not delete a process's current
        // directory. The file and inner folder go first because RemoveDirectoryA takes only empty
        // folders.
        SetCurrentDirectoryA(saved_.c_str());
        DeleteFileA(file_.c_str());
        RemoveDirectoryA(other_.c_str());
        RemoveDirectoryA(base_.c_str());
    }
    std::string base_, other_, file_, saved_;
    HWND owner_ = nullptr;
};

TEST_F(SelectFileTest, ChosenFileInAnotherFolderLeavesTheWorkingDirectoryAlone) {
    const std::string before = CurrentDir();
    // Must exist before SelectFile, which does not return until the dialog has been answered.
    DialogAnswerer answer(file_);
    const std::string chosen = SelectFile(base_);
    EXPECT_TRUE(answer.Found());
    // Compared without regard to case, as Windows file names are.
    EXPECT_EQ(lstrcmpiA(chosen.c_str(), file_.c_str()), 0) << chosen;
    EXPECT_EQ(CurrentDir(), before);
}

TEST_F(SelectFileTest, CancelGivesAnEmptyName) {
    // An empty path makes the answerer press Cancel.
    DialogAnswerer answer("");
    EXPECT_EQ(SelectFile(""), "");
    EXPECT_TRUE(answer.Found());
}

}  // namespace
}  // namespace ombrix
