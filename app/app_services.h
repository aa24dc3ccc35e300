#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/settings.h"
#include "irlink/serial_device.h"
#include "window/tavn.h"
#include "window/tavn_pad.h"

// What the application takes from the window framework, the desktop and the
// serial port enumeration. main.cpp wires the real functions; tests give fakes.
namespace ombrix {

struct HostInput {
    // Oldest queued host key code or character code; 0 when none.
    std::function<int()> nextKey;
    std::function<int()> nextChar;
    // Oldest mouse event: its kind (TavnMouseEvent), buttons and client position.
    std::function<int(int* left, int* middle, int* right, int* x, int* y)> nextMouseEvent;
    // Whether a host key is held (1) or not (0).
    std::function<int(int hostKey)> isKeyDown;
    // Shift and Ctrl (kTavnKeyShift, kTavnKeyCtrl) for the key nextKey last
    // returned, as its key event carried them. Without it, the held keys
    // stand in.
    std::function<int()> lastKeyModifiers;
    // The files of the oldest drop on the window; false when none.
    std::function<bool(std::vector<std::string>* paths)> nextDrop;
    // The game pads now (see TavnPadRead); null: none are read.
    std::function<void(TavnPadReadout*)> readPads;
    // Key presses with their codes, kept while recording (TavnRecordKeyCodes,
    // TavnNextKeyCodes); null: learn mode names no key.
    std::function<void(bool on)> recordKeyCodes;
    std::function<bool(TavnKeyCodes*)> nextKeyCodes;
};

// A serial device the process serves itself at COMn (the demo transmitter).
struct OwnPort {
    std::int32_t port = 0;
    // The device for one connection.
    std::function<std::unique_ptr<SerialDevice>()> open;
};

struct AppServices {
    HostInput input;
    // Chosen file's path, empty when cancelled; the chooser starts in the
    // folder given (empty: the user's documents).
    std::function<std::string(const std::string& startFolder)> selectFile;
    // Clipboard text as bytes, ended by one zero byte.
    std::function<std::vector<std::uint8_t>()> clipboardText;
    // Port numbers that open, ascending.
    std::function<std::vector<std::int32_t>()> enumeratePorts;
    // The same without console lines, for the look about once a second; the
    // ports known from the last look are only checked for being still there.
    // `identities`: what each port found is, by number ("" where nothing
    // tells; see SerialDevice::Identity). `only`: the one port to look at
    // (opening a port pulses its modem lines), 0 for every port.
    std::function<std::vector<std::int32_t>(const std::vector<std::int32_t>& known,
                                            std::vector<std::string>* identities, std::int32_t only)>
        findPortsQuietly;
    // Starts the demo transmitter (it is then the only port) and gives its
    // port; null where the program has none.
    std::function<OwnPort()> startDemo;
    // Sets one entry of a map file (SaveMapFileEntry): false and why when
    // nothing was written. Null: no entry is written.
    std::function<bool(const std::string& path, const std::string& name, const std::string& value,
                       std::string* reason)>
        saveMapEntry;
    // Keeps the settings for the next run; null: nothing is kept (--no-settings, tests).
    std::function<void(const Settings&)> saveSettings;
    // Titles the window ("Ombrix", " (PAUSED)", the typing percentage); null in tests.
    std::function<void(const std::string& utf8)> setWindowTitle;
    // Where the serial traffic is saved (relative: the working directory).
    std::string comLogPath = "comlog.bin";
};

}  // namespace ombrix
