// Game pads on Windows: XInput, loaded at run time (xinput1_4.dll, else
// xinput9_1_0.dll), or where it is missing the system joystick API. Windows
// has no mapping file: the user's is not read.

#include <windows.h>

#include <memory>

#include "window/tavn_pad.h"
#include "window/win32_pads.h"

namespace {

struct PadLibrary {
    HMODULE xinput = nullptr;
    std::unique_ptr<Win32Pads> pads;
};

PadLibrary g_pads;

}  // namespace

TavnPadStart TavnPadOpen(const std::string& /*userMappingFile*/) {
    TavnPadStart result;
    result.started = true;
    if (g_pads.pads) return result;
    Win32PadApi api;
    for (const char* dll : {"xinput1_4.dll", "xinput9_1_0.dll"}) {
        if (g_pads.xinput == nullptr) g_pads.xinput = LoadLibraryA(dll);
    }
    if (g_pads.xinput != nullptr) {
        api.xinputGetState = reinterpret_cast<decltype(api.xinputGetState)>(
            reinterpret_cast<void*>(GetProcAddress(g_pads.xinput, "XInputGetState")));
    }
    result.xinputMissing = api.xinputGetState == nullptr;
    // Asked once a second, Wine's joystick API costs about 80 wakeups a
    // second from then on, pad or none: it stands in only where XInput is missing.
    if (result.xinputMissing) {
        api.joyGetNumDevs = joyGetNumDevs;
        api.joyGetPosEx = joyGetPosEx;
        api.joyGetDevCapsA = joyGetDevCapsA;
    }
    g_pads.pads = std::make_unique<Win32Pads>(api);
    return result;
}

// XInput stays loaded until the process ends: once asked, it reads the pads
// on a thread of its own, which FreeLibrary does not end, so unloading it
// left that thread running in unmapped code (a crash at exit under Wine).
void TavnPadStop() {
    g_pads.pads.reset();
}

void TavnPadRead(TavnPadReadout* out) {
    if (!g_pads.pads) {
        *out = TavnPadReadout{};
        return;
    }
    g_pads.pads->Read(out);
}

std::vector<TavnPadInfo> TavnListPads() {
    return g_pads.pads ? g_pads.pads->List() : std::vector<TavnPadInfo>{};
}
