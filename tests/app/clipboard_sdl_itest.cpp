// GetClipboardText and FindOwnerWindow through SDL on the X display that scripts/with-xvfb.sh
// provides; the text is put on the clipboard by xclip, another program.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/desktop/desktop_services.h"

namespace ombrix {
namespace {

using Bytes = std::vector<std::uint8_t>;

class SdlClipboard : public ::testing::Test {
protected:
    // SDL's X11 clipboard works through a window of the program.
    static void SetUpTestSuite() {
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
        window_ = SDL_CreateWindow("ombrix test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
        ASSERT_NE(window_, nullptr) << SDL_GetError();
    }
    static void TearDownTestSuite() {
        SDL_DestroyWindow(window_);
        SDL_Quit();
    }
    static inline SDL_Window* window_ = nullptr;

    // xclip reads the text, then serves the selection from the background.
    static void Offer(const std::string& text) {
        FILE* xclip = popen("xclip -selection clipboard -i", "w");
        ASSERT_NE(xclip, nullptr);
        std::fwrite(text.data(), 1, text.size(), xclip);
        pclose(xclip);
        SDL_Delay(300);
    }
};

TEST_F(SdlClipboard, TextOfAnotherProgramArrivesAsUtf8) {
    Offer("a\xEF\xBD\xB9\xE3\x81\x8B");  // a, half-width ke, hiragana ka
    EXPECT_EQ(GetClipboardText(), (Bytes{'a', 0xEF, 0xBD, 0xB9, 0xE3, 0x81, 0x8B, 0}));
    Offer("\xF0\x9F\x98\x80!\r\n");
    EXPECT_EQ(GetClipboardText(), (Bytes{0xF0, 0x9F, 0x98, 0x80, '!', 13, 10, 0}));
    // Lines of a Linux editor end in LF alone: each gets the CR that types RETURN.
    Offer("1\n2\n");
    EXPECT_EQ(GetClipboardText(), (Bytes{'1', 13, 10, '2', 13, 10, 0}));
}

TEST_F(SdlClipboard, NoTextGivesTheZeroByte) {
    Offer("");  // an empty selection, given the same time to take hold as any other
    EXPECT_EQ(GetClipboardText(), (Bytes{0}));
}

TEST(SdlOwnerWindow, IsTheShownWindowWithTheGlContext) {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_EQ(FindOwnerWindow(), nullptr);
    SDL_Window* window =
        SDL_CreateWindow("ombrix owner", 0, 0, 320, 240, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_GLContext context = SDL_GL_CreateContext(window);
    ASSERT_NE(context, nullptr) << SDL_GetError();
    EXPECT_EQ(FindOwnerWindow(), window);
    SDL_HideWindow(window);
    EXPECT_EQ(FindOwnerWindow(), nullptr);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    // No SDL_Quit: unloading the GL driver makes LeakSanitizer report its live memory.
}

}  // namespace
}  // namespace ombrix
