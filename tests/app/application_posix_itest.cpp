// The Application against virtual transmitters on ptys, on a manual clock:
// each turn is the loop's input, controller and refresh steps, the devices'
// answers, then one millisecond.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>

#include "app/application.h"
#include "application_test_support.h"
#include "base/clock.h"
#include "base/user_message.h"
#include "irdevice/in_process_transmitter.h"
#include "irlink/serial_port.h"
#include "keyboard/text_typing.h"
#include "keyboard/translation.h"
#include "tests/support/captured_stdout.h"
#include "tests/support/temp_ports_folder_posix.h"
#include "tools/irsim/virtual_transmitter.h"
#include "window/host_key.h"

namespace ombrix {
namespace {

namespace fs = std::filesystem;
using irsim::SimOptions;
using irsim::Stage;
using irsim::VirtualTransmitter;
using Events = std::vector<KeyEvent>;

KeyEvent Down(Fm77avKey key) {
    return KeyEvent{1, key};
}
KeyEvent Up(Fm77avKey key) {
    return KeyEvent{0, key};
}

// The strokes the character table gives for a text; "\r" is RETURN.
Events StrokesFor(const std::string& text) {
    Events events;
    for (unsigned char c : text) {
        if (c == '\r') {
            events.insert(events.end(), {Down(fmkey::RETURN), Up(fmkey::RETURN)});
            continue;
        }
        const KeyStroke s = CharToKey(c);
        if (s.key == fmkey::NONE) continue;
        if (s.shift) events.push_back(Down(fmkey::LEFT_SHIFT));
        if (s.ctrl) events.push_back(Down(fmkey::CTRL));
        if (s.graph) events.push_back(Down(fmkey::GRAPH));
        events.push_back(Down(s.key));
        events.push_back(Up(s.key));
        if (s.shift) events.push_back(Up(fmkey::LEFT_SHIFT));
        if (s.ctrl) events.push_back(Up(fmkey::CTRL));
        if (s.graph) events.push_back(Up(fmkey::GRAPH));
    }
    return events;
}

// What a receiver's log typed: each press of a key other than a modifier,
// with whether SHIFT was held then. Repeated releases do not count.
std::vector<std::pair<Fm77avKey, bool>> TypedKeys(const Events& events) {
    std::vector<std::pair<Fm77avKey, bool>> typed;
    bool shift = false;
    for (const KeyEvent& e : events) {
        if (e.key == fmkey::LEFT_SHIFT) {
            shift = e.pressed != 0;
        } else if (e.pressed != 0 && e.key != fmkey::CTRL && e.key != fmkey::GRAPH) {
            typed.emplace_back(e.key, shift);
        }
    }
    return typed;
}

// Keys whose last event in the log is a press.
std::vector<Fm77avKey> LeftHeld(const Events& events) {
    std::map<Fm77avKey, bool> down;
    for (const KeyEvent& e : events) down[e.key] = e.pressed != 0;
    std::vector<Fm77avKey> held;
    for (const auto& [key, isDown] : down) {
        if (isDown) held.push_back(key);
    }
    return held;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class WithDevices : public ::testing::Test {
protected:
    // One simulator per port; the ports folder names them.
    void AddDevice(std::int32_t port, SimOptions options = {}) {
        auto sim = std::make_unique<VirtualTransmitter>(options);
        std::string error;
        ASSERT_TRUE(sim->Open(&error)) << error;
        ASSERT_TRUE(sim->CreatePortEntry(port, &error)) << error;
        sims[port] = std::move(sim);
    }

    // Every simulator judged the dialogue it saw.
    void TearDown() override {
        app.reset();
        for (auto& [port, sim] : sims) {
            EXPECT_EQ(sim->ViolationLines(), "") << "violations seen by ombrix-irsim on COM" << port;
        }
    }

    void Start(const std::function<void(Application&)>& options = nullptr) {
        AppServices services = host.Services();
        services.enumeratePorts = SerialPort::EnumeratePorts;
        services.findPortsQuietly = [this](const std::vector<std::int32_t>& known,
                                           std::vector<std::string>* identities, std::int32_t only) {
            return SerialPort::LookForPorts(known, nullptr, identitiesTell ? identities : nullptr, only);
        };
        services.comLogPath = config.Root() + "/comlog.bin";
        services.startDemo = startDemo;
        ClearUserMessage();  // a program starts without one
        app = std::make_unique<Application>(services);
        if (options) options(*app);
        CapturedStdout captured;
        app->FindPortsAndConnect();
        app->BuildPanel();
        console += captured.Take();
    }

    void Turn() {
        const std::int64_t written = Access().link().TotalBytesWritten();
        const std::int64_t received = ReceivedByAll();
        CapturedStdout captured;
        app->ProcessUserInput();
        app->StepController();
        app->RefreshPanel();
        console += captured.Take();
        // What the turn wrote reaches a simulator before the clock moves on.
        const std::int64_t target = received + Access().link().TotalBytesWritten() - written;
        for (int i = 0; i < 5000 && ReceivedByAll() < target; ++i) {
            for (auto& [port, sim] : sims) sim->Poll(200);
        }
        for (int i = 0; i < 20; ++i) {
            bool moved = false;
            for (auto& [port, sim] : sims) moved = sim->Poll(100) || moved;
            if (!moved) break;
        }
        clock->AdvanceMilliseconds(1);
        if (portsSeen.empty() || portsSeen.back() != Access().currentPort())
            portsSeen.push_back(Access().currentPort());
    }

    std::int64_t ReceivedByAll() const {
        std::int64_t n = 0;
        for (const auto& [port, sim] : sims) n += sim->BytesReceived();
        return n;
    }

    bool TurnUntil(const std::function<bool()>& done, int limitMs) {
        for (int i = 0; i < limitMs; ++i) {
            if (done()) return true;
            Turn();
        }
        return done();
    }
    void Turns(int n) {
        for (int i = 0; i < n; ++i) Turn();
    }
    bool UntilReady() {
        return TurnUntil([&] { return app->Controller().GetLinkState() == Ready; }, 20000);
    }
    ApplicationTestAccess Access() { return ApplicationTestAccess(*app); }
    void ClickOn(const ZizidODO::Widget* w) {
        host.Click(w->x + 2, w->y + 2);
        Turns(2);
    }
    ZizidODO::Widget* Find(const std::string& label) {
        for (auto& w : app->Panel().widgets) {
            if (w->label == label) return w.get();
        }
        ADD_FAILURE() << "no widget " << label;
        return nullptr;
    }
    Events Received(std::int32_t port) const {
        Events events;
        for (const irsim::SimEvent& e : sims.at(port)->Events()) events.push_back(e.event);
        return events;
    }

    ScopedManualClock clock;
    TempPortsFolder config;  // its ports folder lists only the simulators
    FakeHost host;
    std::map<std::int32_t, std::unique_ptr<VirtualTransmitter>> sims;
    std::unique_ptr<Application> app;
    std::vector<std::int32_t> portsSeen;
    std::string console;
    // Whether the look is told what each port is (false: as where nothing tells).
    bool identitiesTell = true;
    std::function<OwnPort()> startDemo;
};

SimOptions Silent() {
    SimOptions options;
    options.silentFrom = Stage::Handshake;
    return options;
}

// A table's cases, each with a fresh fixture; `name` names the case in the
// test's name and in gtest's output.
template <class Case>
concept NamedCase = std::is_convertible_v<decltype(Case::name), const char*>;

template <NamedCase Case>
class WithDevicesEach : public WithDevices, public ::testing::WithParamInterface<Case> {};

template <NamedCase Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    return info.param.name;
}
template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

// Either kind of transmitter.
struct DeviceKind {
    const char* name;
    bool sampler;
};
const auto kEitherDevice = ::testing::Values(DeviceKind{"PackedCode", false}, DeviceKind{"Sampler", true});

TEST_F(WithDevices, OnePortReachesReadyWithoutAPortRow) {
    AddDevice(31);
    Start();
    EXPECT_EQ(Access().currentPort(), 31);
    EXPECT_TRUE(Access().portButtons().empty());
    EXPECT_EQ(Find("TRANSLATION")->y, 138);
    ASSERT_TRUE(UntilReady()) << console;
    Turn();
    EXPECT_EQ(Access().statusLabel()->label, "Ready");
    EXPECT_EQ(Access().statusLabel()->g, 128);
    EXPECT_EQ(Access().conditionLabel()->label, "");
    EXPECT_EQ(Access().modelLabel()->label, "A277");
    EXPECT_EQ(Access().versionLabel()->label, "S77");
    EXPECT_FALSE(Access().autoPortSearch());
}

TEST_F(WithDevices, WalksDownFromSevenToThreeWhenSevenAndFiveStaySilent) {
    AddDevice(3);
    AddDevice(5, Silent());
    AddDevice(7, Silent());
    Start();
    ASSERT_EQ(Access().ports(), (std::vector<std::int32_t>{3, 5, 7}));
    EXPECT_EQ(Find("TRANSLATION")->y, 172);
    ASSERT_TRUE(UntilReady()) << console;
    EXPECT_EQ(portsSeen, (std::vector<std::int32_t>{7, 5, 3}));
    EXPECT_FALSE(Access().autoPortSearch());
    // The port buttons followed on the turn of each move.
    const auto& buttons = Access().portButtons();
    EXPECT_TRUE(buttons[0]->checked);
    EXPECT_FALSE(buttons[1]->checked);
    EXPECT_FALSE(buttons[2]->checked);
    EXPECT_TRUE(sims[7]->HasStep("wake-up"));
    EXPECT_TRUE(sims[5]->HasStep("wake-up"));
}

TEST_F(WithDevices, WalkDownStopsAtTheLowestPort) {
    AddDevice(3, Silent());
    AddDevice(5, Silent());
    Start();
    ASSERT_TRUE(TurnUntil([&] { return !Access().autoPortSearch(); }, 20000));
    Turns(3000);
    EXPECT_EQ(portsSeen, (std::vector<std::int32_t>{5, 3}));
    EXPECT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    EXPECT_EQ(Access().statusLabel()->label, "Device I/O Error");
    EXPECT_EQ(Access().conditionLabel()->label, "CONDITION:INITIALIZATION TIME OUT");
    EXPECT_FALSE(app->IsQuitRequested());
}

// The remembered port is tried first; when it fails, the usual search from
// the top, passing over it.
TEST_F(WithDevices, TheRememberedPortIsTriedFirstThenTheUsualSearch) {
    for (const bool rememberedWorks : {true, false}) {
        sims.clear();
        portsSeen.clear();
        AddDevice(3);
        AddDevice(5, rememberedWorks ? SimOptions{} : Silent());
        AddDevice(7, Silent());
        Settings kept;
        kept.port = 5;
        std::vector<Settings> saved;
        host.saveSettings = [&](const Settings& s) { saved.push_back(s); };
        Start([&](Application& a) { a.RestoreSettings(kept); });
        ASSERT_TRUE(UntilReady()) << console;
        const std::vector<std::int32_t> order =
            rememberedWorks ? std::vector<std::int32_t>{5} : std::vector<std::int32_t>{5, 7, 3};
        EXPECT_EQ(portsSeen, order);
        // The port that reached Ready is kept for the next run (written only when it changed).
        EXPECT_EQ(app->CurrentSettings().port, rememberedWorks ? 5 : 3);
        EXPECT_EQ(saved.size(), rememberedWorks ? 0u : 1u);
        app.reset();
    }
}

// The mode and options come back at the start, survive the connection's
// reset, and every change by the user is kept.
TEST_F(WithDevices, RestoredOptionsAndChangesKept) {
    AddDevice(31);
    Settings kept;
    kept.inputMode = kModeDirect;
    kept.autoFire = true;
    kept.zxcSpaces = true;
    kept.arrows = ArrowMapping::Numpad;
    std::vector<Settings> saved;
    host.saveSettings = [&](const Settings& s) { saved.push_back(s); };
    Start([&](Application& a) { a.RestoreSettings(kept); });
    ASSERT_TRUE(UntilReady()) << console;
    Turn();
    EXPECT_EQ(app->Controller().GetInputMode(), kModeDirect);
    EXPECT_TRUE(app->Controller().IsAutoFire());
    EXPECT_FALSE(app->Controller().IsAutoStop());
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::Z), fmkey::LEFT_SPACE);
    EXPECT_EQ(app->Controller().KeyMap().TargetFor(hostkey::UP), fmkey::NUM_8);
    EXPECT_TRUE(Access().box(PanelWidget::Direct)->checked);
    EXPECT_TRUE(Access().box(PanelWidget::ArrowNumpad)->checked);
    ClickOn(Find("AUTO-STOP"));
    ClickOn(Find("TRANSLATION"));
    ASSERT_FALSE(saved.empty());
    Settings want = kept;
    want.port = 31;
    want.autoStop = true;
    want.inputMode = kModeTranslation;
    EXPECT_EQ(saved.back(), want);
    // Clicking what changes nothing keeps nothing new.
    const std::size_t writes = saved.size();
    ClickOn(Find("TRANSLATION"));
    EXPECT_EQ(saved.size(), writes);
}

// The only port stays silent: the kept mode and options show from the first
// turn, through the handshake's time-out, and survive the DEMO click (or the
// fallback) to Ready; the demo's port is not kept.
TEST_F(WithDevices, KeptOptionsShowFromTheStartAndSurviveTheDemo) {
    for (const bool fallback : {false, true}) {
        sims.clear();
        AddDevice(31, Silent());
        std::unique_ptr<irsim::InProcessTransmitter> demo;
        startDemo = [&] {
            sims.clear();  // the turns wait for no simulator from here on
            demo = std::make_unique<irsim::InProcessTransmitter>();
            return OwnPort{1, [&demo] { return demo->OpenDevice(); }};
        };
        Settings kept;
        kept.port = 31;
        kept.inputMode = kModeDirect;
        kept.autoStop = true;
        std::vector<Settings> saved;
        host.saveSettings = [&](const Settings& s) { saved.push_back(s); };
        Start([&](Application& a) {
            a.RestoreSettings(kept);
            if (fallback) a.FallBackToDemo();
        });
        Turn();
        EXPECT_TRUE(Access().box(PanelWidget::Direct)->checked) << "from the start";
        EXPECT_TRUE(Access().autoStopBox()->checked) << "from the start";
        if (!fallback) {
            ASSERT_TRUE(TurnUntil([&] { return !Find("DEMO")->hidden; }, 5000)) << console;
            EXPECT_TRUE(Access().box(PanelWidget::Direct)->checked) << "after the time-out";
            ClickOn(Find("DEMO"));
        }
        ASSERT_TRUE(UntilReady()) << console;
        Turn();
        EXPECT_EQ(app->Controller().GetInputMode(), kModeDirect);
        EXPECT_TRUE(app->Controller().IsAutoStop());
        EXPECT_TRUE(Access().autoStopBox()->checked);
        EXPECT_EQ(app->CurrentSettings(), kept) << "the demo's COM1 is not the settings' port";
        for (const Settings& s : saved) EXPECT_EQ(s, kept);
        app.reset();
        demo.reset();
    }
}

// A port that opens and then stays silent: the message line names the port,
// its device and the step that failed, until a link is Ready.
TEST_F(WithDevices, ASilentPortIsNamedWithTheStepThatFailed) {
    const struct {
        Stage silentFrom;
        const char* step;
    } rows[] = {{Stage::Handshake, "opened but did not answer the handshake"},
                {Stage::Model, "opened but did not tell its model and version"}};
    for (const auto& row : rows) {
        sims.clear();
        SimOptions options;
        options.silentFrom = row.silentFrom;
        AddDevice(31, options);
        Start();
        ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 10000))
            << console;
        Turn();
        const std::string line = Access().messageLine();
        EXPECT_EQ(line.rfind("COM31 (", 0), 0u) << line;
        EXPECT_NE(line.find(row.step), std::string::npos) << line;
        const std::string whole = LatestUserMessage().text;
        EXPECT_NE(whole.find("/com31 -> /dev/"), std::string::npos)
            << "the device behind the port: " << whole;
        app.reset();
    }
}

// The chooser starts where the last text typed came from, this run or the last.
TEST_F(WithDevices, TheChooserStartsInTheFolderOfTheLastTextTyped) {
    AddDevice(31);
    const std::filesystem::path folder = std::filesystem::path(config.Root()) / "listings";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a.bas") << "1";
    Settings kept;
    kept.lastFolder = "/remembered";
    std::vector<Settings> saved;
    host.saveSettings = [&](const Settings& s) { saved.push_back(s); };
    Start([&](Application& a) { a.RestoreSettings(kept); });
    ASSERT_TRUE(UntilReady()) << console;
    host.chosenFile = (folder / "a.bas").string();
    ClickOn(Find("AUTO-TYPE"));
    ASSERT_TRUE(TurnUntil([&] { return !app->Controller().IsAutoTyping(); }, 5000));
    host.chosenFile.clear();  // cancelled
    ClickOn(Find("AUTO-TYPE(BASIC)"));
    EXPECT_EQ(host.dialogStartFolders, (std::vector<std::string>{"/remembered", folder.string()}));
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.back().lastFolder, folder.string());
}

TEST_F(WithDevices, PickingAPortEndsTheSearch) {
    AddDevice(3);
    AddDevice(5, Silent());
    AddDevice(7, Silent());
    Start();
    Turns(5);
    ClickOn(Access().portButtons()[1]);  // "5", while 7 is still being tried
    EXPECT_FALSE(Access().autoPortSearch());
    EXPECT_EQ(Access().currentPort(), 5);
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 20000));
    Turns(3000);
    EXPECT_EQ(Access().currentPort(), 5);  // no move to 3
    EXPECT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    EXPECT_TRUE(Access().portButtons()[1]->checked);
}

// The only transmitter goes away while Ready and comes back on a new pty
// behind the same entry, later than the next look at the ports or before
// it: the program shows the fault, connects again and types into it.
struct ReturnCase {
    const char* name;
    std::int64_t returnMs;
};
using Unplugged = WithDevicesEach<ReturnCase>;

TEST_P(Unplugged, TransmitterIsConnectedAgainWhenItReturns) {
    SimOptions options;
    options.returnAfterMs = GetParam().returnMs;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady()) << console;
    sims[31]->Hangup();
    const ClockTicks gone = ClockNow();
    ASSERT_TRUE(TurnUntil([&] { return Access().statusLabel()->label == "Device I/O Error"; }, 2000));
    EXPECT_LE(ElapsedMilliseconds(gone, ClockNow()), 5);
    EXPECT_EQ(Access().conditionLabel()->label, "CONDITION:PACKET_SEND_FAILURE");
    ASSERT_TRUE(TurnUntil([&] { return sims[31]->IsPresent(); }, 5000));
    const ClockTicks back = ClockNow();
    ASSERT_TRUE(UntilReady()) << console;
    EXPECT_LE(ElapsedMilliseconds(back, ClockNow()), 5000);
    host.chars.push_back('a');
    ASSERT_TRUE(TurnUntil([&] { return Received(31).size() >= 2; }, 2000));
    EXPECT_EQ(Received(31), (Events{Down(fmkey::A), Up(fmkey::A)}));
    EXPECT_NE(console.find("COM31 appeared; connecting."), std::string::npos);
}
INSTANTIATE_TEST_SUITE_P(WithDevices, Unplugged,
                         ::testing::Values(ReturnCase{"After2500Ms", 2500}, ReturnCase{"After300Ms", 300}),
                         CaseName<ReturnCase>);

// No port at start-up; a transmitter plugged in later is found and used.
// A port that was there and failed its dialogue (a foreign device) gets no
// bytes again while the program looks for others.
TEST_F(WithDevices, PortsThatAppearAreConnectedFailedOnesLeftAlone) {
    AddDevice(2, Silent());
    Start();
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 5000));
    Turns(3000);
    const std::int64_t bytes = sims[2]->BytesReceived();
    Turns(3000);
    EXPECT_EQ(sims[2]->BytesReceived(), bytes) << "no wake-up bytes again for the failed port";
    EXPECT_EQ(Access().currentPort(), 2);

    AddDevice(9);
    ASSERT_TRUE(UntilReady()) << console;
    EXPECT_EQ(Access().currentPort(), 9);
    EXPECT_EQ(Access().ports(), (std::vector<std::int32_t>{2, 9}));
    ASSERT_EQ(Access().portButtons().size(), 2u) << "the PORT row follows the ports";
    EXPECT_TRUE(Access().portButtons()[1]->checked);
    EXPECT_EQ(Find("TRANSLATION")->y, 172);
}

// While a link works, a new port only joins the PORT row. Once no link
// works, a port that appeared meanwhile is tried, once; a replugged device
// that stays silent on the transmitter's port is tried again only at the
// retry's pace (the other port, never answered, not at all), and a good one
// replugged after it is used.
TEST_F(WithDevices, PortsThatAppearedOrCameBackAreTriedOnceNoLinkWorks) {
    AddDevice(31);
    Start();
    ASSERT_TRUE(UntilReady());
    EXPECT_TRUE(Access().portButtons().empty());
    AddDevice(4, Silent());
    Turns(1100);
    EXPECT_EQ(Access().ports(), (std::vector<std::int32_t>{4, 31}));
    ASSERT_EQ(Access().portButtons().size(), 2u);
    EXPECT_TRUE(Access().portButtons()[1]->checked);
    EXPECT_EQ(app->Controller().GetLinkState(), Ready);
    EXPECT_EQ(sims[4]->BytesReceived(), 0);

    sims[31]->Hangup();
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 100));
    ASSERT_TRUE(TurnUntil([&] { return sims[4]->HasStep("wake-up"); }, 1900)) << console;
    EXPECT_NE(console.find("COM4 appeared; connecting."), std::string::npos);
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 3000));
    Turns(1100);  // COM31 is gone from the list
    EXPECT_EQ(Access().ports(), (std::vector<std::int32_t>{4}));
    EXPECT_TRUE(Access().portButtons().empty());
    EXPECT_EQ(sims[31]->ViolationLines(), "");
    sims.erase(31);           // its pty name may be given to the next one
    AddDevice(31, Silent());  // back, but silent now
    ASSERT_TRUE(TurnUntil([&] { return sims[31]->HasStep("wake-up"); }, 2000)) << console;
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 3000));
    // One retry 2 s after the time-out, the next 4 s after that one's.
    ASSERT_TRUE(TurnUntil([&] { return sims[31]->CountSteps("wake-up") == 2; }, 3100)) << console;
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 3000));
    Turns(3000);
    EXPECT_EQ(sims[31]->CountSteps("wake-up"), 2);
    EXPECT_EQ(sims[4]->CountSteps("wake-up"), 1);
    EXPECT_EQ(CountOf(console, "COM31 does not answer; trying it again every few seconds."), 1u) << console;
    EXPECT_EQ(Access().conditionLabel()->label, "CONDITION:INITIALIZATION TIME OUT");

    // Unplugged again; a good device comes back on the name.
    fs::remove(config.Entry(31));
    Turns(1100);
    sims.erase(31);
    AddDevice(31);
    ASSERT_TRUE(UntilReady()) << console;
    EXPECT_EQ(Access().currentPort(), 31);
    EXPECT_EQ(sims[4]->CountSteps("wake-up"), 1);
}

// A link that failed without a port error (its device stopped answering)
// lets the port go; the device switched off and on is connected again.
struct SilenceCase {
    const char* name;
    bool sampler;
    Stage silentFrom;
    const char* line;  // the time-out's console line
};
using StoppedAnswering = WithDevicesEach<SilenceCase>;

TEST_P(StoppedAnswering, DeviceIsConnectedAgainAfterAPowerCycle) {
    const SilenceCase& c = GetParam();
    SimOptions options;
    options.sampler = c.sampler;
    options.silentFrom = c.silentFrom;
    options.powerCycleAfterMs = c.silentFrom == Stage::Version ? 3500 : 1500;  // after the time-out
    options.returnAfterMs = 1500;
    AddDevice(31, options);
    Start();
    if (c.silentFrom == Stage::Frames) {
        ASSERT_TRUE(UntilReady()) << console;
        host.chars.push_back('a');
    }
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 6000))
        << console;
    EXPECT_FALSE(Access().link().IsPortOpen());
    EXPECT_NE(console.find(c.line), std::string::npos) << console;
    ASSERT_TRUE(TurnUntil([&] { return sims[31]->HasStep("switched off and on"); }, 5000));
    ASSERT_TRUE(TurnUntil([&] { return sims[31]->IsPresent(); }, 5000));
    const ClockTicks back = ClockNow();
    ASSERT_TRUE(UntilReady()) << console;
    EXPECT_LE(ElapsedMilliseconds(back, ClockNow()), 5000);
    const std::size_t before = Received(31).size();
    host.chars.push_back('b');
    ASSERT_TRUE(
        TurnUntil([&] { return !Received(31).empty() && Received(31).back() == Up(fmkey::B); }, 2000));
    const Events all = Received(31);
    const Events after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // The release of A, whose "C" never came, goes out again first.
    const Events expected = c.silentFrom == Stage::Frames ? Events{Up(fmkey::A), Down(fmkey::B), Up(fmkey::B)}
                                                          : Events{Down(fmkey::B), Up(fmkey::B)};
    EXPECT_EQ(after, expected);
}
INSTANTIATE_TEST_SUITE_P(WithDevices, StoppedAnswering,
                         ::testing::Values(SilenceCase{"NoC", false, Stage::Frames,
                                                       "No \"C\" from the device within 1000 ms.\n"},
                                           SilenceCase{"NoOk", false, Stage::Handshake,
                                                       "No \"OK\" from the device within 1000 ms.\n"},
                                           SilenceCase{"SamplerNoVersionReply", true, Stage::Version,
                                                       "No version reply from the device within 3000 ms.\n"}),
                         CaseName<SilenceCase>);

// A hung transmitter switched off and on within 200 ms, between two looks,
// so that no look sees its port gone. Where the look tells one device from
// another behind the name, the new one counts as come back; where nothing
// tells, the transmitter that timed out is tried again at the retry's pace.
struct QuickCycleCase {
    const char* name;
    bool sampler;
    bool muted;  // answers nothing after its first frame, else no "C"
    bool identitiesTell;
    std::int64_t gapMs;
};
using QuickPowerCycle = WithDevicesEach<QuickCycleCase>;

TEST_P(QuickPowerCycle, AHungTransmitterPowerCycledBetweenTwoLooksIsConnectedAgain) {
    const QuickCycleCase& c = GetParam();
    identitiesTell = c.identitiesTell;
    SimOptions options;
    options.sampler = c.sampler;
    if (c.muted) {
        options.muteAfterFrames = 1;
    } else {
        options.silentFrom = Stage::Frames;
    }
    options.powerCycleAfterMs = 1300;  // 0.3 s after the 1 s time-out
    options.returnAfterMs = c.gapMs;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady()) << console;
    host.chars.push_back('a');
    if (c.muted) host.chars.push_back('b');  // the first frame is answered, the next not
    bool seenGone = false;
    const auto watched = [&](const std::function<bool()>& done, int limitMs) {
        return TurnUntil(
            [&] {
                const std::vector<std::int32_t>& ports = Access().ports();
                seenGone = seenGone || std::find(ports.begin(), ports.end(), 31) == ports.end();
                return done();
            },
            limitMs);
    };
    ASSERT_TRUE(watched([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 6000)) << console;
    ASSERT_TRUE(watched([&] { return sims[31]->HasStep("switched off and on"); }, 3000));
    ASSERT_TRUE(watched([&] { return sims[31]->IsPresent(); }, 1000));
    const ClockTicks back = ClockNow();
    ASSERT_TRUE(watched([&] { return app->Controller().GetLinkState() == Ready; }, 10000)) << console;
    const std::int64_t readyMs = ElapsedMilliseconds(back, ClockNow());
    std::fprintf(stderr, "%s: Ready %lld ms after the return\n", c.name, static_cast<long long>(readyMs));
    EXPECT_FALSE(seenGone) << "a look saw the port gone: the case does not test what it says";
    EXPECT_LE(readyMs, 5000);
    EXPECT_EQ(console.find("COM31 appeared; connecting.") != std::string::npos, c.identitiesTell) << console;
    EXPECT_EQ(CountOf(console, "COM31 does not answer; trying it again every few seconds."), 1u);
    EXPECT_EQ(sims[31]->CountSteps("wake-up"), 2) << "one dialogue before the hang, one after";
    const std::size_t before = Received(31).size();
    host.chars.push_back('c');
    ASSERT_TRUE(
        TurnUntil([&] { return !Received(31).empty() && Received(31).back() == Up(fmkey::C); }, 2000));
    const Events all = Received(31);
    const Events after(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    EXPECT_EQ(LeftHeld(after), std::vector<Fm77avKey>{});
    EXPECT_EQ(after.back(), Up(fmkey::C));
}
INSTANTIATE_TEST_SUITE_P(
    WithDevices, QuickPowerCycle,
    ::testing::Values(QuickCycleCase{"NoCTheDeviceTells", false, false, true, 200},
                      QuickCycleCase{"MutedTheDeviceTells", false, true, true, 100},
                      QuickCycleCase{"NoCNothingTellsTheRetry", false, false, false, 200},
                      QuickCycleCase{"MutedNothingTellsTheRetry", false, true, false, 300}),
    CaseName<QuickCycleCase>);

// The transmitter hangs up during the start-up search and is back before
// the first look; the search goes on to a lower port whose device is
// silent. Once that one has failed, the transmitter is tried again.
TEST_F(WithDevices, ATransmitterThatHungUpDuringTheSearchIsTriedOnceItIsBack) {
    SimOptions returns;
    returns.returnAfterMs = 20;
    AddDevice(3, Silent());
    AddDevice(7, returns);
    Start();
    ASSERT_TRUE(TurnUntil([&] { return sims[7]->HasStep("wake-up"); }, 2000)) << console;
    sims[7]->Hangup();
    ASSERT_TRUE(TurnUntil([&] { return sims[3]->HasStep("wake-up"); }, 2000)) << console;
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == Ready; }, 10000)) << console;
    EXPECT_EQ(Access().currentPort(), 7);
}

// Two good transmitters; the one in use hangs in the middle of a text. The
// other takes over within 5 s of the failure, told on the message line, and
// gets what the hung one did not take: every key once and in order, nothing
// held. The hung port keeps its retry until the other is Ready.
TEST_F(WithDevices, AHangMovesToAnotherGoodTransmitter) {
    SimOptions hangs;
    hangs.muteAfterFrames = 3;  // A+ A- B+, then no "C"
    AddDevice(5);
    AddDevice(7, hangs);
    Start();
    ASSERT_TRUE(UntilReady()) << console;
    ASSERT_EQ(Access().currentPort(), 7);
    for (char c : std::string("ab")) host.chars.push_back(c);
    // The failure and the move to COM5 come in one turn.
    ASSERT_TRUE(TurnUntil([&] { return Access().currentPort() != 7; }, 3000)) << console;
    const ClockTicks failed = ClockNow();
    for (char c : std::string("cdef")) host.chars.push_back(c);
    Turns(2);
    EXPECT_NE(Access().messageLine().find("COM7 does not answer; trying COM5."), std::string::npos)
        << Access().messageLine();
    ASSERT_TRUE(UntilReady()) << console;
    EXPECT_EQ(Access().currentPort(), 5);
    std::fprintf(stderr, "Ready on COM5 %lld ms after the hang of COM7 was seen\n",
                 static_cast<long long>(ElapsedMilliseconds(failed, ClockNow())));
    EXPECT_LT(ElapsedMilliseconds(failed, ClockNow()), 5000);
    for (char c : std::string("xy")) host.chars.push_back(c);
    Turns(1500);
    Events all = Received(7);
    const Events five = Received(5);
    all.insert(all.end(), five.begin(), five.end());
    EXPECT_EQ(TypedKeys(all), TypedKeys(StrokesFor("abcdefxy")));
    EXPECT_EQ(LeftHeld(all), std::vector<Fm77avKey>{});
    EXPECT_EQ(sims[5]->ViolationLines(), "");
}

// With the demo as fallback: a transmitter that answered and then hung is
// tried again, and its silence then is no reason to give its keys to the demo.
TEST_F(WithDevices, AHungTransmitterIsNotGivenUpForTheDemo) {
    SimOptions options;
    options.muteAfterFrames = 1;
    AddDevice(31, options);
    int demos = 0;
    startDemo = [&] {
        ++demos;
        return OwnPort{1, {}};
    };
    Start([](Application& a) { a.FallBackToDemo(); });
    ASSERT_TRUE(UntilReady()) << console;
    host.chars.push_back('a');
    host.chars.push_back('b');
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 3000));
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() != DeviceIoError; }, 3000))
        << "tried again";
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 3000));
    Turns(100);
    EXPECT_EQ(app->Controller().GetLinkCondition(), InitializationTimeOut);
    EXPECT_EQ(demos, 0) << console;
    EXPECT_TRUE(Find("DEMO")->hidden);
}

// The transmitter goes away; while it is away another port appears, is
// tried and fails. The transmitter's return is still seen and used.
TEST_F(WithDevices, APortThatAppearsDuringAnOutageDoesNotHideTheReturn) {
    SimOptions options;
    options.returnAfterMs = 3000;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady());
    sims[31]->Hangup();
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 100));
    Turns(500);
    AddDevice(1, Silent());
    ASSERT_TRUE(TurnUntil([&] { return sims[1]->HasStep("wake-up"); }, 2000)) << console;
    ASSERT_TRUE(TurnUntil([&] { return sims[31]->IsPresent(); }, 5000));
    const ClockTicks back = ClockNow();
    ASSERT_TRUE(UntilReady()) << console;
    EXPECT_LE(ElapsedMilliseconds(back, ClockNow()), 5000);
    EXPECT_EQ(Access().currentPort(), 31);
    host.chars.push_back('a');
    ASSERT_TRUE(TurnUntil([&] { return Received(31).size() >= 2; }, 2000));
    EXPECT_EQ(Received(31), (Events{Down(fmkey::A), Up(fmkey::A)}));
}

TEST_F(WithDevices, CommandLinePortAndFileTypedOnceReady) {
    AddDevice(3);
    AddDevice(5, Silent());
    const std::string file = config.Root() + "/listing.txt";
    std::ofstream(file, std::ios::binary) << "1 ?\r\n";
    Start([&](Application& a) {
        a.UseOnlyPort(5);
        a.TypeWhenReady(file, 500);
    });
    // Only the given port: no listing, no port row, no walk down to 3 when 5 fails.
    EXPECT_EQ(console.find("Testing"), std::string::npos);
    EXPECT_EQ(Access().ports(), (std::vector<std::int32_t>{5}));
    EXPECT_TRUE(Access().portButtons().empty());
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 20000));
    Turns(3000);
    EXPECT_EQ(Access().currentPort(), 5);
    EXPECT_FALSE(sims[3]->HasStep("wake-up"));
    EXPECT_FALSE(app->Controller().IsAutoTyping());  // never Ready, nothing typed

    // On a device that answers, the file is typed once Ready, and only once.
    app.reset();
    Start([&](Application& a) {
        a.UseOnlyPort(3);
        a.TypeWhenReady(file, 500);
    });
    EXPECT_FALSE(app->Controller().IsAutoTyping());
    ASSERT_TRUE(UntilReady()) << console;
    Turn();
    EXPECT_TRUE(app->Controller().IsAutoTyping());
    ASSERT_TRUE(TurnUntil([&] { return !app->Controller().IsAutoTyping(); }, 5000));
    Turns(2000);
    EXPECT_EQ(Received(3), StrokesFor("1 ?\r"));
}

TEST_F(WithDevices, AfterAPortChangeThePanelShowsWhatTheControllerDoes) {
    AddDevice(3);
    AddDevice(5);
    Start();
    ASSERT_TRUE(UntilReady()) << console;
    ClickOn(Find("DIRECT"));
    for (const char* name : {"PAUSE", "AUTO-STOP", "AUTO-FIRE", "12346789"}) ClickOn(Find(name));
    EXPECT_EQ(Access().titleLabel()->label, "Ombrix (PAUSED)");

    // "3": the same FM77AV through another transmitter; the mode and the
    // play options stay.
    ClickOn(Access().portButtons()[0]);
    ASSERT_TRUE(UntilReady()) << console;
    Turn();
    EXPECT_TRUE(app->Controller().IsPaused());
    EXPECT_EQ(Access().titleLabel()->label, "Ombrix (PAUSED)");
    for (const char* name : {"PAUSE", "AUTO-STOP", "AUTO-FIRE", "12346789", "DIRECT"}) {
        EXPECT_TRUE(static_cast<ZizidODO::CheckBox*>(Find(name))->checked) << name;
    }
    EXPECT_FALSE(Access().arrowCursorBox()->checked);
    EXPECT_FALSE(Access().translationBox()->checked);
    for (const char* name : {"PAUSE", "AUTO-STOP", "AUTO-FIRE"}) ClickOn(Find(name));
    ClickOn(Access().arrowCursorBox());

    // The arrow keys do what the checked "ARROW" says.
    host.held = {hostkey::UP};
    Turns(5);
    host.held.clear();
    Turns(200);
    ASSERT_FALSE(Received(3).empty());
    EXPECT_EQ(Received(3).front(), Down(fmkey::UP));
    EXPECT_EQ(Received(3).back(), Up(fmkey::UP));
}

TEST_F(WithDevices, ShiftEscWhileReadyClosesTheDeviceThenQuits) {
    AddDevice(31);
    Start();
    ASSERT_TRUE(UntilReady());
    host.held = {hostkey::SHIFT, hostkey::LEFT_SHIFT};
    host.keys.push_back(hostkey::ESC);
    Turn();
    host.held.clear();
    EXPECT_FALSE(app->IsQuitRequested());
    EXPECT_EQ(app->Controller().GetLinkState(), ClosingConnection);
    ASSERT_TRUE(TurnUntil([&] { return app->IsQuitRequested(); }, 2000)) << console;
    EXPECT_EQ(app->Controller().GetLinkState(), Closed);
    EXPECT_TRUE(sims[31]->HasStep("leave working mode"));
    EXPECT_EQ(console.find("did not confirm"), std::string::npos);
}

TEST_F(WithDevices, ExitEndsAfterThreeSecondsWhenTheDeviceNeverConfirms) {
    SimOptions options;
    options.silentFrom = Stage::Close;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady());
    ClickOn(Find("EXIT(Shift+ESC)"));
    const ClockTicks asked = ClockNow();
    // A second request restarts the exchange, not the wait.
    Turns(1000);
    EXPECT_TRUE(Application::CloseWindowHandler(app.get()) == false);
    ASSERT_TRUE(TurnUntil([&] { return app->IsQuitRequested(); }, 10000));
    const std::int64_t waited = ElapsedMilliseconds(asked, ClockNow());
    EXPECT_GE(waited, 3000);
    EXPECT_LE(waited, 3010);
    EXPECT_EQ(app->Controller().GetLinkState(), ClosingConnection);
    EXPECT_NE(console.find("The device did not confirm the close within 3 s"), std::string::npos);
}

// EXIT with a stroke cut short: the packed-code device's "C" for the press
// comes 600 ms late, the sampling device has taken the press. Either way the
// release goes out, then the closing exchange, within the exit limit.
using ExitInFlight = WithDevicesEach<DeviceKind>;

TEST_P(ExitInFlight, ReleasesTheKeyAndClosesTheDevice) {
    const bool sampler = GetParam().sampler;
    SimOptions options;
    options.sampler = sampler;
    options.replyDelayMs = sampler ? 0 : 600;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady());
    host.chars.push_back('a');
    ASSERT_TRUE(TurnUntil(
        [&] {
            return sampler ? !Received(31).empty() : app->Controller().GetLinkState() == AwaitingCompletion;
        },
        2000));
    ClickOn(Find("EXIT(Shift+ESC)"));
    EXPECT_FALSE(app->IsQuitRequested()) << "a code in flight is finished, not dropped";
    ASSERT_TRUE(TurnUntil([&] { return app->IsQuitRequested(); }, 4000));
    EXPECT_EQ(app->Controller().GetLinkState(), Closed) << console;
    EXPECT_EQ(Received(31), (Events{Down(fmkey::A), Up(fmkey::A)}));
    EXPECT_TRUE(sims[31]->HasStep("leave working mode"));
}
INSTANTIATE_TEST_SUITE_P(WithDevices, ExitInFlight, kEitherDevice, CaseName<DeviceKind>);

// A paste whose transmitter goes away and comes back, or hangs and is
// switched off and on: the text waits, the panel says why, and the FM77AV
// gets every character once, in order, with nothing left held.
struct PasteCase {
    const char* name;
    bool sampler;
    bool hang;
};
using PasteAcrossAnOutage = WithDevicesEach<PasteCase>;

TEST_P(PasteAcrossAnOutage, ArrivesWhole) {
    const PasteCase& c = GetParam();
    SimOptions options;
    options.sampler = c.sampler;
    options.returnAfterMs = 1500;
    if (c.hang) {
        options.muteAfterFrames = 21;
        options.powerCycleAfterMs = 2000;
    } else {
        options.vanishAfterFrames = 21;
    }
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady());
    const std::string text = "The quick brown Fox\r";
    host.clipboard = std::vector<std::uint8_t>(text.begin(), text.end());
    host.clipboard.push_back(0);
    ClickOn(Find("PASTE"));
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == DeviceIoError; }, 10000))
        << console;
    Turns(1100);
    EXPECT_TRUE(app->Controller().IsAutoTyping()) << "the text waits, it is not dropped";
    EXPECT_EQ(Access().conditionLabel()->label, "CONDITION:PACKET_SEND_FAILURE");
    EXPECT_NE(console.find("auto-typing waits for it"), std::string::npos) << console;
    EXPECT_NE(Find("STOP"), nullptr);
    // While the device takes the dialogue again: the progress, waiting.
    ASSERT_TRUE(TurnUntil([&] { return app->Controller().GetLinkState() == Handshake; }, 6000)) << console;
    Turns(2);
    const std::string& progress = Access().conditionLabel()->label;
    EXPECT_TRUE(progress.rfind("AUTO TYPING... ", 0) == 0 && progress.find("% waiting") != std::string::npos)
        << progress;
    ASSERT_TRUE(TurnUntil([&] { return !app->Controller().IsAutoTyping(); }, 20000)) << console;
    Turns(300);
    const Events received = Received(31);
    EXPECT_EQ(TypedKeys(received), TypedKeys(StrokesFor(text)));
    EXPECT_EQ(LeftHeld(received), std::vector<Fm77avKey>{});
    EXPECT_NE(console.find("Auto-typing goes on."), std::string::npos);
    EXPECT_EQ(Access().conditionLabel()->label, "");
}
INSTANTIATE_TEST_SUITE_P(WithDevices, PasteAcrossAnOutage,
                         ::testing::Values(PasteCase{"Replug", false, false},
                                           PasteCase{"ReplugSampler", true, false},
                                           PasteCase{"HangThenAPowerCycle", false, true}),
                         CaseName<PasteCase>);

// An exit while codes wait for a "C" 1.5 s late (past its 1 s limit): the
// release loaded behind the press still goes out, then the closing
// exchange, within the 3 s the exit waits.
TEST_F(WithDevices, AnExitWhileACompletionIsLateStillReleasesAndCloses) {
    SimOptions options;
    options.slowStage = Stage::Frames;
    options.replyDelayMs = 1500;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady());
    host.chars.push_back('a');
    Turns(270);
    ClickOn(Find("EXIT(Shift+ESC)"));
    const ClockTicks asked = ClockNow();
    ASSERT_TRUE(TurnUntil([&] { return app->IsQuitRequested(); }, 4000));
    EXPECT_LT(ElapsedMilliseconds(asked, ClockNow()), 3000);
    EXPECT_EQ(app->Controller().GetLinkState(), Closed) << console;
    EXPECT_EQ(Received(31), (Events{Down(fmkey::A), Up(fmkey::A)}));
    EXPECT_TRUE(sims[31]->HasStep("leave working mode"));
    EXPECT_EQ(console.find("did not confirm"), std::string::npos);
}

// A click on the connected port's PORT box while the release of a key waits
// for the "C" of its press: the release is not lost with the old link.
TEST_F(WithDevices, APortClickWhileAReleaseWaitsForALateCompletionLeavesNoKeyHeld) {
    AddDevice(3);
    SimOptions options;
    options.slowStage = Stage::Frames;
    options.replyDelayMs = 600;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady());
    host.chars.push_back('a');
    Turns(370);
    ASSERT_EQ(Received(31), (Events{Down(fmkey::A)}));
    ClickOn(Access().portButtons()[1]);  // "31", the port in use
    ASSERT_TRUE(UntilReady()) << console;
    ASSERT_TRUE(TurnUntil([&] { return Received(31).size() >= 2; }, 2000));
    EXPECT_EQ(Received(31), (Events{Down(fmkey::A), Up(fmkey::A)}));
}

// The write of a code meets the hang-up of a device that then comes back:
// a KANA press that never went out leaves the kana lock as it was, and a
// release that never went out is sent after the reconnect.
using WriteMeetsHangUp = WithDevicesEach<DeviceKind>;

TEST_P(WriteMeetsHangUp, TheCodeCountsAsNotSent) {
    const bool sampler = GetParam().sampler;
    SimOptions options;
    options.sampler = sampler;
    options.returnAfterMs = 1500;
    AddDevice(31, options);
    Start();
    ASSERT_TRUE(UntilReady());
    // KANA, its frame lost: the press stays queued (the lock is on once it
    // goes out), and the whole kana is sent once after the reconnect.
    constexpr std::int32_t kKanaA = 0x30A2;  // ア
    const CharacterKeys a = KeysForCharacter(kKanaA);
    ASSERT_EQ(a.count, 1);
    const Events kanaA = {Down(fmkey::KANA), Up(fmkey::KANA), Down(a.strokes[0].key), Up(a.strokes[0].key)};
    sims[31]->Hangup();
    host.chars.push_back(kKanaA);
    Turn();  // the KANA press is written into the hung-up line
    EXPECT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    EXPECT_EQ(Access().queue().Events().front(), Down(fmkey::KANA));
    EXPECT_TRUE(app->Controller().IsKanaLockOn());
    ASSERT_TRUE(UntilReady()) << console;
    ASSERT_TRUE(TurnUntil([&] { return Received(31).size() >= kanaA.size(); }, 2000));
    Turns(100);
    EXPECT_EQ(Received(31), kanaA);
    EXPECT_TRUE(app->Controller().IsKanaLockOn());

    // A held in DIRECT mode; its release is written into the hung-up line.
    ClickOn(Find("DIRECT"));
    host.held = {hostkey::A};
    ASSERT_TRUE(TurnUntil([&] { return Received(31).back() == Down(fmkey::A); }, 200));
    ASSERT_TRUE(TurnUntil(
        [&] { return ElapsedMilliseconds(Access().queue().LastSendTime(), ClockNow()) >= 10; }, 20));
    ASSERT_TRUE(Access().link().CanTakeCode());  // the release goes out in the next turn
    sims[31]->Hangup();
    host.held.clear();
    Turn();
    EXPECT_EQ(app->Controller().GetLinkState(), DeviceIoError);
    ASSERT_TRUE(UntilReady()) << console;
    ASSERT_TRUE(TurnUntil([&] { return Received(31).back() == Up(fmkey::A); }, 2000));
    EXPECT_EQ(LeftHeld(Received(31)), std::vector<Fm77avKey>{});
}
INSTANTIATE_TEST_SUITE_P(WithDevices, WriteMeetsHangUp, kEitherDevice, CaseName<DeviceKind>);

TEST_F(WithDevices, AutoTypeAChosenFileAndPasteTheClipboard) {
    AddDevice(31);
    Start();
    ASSERT_TRUE(UntilReady());
    const std::string file = config.Root() + "/listing.txt";
    std::ofstream(file, std::ios::binary) << "1 ?\r\n";
    host.chosenFile = file;
    ClickOn(Find("AUTO-TYPE(BASIC)"));
    EXPECT_EQ(host.fileDialogs, 1);
    EXPECT_TRUE(app->Controller().IsAutoTyping());
    Turn();
    EXPECT_EQ(Access().conditionLabel()->label, "AUTO TYPING... line 1/1 0% 0:01 left");
    EXPECT_EQ(Access().conditionLabel()->g, 100);
    // With the BASIC line wait: 50 ms per character and the NUL, 550 for the line.
    EXPECT_GT(app->Controller().GetAutoTypeProgress().msLeft, 600);
    // The release that ended the dialog is not a click; the press re-enables.
    EXPECT_TRUE(Access().ignoreNextClick());
    ASSERT_TRUE(TurnUntil([&] { return !app->Controller().IsAutoTyping(); }, 5000));
    Turns(200);
    EXPECT_EQ(Access().conditionLabel()->label, "");
    const Events typed = StrokesFor("1 ?\r");
    EXPECT_EQ(Received(31), typed);

    host.clipboard = {'A', '\r', 0};
    ClickOn(Find("PASTE"));
    EXPECT_EQ(host.clipboardReads, 1);
    ASSERT_TRUE(TurnUntil([&] { return !app->Controller().IsAutoTyping(); }, 5000));
    Turns(200);
    const Events all = StrokesFor("1 ?\rA\r");
    EXPECT_EQ(Received(31), all);

    // A cancelled dialog types nothing.
    host.chosenFile.clear();
    ClickOn(Find("AUTO-TYPE"));
    EXPECT_EQ(host.fileDialogs, 2);
    EXPECT_FALSE(app->Controller().IsAutoTyping());
}

// ESC closes the chooser and is still down when it returns (the Win32 key
// state says so until the release reaches the main window): that ESC was the
// chooser's, not a BREAK, until it has been let go.
TEST_F(WithDevices, TheKeyThatClosedTheChooserIsNotSent) {
    AddDevice(31);
    Start();
    ASSERT_TRUE(UntilReady());
    host.duringDialog = [&] { host.held.insert(hostkey::ESC); };
    ClickOn(Find("AUTO-TYPE"));  // cancelled with ESC
    Turns(100);
    EXPECT_EQ(Received(31), Events{});
    host.held.erase(hostkey::ESC);
    Turns(20);
    host.held.insert(hostkey::ESC);  // a new press is BREAK again
    ASSERT_TRUE(TurnUntil([&] { return !Received(31).empty(); }, 1000));
    host.held.erase(hostkey::ESC);
    ASSERT_TRUE(TurnUntil([&] { return Received(31).size() >= 2; }, 1000));
    EXPECT_EQ(Received(31).front(), Down(fmkey::BREAK));
    EXPECT_EQ(Received(31).back(), Up(fmkey::BREAK));
}

TEST_F(WithDevices, ADroppedFileIsTypedAsBasicTheFirstOfSeveral) {
    AddDevice(31);
    Start();
    ASSERT_TRUE(UntilReady());
    const std::string first = config.Root() + "/first.txt";
    const std::string second = config.Root() + "/second.txt";
    std::ofstream(first, std::ios::binary) << "1\r\n";
    std::ofstream(second, std::ios::binary) << "2\r\n";
    host.drops.push_back({first, second});
    Turn();
    EXPECT_TRUE(app->Controller().IsAutoTyping());
    EXPECT_GT(app->Controller().GetAutoTypeProgress().msLeft, 600);  // the BASIC line wait: 50 + 550 + 50
    EXPECT_NE(console.find("2 files dropped; typing only the first, \"" + first + "\"."), std::string::npos)
        << console;
    EXPECT_EQ(host.fileDialogs, 0);
    ASSERT_TRUE(TurnUntil([&] { return !app->Controller().IsAutoTyping(); }, 5000));
    Turns(200);
    EXPECT_EQ(Received(31), StrokesFor("1\r"));
}

TEST_F(WithDevices, HugeBinaryFilesAndClipboardsAreTypedWithoutHarm) {
    AddDevice(31);
    Start();
    ASSERT_TRUE(UntilReady());
    const std::string file = config.Root() + "/binary.bin";
    {
        std::ofstream out(file, std::ios::binary);
        for (int i = 0; i < 4 * 1024 * 1024; ++i) out.put(static_cast<char>((i * 7919) & 0xFF));
    }
    host.chosenFile = file;
    ClickOn(Find("AUTO-TYPE"));
    EXPECT_TRUE(app->Controller().IsAutoTyping());
    Turns(500);
    EXPECT_EQ(
        app->Controller().GetLinkState() == Ready || app->Controller().GetLinkState() == AwaitingCompletion,
        true);
    host.chosenFile.clear();  // cancelled: typing stops
    ClickOn(Find("AUTO-TYPE"));
    EXPECT_FALSE(app->Controller().IsAutoTyping());

    std::vector<std::uint8_t> huge(2 * 1024 * 1024, 0xE9);  // Latin-1 bytes only: nothing typeable
    huge.push_back(0);
    host.clipboard = huge;
    ClickOn(Find("PASTE"));
    EXPECT_TRUE(app->Controller().IsAutoTyping());
    host.clipboard = {0};  // empty clipboard: replaces the huge one and types nothing
    ClickOn(Find("PASTE"));
    ASSERT_TRUE(TurnUntil([&] { return !app->Controller().IsAutoTyping(); }, 1000));
    const std::size_t before = Received(31).size();
    Turns(300);
    EXPECT_EQ(Received(31).size(), before);
    EXPECT_FALSE(app->IsQuitRequested());
}

TEST_F(WithDevices, SavedLogHoldsTheTrafficOfTheSession) {
    SimOptions sampler;
    sampler.sampler = true;  // its frames go 6 -> 8 -> 6, which leaves the status line alone
    AddDevice(31, sampler);
    Start();
    ASSERT_TRUE(UntilReady());
    host.chars = {'a'};
    Turns(200);
    ClickOn(Find("Save COM Log for Debugging"));
    EXPECT_EQ(Access().statusLabel()->label, "Ready");
    EXPECT_EQ(Access().messageLine().rfind("Saved comlog.bin as ", 0), 0u) << Access().messageLine();
    std::vector<std::uint8_t> expected;
    app->Controller().CopyTrafficLog(expected);
    std::ifstream in(config.Root() + "/comlog.bin", std::ios::binary);
    const std::vector<std::uint8_t> saved{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    EXPECT_EQ(saved, expected);
    ASSERT_GE(saved.size(), 6u);
    EXPECT_EQ(saved[4], 'P');
    EXPECT_EQ(saved[5], 31);
    std::int64_t sent = 0;
    for (std::size_t i = 0; i + 1 < saved.size(); i += 2) sent += saved[i] == 'S';
    EXPECT_EQ(sent, sims[31]->BytesReceived());
    // The message survives the transmissions that follow.
    host.chars = {'b'};
    Turns(200);
    EXPECT_EQ(Received(31).size(), 4u);
    EXPECT_EQ(Access().messageLine().rfind("Saved comlog.bin as ", 0), 0u) << Access().messageLine();
}

}  // namespace
}  // namespace ombrix
