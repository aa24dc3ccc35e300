// The demo transmitter in place of the ports: started from the panel once no
// transmitter answers, or by the fallback; the keys reach it, the dialogue
// passes its judge, and the exit closes the connection.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/typing_resume.h"
#include "base/clock.h"
#include "base/user_message.h"
#include "irdevice/in_process_transmitter.h"
#include "tests/app/application_test_support.h"
#include "tests/support/captured_stdout.h"
#include "window/host_key.h"

namespace ombrix {
namespace {

// Runs an Application on a fake host and a manual clock, with the demo transmitter recording its
// key lines in keys and its judge's complaints in violations. The clock and host are declared
// before app, so they outlive it.
class Demo : public ::testing::Test {
protected:
    // The fallback is chosen before the port search starts, and the panel is built last, so the
    // tests can find its widgets afterwards.
    void Start(bool fallback) {
        host.keyEventModifiers = true;
        AppServices services = host.Services();
        // Runs only when the application asks for the demo. The transmitter is kept in the fixture
        // because the returned opener uses it later, when the port is opened.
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
    // One pass of the main loop in simulated time: input, controller, panel, then 1 ms. Loop
    // limits in the tests are therefore milliseconds, so 200 turns let 200 ms pass without real
    // waiting.
    void Turn() {
        app->ProcessUserInput();
        app->StepController();
        app->RefreshPanel();
        clock->AdvanceMilliseconds(1);
    }
    bool TurnUntil(LinkState state, int limit = 10000) {
        for (int i = 0; i < limit && app->Controller().GetLinkState() != state; ++i) Turn();
        // Asking again tells a state that was reached from a loop that ran out of turns.
        return app->Controller().GetLinkState() == state;
    }
    ZizidODO::Widget* DemoButton() { return ApplicationTestAccess(*app).widget(PanelWidget::Demo); }
    void TearDown() override {
        // The application goes first, because the device it talks to was opened from demo.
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
    ASSERT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    ZizidODO::Widget* button = DemoButton();
    EXPECT_FALSE(button->hidden) << "IR-DEVICE NOT FOUND: the demo is offered";
    host.Click(button->x + button->w / 2, button->y + button->h / 2);
    Turn();
    Turn();
    EXPECT_EQ(demosStarted, 1);
    ASSERT_TRUE(TurnUntil(Ready));
    EXPECT_TRUE(DemoButton()->hidden) << "no offer while the demo runs";
    EXPECT_EQ(ApplicationTestAccess(*app).modelLabel()->label, "A277");

    // The host reports one keystroke both as a key and as a character; the demo must see a single
    // press and release.
    host.keys.push_back(hostkey::A);
    host.chars.push_back('a');
    for (int i = 0; i < 200; ++i) Turn();
    EXPECT_EQ(keys, (std::vector<std::string>{"press A", "release A"}));

    // Shift with ESC asks to quit. The loop stops as soon as the quit is requested, and by then
    // the link must already be Closed.
    host.keys.push_back(hostkey::ESC);
    host.modifiers.push_back(kTavnKeyShift);
    for (int i = 0; i < 5000 && !app->IsQuitRequested(); ++i) Turn();
    EXPECT_TRUE(app->IsQuitRequested());
    EXPECT_EQ(app->Controller().GetLinkState(), Closed) << "the demo device confirmed the close";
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
    // The search flag is set by hand and only the panel is refreshed, so no controller step can
    // change the state in between.
    ApplicationTestAccess(*app).autoPortSearch() = true;
    app->RefreshPanel();
    EXPECT_TRUE(DemoButton()->hidden) << "the search is not over";
    AppServices none = host.Services();
    // The new Application is built before the assignment destroys the old one. Its services come
    // straight from the host, without the startDemo that Start adds.
    app = std::make_unique<Application>(none);
    app->FindPortsAndConnect();
    app->BuildPanel();
    Turn();
    EXPECT_TRUE(DemoButton()->hidden) << "a program without a demo device offers none";
}

// The stopped line is kept as each line is done (not for every key), the
// next start offers it, and a file typed to its end is forgotten.
TEST_F(Demo, TheFirstLineNotWhollyTypedIsKeptUntilTheFileEnds) {
    std::vector<std::optional<ResumePoint>> saved;
    host.saveSettings = [&saved](const Settings& s) {
        // Settings are saved for other reasons too, so after the first save a point is recorded
        // only when it differs from the last one.
        if (saved.empty() || saved.back() != s.resume) saved.push_back(s.resume);
    };
    Start(false);
    host.Click(DemoButton()->x + 1, DemoButton()->y + 1);
    Turn();
    Turn();
    ASSERT_TRUE(TurnUntil(Ready));
    const std::string file = ::testing::TempDir() + "/resume_listing.bas";
    // Binary mode keeps the CR LF pairs as written on every platform.
    std::ofstream(file, std::ios::binary) << "10 A\r\n20 B\r\n30 C\r\n";
    ASSERT_EQ(app->TypeFile(file, TypingPace{}), AutoTypeStart::Started);
    for (int i = 0; i < 20000 && app->Controller().IsAutoTyping(); ++i) Turn();
    // Further turns after the typing ends let keys still under way reach the demo.
    for (int i = 0; i < 200; ++i) Turn();
    ASSERT_FALSE(saved.empty());
    std::vector<std::uint64_t> lines;
    // A forgotten point is recorded as 0, which no line number here uses.
    for (const auto& point : saved) lines.push_back(point ? point->line : 0);
    EXPECT_EQ(lines, (std::vector<std::uint64_t>{1, 2, 3, 0})) << "once per line, and forgotten at the end";
    // A line gives 12 entries: two digits and a space make 6, the shifted letter 4, and the line
    // end 2, its CR LF being a single key. Three lines make 36.
    EXPECT_EQ(keys.size(), 36u) << "every key of the three lines (a shifted letter is four)";

    // Stopped in line 2: kept, and the next Application offers it.
    saved.clear();
    ASSERT_EQ(app->TypeFile(file, TypingPace{}), AutoTypeStart::Started);
    for (int i = 0; i < 20000 && app->Controller().AutoTyping().FirstOpenLine() < 2; ++i) Turn();
    ApplicationTestAccess(*app).controller().StopAutoType();
    for (int i = 0; i < 200; ++i) Turn();
    ASSERT_TRUE(app->CurrentSettings().resume.has_value());
    EXPECT_EQ(app->CurrentSettings().resume->line, 2u);
    // A copy, because the application it comes from is destroyed next.
    const Settings kept = app->CurrentSettings();
    app.reset();
    demo.reset();
    Start(false);
    // The point is restored before the demo is started, as after a program start; the offer is
    // checked once the link is Ready.
    app->RestoreSettings(kept);
    host.Click(DemoButton()->x + 1, DemoButton()->y + 1);
    Turn();
    Turn();
    ASSERT_TRUE(TurnUntil(Ready));
    Turn();
    EXPECT_EQ(LatestUserMessage().text, "resume_listing.bas stopped at line 2: RESUME types from there");
    EXPECT_TRUE(app->IsResumeOffered());
    EXPECT_FALSE(ApplicationTestAccess(*app).widget(PanelWidget::Resume)->hidden);
    // keys lives in the fixture and still holds the entries of both earlier runs; clearing it
    // makes the count below cover the resumed typing alone.
    keys.clear();
    const ZizidODO::Widget* resume = ApplicationTestAccess(*app).widget(PanelWidget::Resume);
    host.Click(resume->x + resume->w / 2, resume->y + resume->h / 2);
    Turn();
    Turn();
    EXPECT_FALSE(app->IsResumeOffered());
    for (int i = 0; i < 20000 && app->Controller().IsAutoTyping(); ++i) Turn();
    for (int i = 0; i < 200; ++i) Turn();
    // Two lines of 12 entries each.
    ASSERT_EQ(keys.size(), 24u) << "lines 2 and 3 only";
    EXPECT_EQ(keys.front(), "press NUM_2") << "from the start of line 2";
    EXPECT_FALSE(app->CurrentSettings().resume.has_value());
    std::filesystem::remove(file);
}

// RESUME asked through Do: refused with the reason while it cannot type, and
// nothing reaches the FM77AV; once Ready it types from the kept line.
TEST_F(Demo, ResumeIsARequestRefusedWithItsReason) {
    const std::string file = ::testing::TempDir() + "/resume_request.bas";
    std::ofstream(file, std::ios::binary) << "10 A\r\n20 B\r\n30 C\r\n";
    Settings kept;
    kept.resume = ResumePointOf(file, 3);
    ASSERT_TRUE(kept.resume.has_value());
    Start(false);
    app->RestoreSettings(kept);
    const Request resume = Request::Of(RequestKind::Resume);
    // No device is connected yet, so the request is refused although a valid point is kept.
    EXPECT_EQ(app->Do(resume).reason, MessageId::RefusedNotReady);
    host.Click(DemoButton()->x + 1, DemoButton()->y + 1);
    Turn();
    Turn();
    ASSERT_TRUE(TurnUntil(Ready));
    Turn();
    keys.clear();

    const RequestOutcome typed = app->Do(resume);
    EXPECT_TRUE(typed.done);
    for (int i = 0; i < 20000 && app->Controller().IsAutoTyping(); ++i) Turn();
    for (int i = 0; i < 200; ++i) Turn();
    ASSERT_EQ(keys.size(), 12u) << "line 3 only";
    EXPECT_EQ(keys.front(), "press NUM_3");
    // The same request now meets a Ready link but no point, which gives a different reason.
    EXPECT_EQ(app->Do(resume).reason, MessageId::RefusedNothingToResume) << "typed to its end, forgotten";

    Settings gone;
    // The point is made while the file still exists and the file is removed afterwards, so it is
    // the request that meets the missing file.
    gone.resume = ResumePointOf(file, 2);
    std::filesystem::remove(file);
    app->RestoreSettings(gone);
    keys.clear();
    const RequestOutcome refused = app->Do(resume);
    EXPECT_FALSE(refused.done);
    EXPECT_EQ(refused.reason, MessageId::ResumeFileGone);
    // Gives a key sent in spite of the refusal time to show up before keys is checked.
    for (int i = 0; i < 200; ++i) Turn();
    EXPECT_TRUE(keys.empty());
    // The reason returned to the caller is also shown to the user as a message.
    EXPECT_EQ(LatestUserMessage().id, MessageId::ResumeFileGone);
}

}  // namespace
}  // namespace ombrix
