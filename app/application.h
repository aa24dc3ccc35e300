#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/app_services.h"
#include "base/clock.h"
#include "gui/container.h"
#include "gui/widget.h"
#include "keyboard/keyboard_controller.h"

namespace ombrix {

// The keyboard controller with its control panel: the one object of the
// program, driven a turn at a time by the main loop.
class Application : public KeyboardController {
public:
    // How long an exit waits for the device to confirm the close.
    static constexpr std::int64_t kExitWaitMs = 3000;

    explicit Application(AppServices services);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Command-line choices, before FindPortsAndConnect: one port only, with no
    // search and no port listing; a file typed when the link first is Ready.
    void UseOnlyPort(std::int32_t port) { onlyPort = port; }
    void TypeWhenReady(std::string fileName, std::uint64_t lineWaitMs);

    // Start-up, after construction: the ports and the first connection, then
    // the widgets.
    void FindPortsAndConnect();
    void BuildPanel();

    // The close box: an exit request. Always false, so the window stays until
    // the loop ends.
    bool OnCloseWindow();
    // TavnCloseHandler form of OnCloseWindow; the context is the Application.
    static bool CloseWindowHandler(void* context);

    // One turn, in this order.
    void ProcessUserInput();
    void StepController();
    void RefreshPanel();

    bool IsQuitRequested() const { return quitRequested; }
    ZizidODO::Container& Panel() { return panel; }

private:
    friend struct ApplicationTestAccess;

    void RequestExit();
    void HandleClick(ZizidODO::Widget* clicked);
    bool HandleModeAndPortClick(ZizidODO::Widget* clicked);
    bool HandleArrowClick(ZizidODO::Widget* clicked);
    void SaveComLog();
    void ShowPlayOptions();
    bool IsHostKeyDown(int hostKey) const;

    ZizidODO::Container panel;
    std::vector<std::int32_t> ports;
    std::int32_t currentPort = -1;
    bool autoPortSearch = true;
    std::int32_t lastShownPort = -1;
    std::int32_t lastShownInputMode = 0;
    std::int32_t lastShownState = 2147483647;
    std::int32_t lastShownCondition = 2147483647;
    bool lastShownAutoTyping = false;
    std::string lastShownRomaji;

    ZizidODO::Text* titleLabel = nullptr;
    ZizidODO::Text* statusLabel = nullptr;
    ZizidODO::Text* conditionLabel = nullptr;
    std::vector<ZizidODO::CheckBox*> portButtons;
    ZizidODO::CheckBox* translationBox = nullptr;
    ZizidODO::CheckBox* directBox = nullptr;
    ZizidODO::CheckBox* rkanaBox = nullptr;
    std::vector<ZizidODO::CheckBox*> inputModeBoxes;
    ZizidODO::PushButton* autoTypeButton = nullptr;
    ZizidODO::PushButton* autoTypeBasicButton = nullptr;
    ZizidODO::PushButton* pasteButton = nullptr;
    ZizidODO::PushButton* exitButton = nullptr;
    ZizidODO::PushButton* secretMessageButton = nullptr;
    ZizidODO::PushButton* capsButton = nullptr;
    ZizidODO::PushButton* kanaButton = nullptr;
    ZizidODO::CheckBox* autoStopBox = nullptr;
    ZizidODO::CheckBox* autoFireBox = nullptr;
    ZizidODO::Text* romajiLabel = nullptr;
    ZizidODO::CheckBox* pauseBox = nullptr;
    ZizidODO::Text* modelLabel = nullptr;
    ZizidODO::Text* versionLabel = nullptr;
    ZizidODO::Text* zxcLabel = nullptr;
    ZizidODO::CheckBox* zxcSpacesBox = nullptr;
    ZizidODO::Text* arrowLabel = nullptr;
    ZizidODO::CheckBox* arrowCursorBox = nullptr;
    ZizidODO::CheckBox* arrowNumpadBox = nullptr;
    ZizidODO::CheckBox* arrowDiagonalBox = nullptr;
    std::vector<ZizidODO::Widget*> directOnlyWidgets;
    ZizidODO::PushButton* saveComLogButton = nullptr;

    bool quitRequested = false;
    bool ignoreNextClick = false;

    AppServices services;
    std::optional<std::int32_t> onlyPort;
    std::optional<std::string> typeWhenReadyFile;
    std::uint64_t typeWhenReadyLineWaitMs = 0;
    // Set by the exit request that started the closing exchange.
    bool exitWaitRunning = false;
    ClockTicks exitWaitStart = 0;
};

}  // namespace ombrix
