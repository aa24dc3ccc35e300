// The pad backend's XInput library across a stop (no pad needed).

#include <windows.h>
#include <gtest/gtest.h>

#include "window/tavn_pad.h"

namespace {

HMODULE LoadedXInput() {
    HMODULE m = GetModuleHandleA("xinput1_4.dll");
    return m != nullptr ? m : GetModuleHandleA("xinput9_1_0.dll");
}

// XInput reads the pads on a thread of its own once asked: unloaded at the
// stop, that thread would go on in unmapped code.
TEST(TavnPadWin32, XInputStaysLoadedAfterTheStop) {
    const TavnPadStart start = TavnPadOpen("");
    ASSERT_TRUE(start.started);
    if (start.xinputMissing) GTEST_SKIP() << "no XInput here";
    TavnPadReadout readout;
    for (int i = 0; i < 3; ++i) TavnPadRead(&readout);
    HMODULE before = LoadedXInput();
    ASSERT_NE(before, nullptr);
    TavnPadStop();
    EXPECT_EQ(LoadedXInput(), before);
    // Opened again, the same library serves.
    EXPECT_TRUE(TavnPadOpen("").started);
    EXPECT_EQ(LoadedXInput(), before);
    TavnPadStop();
}

}  // namespace
