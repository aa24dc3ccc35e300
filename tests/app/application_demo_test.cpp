// The demo transmitter in place of the ports: started from the panel once no
// transmitter answers, or by the fallback; the keys reach it, the dialogue
// passes its judge, and the exit closes the connection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "base/clock.h"
#include "irdevice/in_process_transmitter.h"
#include "tests/app/application_test_support.h"
#include "tests/support/captured_stdout.h"
#include "window/host_key.h"

namespace ombrix {
namespace {

class Demo : public ::testing::Test {
protected:
    void Start(bool fallback) {
        host.keyEventModifiers = true;
        AppServices services = host.Services();
        services.startDemo = [this] {
            ++demosStarted;
            demo = std::make_unique<irsim::InProcessTransmitter>();
            demo->onKey = [this](const std::string& line) { keys.push_back(line); };
            demo->onViolation = [this](const std::string& text) { violations += text + "\n"; };
            return OwnPort{1, [this] { return demo->OpenDevice(); }};
        };
        app = std::make_unique<Application>(services);
        if (fallback) app->FallBackToDemo();
        app->FindPortsAndConnect();
        app->BuildPanel();
    }
    void Turn() {
        app->ProcessUserInput();
        app->StepController();
        app->RefreshPanel();
        clock->AdvanceMilliseconds(1);
    }
    bool TurnUntil(LinkState state, int limit = 10000) {
        for (int i = 0; i < limit && app->GetLinkState() != state; ++i) Turn();
        return app->GetLinkState() == state;
    }
    ZizidODO::Widget* DemoButton() { return ApplicationTestAccess(*app).widget(PanelWidget::Demo); }
    void TearDown() override {
        app.reset();
        demo.reset();
    }

    ScopedManualClock clock;
    CapturedStdout console;
    FakeHost host;
    std::unique_ptr<Application> app;
    std::unique_ptr<irsim::InProcessTransmitter> demo;
    int demosStarted = 0;
    std::vector<std::string> keys;
    std::string violations;
};

TEST_F(Demo, ThePanelOffersTheDemoOnceNoTransmitterAnswersAndItWorks) {
    Start(false);
    Turn();
    ASSERT_EQ(app->GetLinkState(), DeviceIoError);
    ZizidODO::Widget* button = DemoButton();
    EXPECT_FALSE(button->hidden) << "IR-DEVICE NOT FOUND: the demo is offered";
    host.Click(button->x + button->w / 2, button->y + button->h / 2);
    Turn();
    Turn();
    EXPECT_EQ(demosStarted, 1);
    ASSERT_TRUE(TurnUntil(Ready));
    EXPECT_TRUE(DemoButton()->hidden) << "no offer while the demo runs";
    EXPECT_EQ(ApplicationTestAccess(*app).modelLabel()->label, "A277");

    host.keys.push_back(hostkey::A);
    host.chars.push_back('a');
    for (int i = 0; i < 200; ++i) Turn();
    EXPECT_EQ(keys, (std::vector<std::string>{"press A", "release A"}));

    host.keys.push_back(hostkey::ESC);
    host.modifiers.push_back(kTavnKeyShift);
    for (int i = 0; i < 5000 && !app->IsQuitRequested(); ++i) Turn();
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(app->GetLinkState(), Closed) << "the demo device confirmed the close";
    EXPECT_EQ(violations, "");
}

TEST_F(Demo, TheFallbackTakesTheDemoWhenTheSearchFindsNoTransmitter) {
    Start(true);
    ASSERT_TRUE(TurnUntil(Ready));
    EXPECT_EQ(demosStarted, 1);
    EXPECT_NE(console.Take().find("No transmitter answers; using the demo transmitter."), std::string::npos);
    console.Begin();
    EXPECT_EQ(violations, "");
}

TEST_F(Demo, NoOfferWithoutADemoOrWhileTheSearchGoesOn) {
    Start(false);
    Turn();
    ApplicationTestAccess(*app).autoPortSearch() = true;
    app->RefreshPanel();
    EXPECT_TRUE(DemoButton()->hidden) << "the search is not over";
    AppServices none = host.Services();
    app = std::make_unique<Application>(none);
    app->FindPortsAndConnect();
    app->BuildPanel();
    Turn();
    EXPECT_TRUE(DemoButton()->hidden) << "a program without a demo device offers none";
}

}  // namespace
}  // namespace ombrix
