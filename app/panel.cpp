// The control panel: its widgets and what a turn does with the keyboard, the
// mouse and the widget clicked.
#include <cstdio>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/com_log_file.h"
#include "keyboard/fm77av_key.h"
#include "window/host_key.h"
#include "window/tavn.h"

namespace ombrix {
namespace {

constexpr std::int32_t kRowHeight = 32;
constexpr const char* kCreditLine = "An infrared keyboard for the FM77AV";
constexpr std::uint64_t kBasicLineWaitMs = 500;

}  // namespace

void Application::BuildPanel() {
    using ZizidODO::Container;
    constexpr std::int32_t h = kRowHeight;
    const bool portRow = ports.size() >= 2;
    const std::int32_t a = portRow ? 172 : 138;

    titleLabel = panel.AddText(8, 8, 400, h, "Ombrix");
    panel.AddText(8, 40, 400, h, kCreditLine);
    statusLabel = panel.AddText(8, 72, 400, h, "STATUS");
    conditionLabel = panel.AddText(8, 104, 400, h, "CONDITION:OK");
    conditionLabel->SetColor(0, 128, 0, 255);
    if (portRow) {
        panel.AddText(8, 138, 64, h, "PORT:");
        for (std::size_t i = 0; i < ports.size(); ++i) {
            ZizidODO::CheckBox* box = panel.AddCheckBox(96 + 40 * static_cast<std::int32_t>(i), 138, 32, h,
                                                        std::to_string(ports[i]));
            box->SetCheck(ports[i] == currentPort);
            portButtons.push_back(box);
        }
        Container::MakeExclusiveGroup(portButtons);
    }
    translationBox = panel.AddCheckBox(8, a, 240, h, "TRANSLATION");
    translationBox->SetCheck(true);
    directBox = panel.AddCheckBox(258, a, 160, h, "DIRECT");
    rkanaBox = panel.AddCheckBox(428, a, 140, h, "RKANA");
    inputModeBoxes = {translationBox, directBox, rkanaBox};
    Container::MakeExclusiveGroup(inputModeBoxes);

    exitButton = panel.AddPushButton(8, a + 34, 300, h, "EXIT(Shift+ESC)");
    secretMessageButton = panel.AddPushButton(328, a + 34, 300, h, "77AV SECRET MSG");
    capsButton = panel.AddPushButton(8, a + 68, 128, h, "CAPS");
    kanaButton = panel.AddPushButton(144, a + 68, 128, h, "KANA");
    romajiLabel = panel.AddText(580, a + 68, 72, h, "");
    pauseBox = panel.AddCheckBox(8, a + 102, 112, h, "PAUSE");
    pauseBox->SetCheck(IsPaused());
    autoStopBox = panel.AddCheckBox(128, a + 102, 150, h, "AUTO-STOP");
    autoFireBox = panel.AddCheckBox(286, a + 102, 150, h, "AUTO-FIRE");
    autoTypeButton = panel.AddPushButton(8, a + 136, 150, h, "AUTO-TYPE");
    autoTypeBasicButton = panel.AddPushButton(176, a + 136, 260, h, "AUTO-TYPE(BASIC)");
    pasteButton = panel.AddPushButton(440, a + 136, 112, h, "PASTE");
    zxcLabel = panel.AddText(8, a + 170, 112, h, "ZXC:");
    zxcSpacesBox = panel.AddCheckBox(112, a + 170, 200, h, "L-M-R SPACE");
    arrowLabel = panel.AddText(8, a + 204, 112, h, "ARROW:");
    arrowCursorBox = panel.AddCheckBox(128, a + 204, 112, h, "ARROW");
    arrowCursorBox->SetCheck(true);
    arrowNumpadBox = panel.AddCheckBox(256, a + 204, 112, h, "2468");
    arrowDiagonalBox = panel.AddCheckBox(384, a + 204, 160, h, "12346789");
    directOnlyWidgets = {zxcLabel,       zxcSpacesBox,   arrowLabel,
                         arrowCursorBox, arrowNumpadBox, arrowDiagonalBox};
    Container::MakeExclusiveGroup({arrowCursorBox, arrowNumpadBox, arrowDiagonalBox});
    modelLabel = panel.AddText(8, a + 238, 80, h, "");
    versionLabel = panel.AddText(88, a + 238, 80, h, "");
    saveComLogButton = panel.AddPushButton(8, a + 340, 440, h, "Save COM Log for Debugging");

    panel.needRedraw = true;
}

void Application::ProcessUserInput() {
    const HostInput& in = services.input;
    const int key = in.nextKey ? in.nextKey() : 0;
    // A quick Shift+ESC is over before the keys are read: the key's own
    // modifiers decide.
    bool shift = false, ctrl = false;
    if (in.lastKeyModifiers) {
        const int modifiers = in.lastKeyModifiers();
        shift = (modifiers & kTavnKeyShift) != 0;
        ctrl = (modifiers & kTavnKeyCtrl) != 0;
    } else {
        shift = IsHostKeyDown(hostkey::SHIFT);
        ctrl = IsHostKeyDown(hostkey::CTRL);
    }
    if (key == hostkey::ESC && (shift || ctrl)) RequestExit();

    int left = 0, middle = 0, right = 0, x = 0, y = 0;
    const int kind = in.nextMouseEvent ? in.nextMouseEvent(&left, &middle, &right, &x, &y) : TavnMouseNone;
    if (kind == TavnMouseLeftUp) {
        if (ignoreNextClick) {
            ignoreNextClick = false;
        } else {
            panel.Click(x, y);
        }
    } else if (kind == TavnMouseLeftDown) {
        ignoreNextClick = false;
    }

    HandleClick(panel.GetLastClicked());
    panel.TakeLastClicked();

    ProcessTypedCharacter(in.nextChar ? in.nextChar() : 0);
    ProcessKeyDown(key, shift, ctrl, false);
    ProcessHeldKeys();
}

void Application::HandleClick(ZizidODO::Widget* c) {
    if (c == nullptr) return;
    const bool ready = GetLinkState() == Ready;
    if (c == exitButton) {
        RequestExit();
    } else if (c == secretMessageButton) {
        SendSecretMessage();
    } else if (c == capsButton) {
        TapKey(fmkey::CAPS, false, false, false);
    } else if (c == kanaButton) {
        // Shift+click: a tap the lock belief ignores, for an FM77AV switched by hand.
        if (IsHostKeyDown(hostkey::SHIFT)) {
            RealignKanaLock();
        } else {
            TapKey(fmkey::KANA, false, false, false);
        }
    } else if (c == pauseBox) {
        SetPaused(pauseBox->GetCheck());
        titleLabel->SetText(IsPaused() ? "Ombrix (PAUSED)" : "Ombrix");
    } else if (c == autoTypeButton || c == autoTypeBasicButton) {
        if (!ready) return;
        const std::string name = services.selectFile ? services.selectFile() : std::string();
        StartAutoType(name, c == autoTypeButton ? 0 : kBasicLineWaitMs);
        ignoreNextClick = true;
    } else if (c == pasteButton) {
        if (!ready) return;
        std::vector<std::uint8_t> bytes =
            services.clipboardText ? services.clipboardText() : std::vector<std::uint8_t>{0};
        StartAutoTypeText(std::move(bytes), kBasicLineWaitMs);
        ignoreNextClick = true;
    } else if (c == autoStopBox) {
        SetAutoStop(autoStopBox->GetCheck());
    } else if (c == autoFireBox) {
        SetAutoFire(autoFireBox->GetCheck());
    } else if (!HandleModeAndPortClick(c) && !HandleArrowClick(c) && c == saveComLogButton) {
        SaveComLog();
    }
}

bool Application::HandleModeAndPortClick(ZizidODO::Widget* c) {
    if (c == translationBox) {
        SetInputMode(kModeTranslation);
    } else if (c == directBox) {
        SetInputMode(kModeDirect);
    } else if (c == rkanaBox) {
        SetInputMode(kModeRkana);
    } else {
        if (portButtons.empty() || portButtons.size() != ports.size()) return false;
        for (std::size_t i = 0; i < portButtons.size(); ++i) {
            if (c == portButtons[i]) {
                autoPortSearch = false;
                Connect(ports[i]);
                currentPort = ports[i];
                return true;
            }
        }
        return false;
    }
    return true;
}

bool Application::HandleArrowClick(ZizidODO::Widget* c) {
    if (c == zxcSpacesBox) {
        KeyMap().SetZxcSpaces(zxcSpacesBox->GetCheck());
    } else if (c == arrowCursorBox) {
        KeyMap().SetArrowsToCursor();
        SetArrowDiagonals(false);
    } else if (c == arrowNumpadBox) {
        KeyMap().SetArrowsToNumpad();
        SetArrowDiagonals(false);
    } else if (c == arrowDiagonalBox) {
        KeyMap().ClearArrows();
        SetArrowDiagonals(true);
    } else {
        return false;
    }
    return true;
}

void Application::SaveComLog() {
    std::vector<std::uint8_t> bytes;
    CopyTrafficLog(bytes);
    statusLabel->SetText(SaveComLogFile(services.comLogPath, bytes));
}

}  // namespace ombrix
