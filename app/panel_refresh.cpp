// Brings the panel in line with the controller and the link, touching a
// widget only when what it shows changed.
#include "app/application.h"
#include "app/status_display.h"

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

    if (mode == kModeDirect && zxcSpacesBox->hidden) {
        for (ZizidODO::Widget* widget : directOnlyWidgets) widget->Show();
    } else if (mode != kModeDirect && !zxcSpacesBox->hidden) {
        for (ZizidODO::Widget* widget : directOnlyWidgets) widget->Hide();
    }
}

}  // namespace ombrix
