// Brings the panel in line with the controller and the link, touching a
// widget only when what it shows changed.
#include "app/application.h"
#include "app/status_display.h"
#include "keyboard/fm77av_key.h"
#include "window/host_key.h"

namespace ombrix {

void Application::RefreshPanel() {
    const std::string romaji = GetPendingRomaji();
    if (romaji != lastShownRomaji) romajiLabel->SetText(romaji);
    lastShownRomaji = romaji;

    const std::int32_t state = GetLinkState();
    ShowLinkState(*statusLabel, state, lastShownState);
    if (state != lastShownState) {
        modelLabel->SetText(GetDeviceModel());
        versionLabel->SetText(GetDeviceVersion());
    }
    lastShownState = state;

    const std::int32_t condition = GetLinkCondition();
    const bool autoTyping = IsAutoTyping();
    ShowCondition(*conditionLabel, condition, lastShownCondition, autoTyping, lastShownAutoTyping);
    lastShownCondition = condition;
    lastShownAutoTyping = autoTyping;

    const std::int32_t mode = GetInputMode();
    if (mode != lastShownInputMode) {
        for (ZizidODO::CheckBox* box : inputModeBoxes) box->SetCheck(false);
        if (mode == kModeTranslation) translationBox->SetCheck(true);
        if (mode == kModeDirect) directBox->SetCheck(true);
        if (mode == kModeRkana) rkanaBox->SetCheck(true);
        lastShownInputMode = mode;
    }

    if (currentPort != lastShownPort) {
        if (!portButtons.empty() && portButtons.size() == ports.size()) {
            for (std::size_t i = 0; i < portButtons.size(); ++i)
                portButtons[i]->SetCheck(ports[i] == currentPort);
        }
        lastShownPort = currentPort;
    }

    ShowPlayOptions();

    if (mode == kModeDirect && zxcSpacesBox->hidden) {
        for (ZizidODO::Widget* widget : directOnlyWidgets) widget->Show();
    } else if (mode != kModeDirect && !zxcSpacesBox->hidden) {
        for (ZizidODO::Widget* widget : directOnlyWidgets) widget->Hide();
    }
}

// A reconnect resets the play options in the controller; the boxes and the
// title follow whatever the controller does, so they never claim otherwise.
void Application::ShowPlayOptions() {
    pauseBox->SetCheck(IsPaused());
    const char* title = IsPaused() ? "Ombrix (PAUSED)" : "Ombrix";
    if (titleLabel->label != title) titleLabel->SetText(title);
    autoStopBox->SetCheck(IsAutoStop());
    autoFireBox->SetCheck(IsAutoFire());

    const Fm77avKey up = KeyMap().TargetFor(hostkey::UP);
    ZizidODO::CheckBox* arrows = HasArrowDiagonals()  ? arrowDiagonalBox
                                 : up == fmkey::NUM_8 ? arrowNumpadBox
                                 : up == fmkey::UP    ? arrowCursorBox
                                                      : nullptr;
    if (arrows == nullptr) return;
    for (ZizidODO::CheckBox* box : {arrowCursorBox, arrowNumpadBox, arrowDiagonalBox})
        box->SetCheck(box == arrows);
}

}  // namespace ombrix
