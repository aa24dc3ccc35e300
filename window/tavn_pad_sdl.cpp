// Game pads on SDL2: the game controller API with SDL's mapping database and
// the user's mapping file; a joystick without a mapping is read by the usual
// layout of its first buttons, hat and axes. SDL finds pads as they are
// plugged in whenever events are pumped.

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "window/tavn_pad.h"

namespace {

using ombrix::kJoystickButtons;
using ombrix::PadButton;
using ombrix::PadState;

// A connected pad is read at most this often (125 times a second).
constexpr int kPollMs = 8;

// A slot is free exactly when joystick is null. With a controller set, the joystick belongs to it
// and must not be closed on its own.
struct OpenPad {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;  // the controller's, or a joystick without mapping
    // SDL's instance id stays with a pad while it is connected; device indexes shift as others
    // come and go, so they are not kept.
    SDL_JoystickID id = -1;
    std::string name;
    std::string mapping;
};

struct PadsState {
    bool started = false;
    std::array<OpenPad, ombrix::kMaxPads> slots{};
    std::set<std::string> userGuids;    // pads the user's file maps
    // Remembered so that a failing joystick is not opened again on each read. Plugged in anew it
    // gets a new instance id and another try.
    std::set<SDL_JoystickID> unusable;  // joysticks that would not open
};

PadsState g_pads;

struct ButtonRow {
    PadButton pad;
    SDL_GameControllerButton sdl;
};

constexpr ButtonRow kButtons[] = {
    {PadButton::A, SDL_CONTROLLER_BUTTON_A},
    {PadButton::B, SDL_CONTROLLER_BUTTON_B},
    {PadButton::X, SDL_CONTROLLER_BUTTON_X},
    {PadButton::Y, SDL_CONTROLLER_BUTTON_Y},
    {PadButton::Back, SDL_CONTROLLER_BUTTON_BACK},
    {PadButton::Start, SDL_CONTROLLER_BUTTON_START},
    {PadButton::LeftShoulder, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
    {PadButton::RightShoulder, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
    {PadButton::LeftStick, SDL_CONTROLLER_BUTTON_LEFTSTICK},
    {PadButton::RightStick, SDL_CONTROLLER_BUTTON_RIGHTSTICK},
    {PadButton::Up, SDL_CONTROLLER_BUTTON_DPAD_UP},
    {PadButton::Down, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
    {PadButton::Left, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
    {PadButton::Right, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
};

// SDL writes 32 hex digits and a terminator, so the buffer has room to spare.
std::string GuidText(SDL_JoystickGUID guid) {
    char text[64];
    SDL_JoystickGetGUIDString(guid, text, sizeof(text));
    return text;
}

// The GUIDs the file maps (the first field of each mapping line).
std::set<std::string> GuidsIn(const std::string& path) {
    std::set<std::string> guids;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const std::size_t comma = line.find(',');
        if (line.empty() || line[0] == '#' || comma == std::string::npos) continue;
        guids.insert(line.substr(0, comma));
    }
    return guids;
}

// Relies on TavnPadOpen having filled userGuids. The user's file is checked before SDL's database
// is named, as a pad may be known to both.
std::string MappingOf(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return "no mapping: buttons 1-10, hat and first axes";
    if (g_pads.userGuids.count(GuidText(SDL_JoystickGetDeviceGUID(deviceIndex))) != 0)
        return "the user's mapping file";
    return "SDL's mapping database";
}

std::string NameOf(int deviceIndex) {
    const char* name = SDL_IsGameController(deviceIndex) ? SDL_GameControllerNameForIndex(deviceIndex)
                                                         : SDL_JoystickNameForIndex(deviceIndex);
    // SDL may give no name, and a std::string must not be built from null.
    return name != nullptr && *name != '\0' ? name : "unnamed pad";
}

bool IsOpen(SDL_JoystickID id) {
    return std::any_of(g_pads.slots.begin(), g_pads.slots.end(),
                       [id](const OpenPad& p) { return p.joystick != nullptr && p.id == id; });
}

// Closing a controller also releases its joystick, hence one call or the other, never both. The
// reset then marks the slot free.
void Close(OpenPad& pad) {
    if (pad.controller != nullptr) {
        SDL_GameControllerClose(pad.controller);
    } else if (pad.joystick != nullptr) {
        SDL_JoystickClose(pad.joystick);
    }
    pad = OpenPad{};
}

// Fills a free slot from a device index, which is good only until SDL next updates its device
// list; later calls use the handles and the instance id.
bool Open(int deviceIndex, OpenPad& pad) {
    pad.name = NameOf(deviceIndex);
    pad.mapping = MappingOf(deviceIndex);
    if (SDL_IsGameController(deviceIndex)) {
        pad.controller = SDL_GameControllerOpen(deviceIndex);
        pad.joystick = pad.controller != nullptr ? SDL_GameControllerGetJoystick(pad.controller) : nullptr;
    } else {
        pad.joystick = SDL_JoystickOpen(deviceIndex);
    }
    // Both ways of opening end here with a null joystick on failure. The name and mapping set
    // above are wiped too, leaving the slot as it was.
    if (pad.joystick == nullptr) {
        pad = OpenPad{};
        return false;
    }
    pad.id = SDL_JoystickInstanceID(pad.joystick);
    return true;
}

PadState ReadController(SDL_GameController* c) {
    PadState s;
    for (const ButtonRow& row : kButtons) s.Set(row.pad, SDL_GameControllerGetButton(c, row.sdl) != 0);
    s.stickX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
    s.stickY = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY);
    return s;
}

PadState ReadJoystick(SDL_Joystick* j) {
    PadState s;
    // Buttons past the end of the table are ignored; on a pad with fewer, the remaining entries
    // are not touched.
    const int buttons = std::min(SDL_JoystickNumButtons(j), static_cast<int>(std::size(kJoystickButtons)));
    for (int b = 0; b < buttons; ++b) s.Set(kJoystickButtons[b], SDL_JoystickGetButton(j, b) != 0);
    if (SDL_JoystickNumHats(j) > 0) {
        // The hat is a bit mask, so a diagonal sets two directions: right-up presses both Up and
        // Right.
        const Uint8 hat = SDL_JoystickGetHat(j, 0);
        s.Set(PadButton::Up, (hat & SDL_HAT_UP) != 0);
        s.Set(PadButton::Down, (hat & SDL_HAT_DOWN) != 0);
        s.Set(PadButton::Left, (hat & SDL_HAT_LEFT) != 0);
        s.Set(PadButton::Right, (hat & SDL_HAT_RIGHT) != 0);
    }
    // The stick needs both axes; with fewer it keeps PadState's initial values.
    if (SDL_JoystickNumAxes(j) >= 2) {
        s.stickX = SDL_JoystickGetAxis(j, 0);
        s.stickY = SDL_JoystickGetAxis(j, 1);
    }
    return s;
}

}  // namespace

// A second call while started only reports success: it does not read the mapping file, so
// userMappings stays -1.
TavnPadStart TavnPadOpen(const std::string& userMappingFile) {
    TavnPadStart result;
    result.started = true;
    if (g_pads.started) return result;
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        result.started = false;
        result.error = SDL_GetError();
        return result;
    }
    g_pads.started = true;
    // Testing the file first tells a missing one (-1, no error text) from one SDL fails to read
    // (negative, with mappingError). Neither stops the pads from working.
    if (!userMappingFile.empty() && std::ifstream(userMappingFile).is_open()) {
        result.userMappings = SDL_GameControllerAddMappingsFromFile(userMappingFile.c_str());
        if (result.userMappings < 0) result.mappingError = SDL_GetError();
        if (result.userMappings > 0) g_pads.userGuids = GuidsIn(userMappingFile);
    }
    return result;
}

void TavnPadStop() {
    if (!g_pads.started) return;
    // Pads are closed while the SDL subsystem that owns their handles still runs.
    for (OpenPad& pad : g_pads.slots) Close(pad);
    g_pads.unusable.clear();
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    g_pads.started = false;
}

// Works in three passes: release pads that are gone, open new ones, then read each occupied slot.
// Releasing first lets a new pad take a slot freed in the same call, and lists the departure
// before the arrival.
void TavnPadRead(TavnPadReadout* out) {
    *out = TavnPadReadout{};
    if (!g_pads.started) return;
    // Refreshes the device list, the attached flags and the button states that the passes below
    // rely on.
    SDL_GameControllerUpdate();
    for (std::size_t slot = 0; slot < g_pads.slots.size(); ++slot) {
        OpenPad& pad = g_pads.slots[slot];
        if (pad.joystick == nullptr || SDL_JoystickGetAttached(pad.joystick)) continue;
        // The name has to be copied before Close wipes the slot.
        out->changes.push_back({slot, false, pad.name});
        Close(pad);
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
        if (id < 0 || IsOpen(id) || g_pads.unusable.count(id) != 0) continue;
        // The lowest free slot is taken and other pads keep theirs: if slot 0's pad leaves while
        // slot 1 is in use, the next new pad gets slot 0.
        const auto free = std::find_if(g_pads.slots.begin(), g_pads.slots.end(),
                                       [](const OpenPad& p) { return p.joystick == nullptr; });
        // With all slots taken, further pads are left unopened but not marked unusable, so a later
        // read picks them up once a slot is free.
        if (free == g_pads.slots.end()) break;
        if (!Open(i, *free)) {
            g_pads.unusable.insert(id);
            continue;
        }
        out->changes.push_back({static_cast<std::size_t>(free - g_pads.slots.begin()), true, free->name});
    }
    for (std::size_t slot = 0; slot < g_pads.slots.size(); ++slot) {
        const OpenPad& pad = g_pads.slots[slot];
        if (pad.joystick == nullptr) continue;
        out->pads[slot] =
            pad.controller != nullptr ? ReadController(pad.controller) : ReadJoystick(pad.joystick);
        // Set only when some slot holds a pad; otherwise the reset at the top leaves 0.
        out->pollMs = kPollMs;
    }
}

// Lists SDL's devices without opening them or taking slots, so pads beyond kMaxPads appear too.
std::vector<TavnPadInfo> TavnListPads() {
    std::vector<TavnPadInfo> pads;
    if (!g_pads.started) return pads;
    SDL_GameControllerUpdate();
    for (int i = 0; i < SDL_NumJoysticks(); ++i) pads.push_back({NameOf(i), MappingOf(i)});
    return pads;
}
