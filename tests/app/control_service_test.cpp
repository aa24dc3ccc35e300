// The control protocol without a socket: lines in, replies and events out,
// against a target that refuses what the program would refuse.
#include "app/control/control_service.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/control/control_line_reader.h"
#include "app/control/control_text_check.h"
#include "base/clock.h"
#include "base/user_message.h"
#include "keyboard/fm77av_key.h"

namespace ombrix {
namespace {

struct FakeTarget : ControlTarget {
    ControlStatus status;
    std::vector<std::string> typed;  // each text handed to typing
    std::vector<std::uint64_t> lineWaits;
    std::vector<std::string> names;
    std::vector<std::uint64_t> fromLines;
    std::uint32_t endings = 0;
    bool lastStopped = false;
    bool typing = false;
    bool pending = false;
    int stops = 0;
    std::vector<std::pair<Fm77avKey, ControlKeyAction>> keys;
    std::int32_t arrows = -1;
    int exits = 0;

    FakeTarget() {
        status.state = "Ready";
        status.ready = true;
        status.port = 3;
        status.mode = "translation";
        status.arrows = "cursor";
    }
    ControlStatus Status() const override { return status; }
    void StartTyping(std::vector<std::uint8_t> bytes, const TypingPace& pace, const std::string& name,
                     std::uint64_t fromLine) override {
        EXPECT_TRUE(status.ready) << "typing started while not Ready";
        EXPECT_FALSE(typing) << "typing started over a text being typed";
        typed.emplace_back(bytes.begin(), bytes.end());
        lineWaits.push_back(pace.lineWaitMs);
        names.push_back(name);
        fromLines.push_back(fromLine);
        typing = true;
    }
    bool IsTyping() const override { return typing; }
    // The text ends by itself, or by the panel's STOP.
    void EndTyping(bool stopped) {
        typing = false;
        ++endings;
        lastStopped = stopped;
    }
    std::uint32_t TypingEndings() const override { return endings; }
    bool LastTypingStopped() const override { return lastStopped; }
    std::uint64_t TypingLine() const override { return typing ? 2 : 0; }
    bool KeysPending() const override { return pending; }
    std::int32_t TypingPercent() const override { return typing ? 40 : 0; }
    std::int64_t TypingMsLeft() const override { return typing ? 1500 : 0; }
    void StopTyping() override {
        ++stops;
        if (typing) EndTyping(true);
    }
    ControlRefusal Key(Fm77avKey key, ControlKeyAction action) override {
        if (!status.ready) return ControlRefusal::NotReady;
        keys.emplace_back(key, action);
        return ControlRefusal::None;
    }
    void SetMode(std::int32_t mode) override {
        status.mode = mode == 2 ? "direct" : mode == 3 ? "rkana" : "translation";
    }
    void SetOption(ControlOption option, bool on) override {
        if (option == ControlOption::Pause) status.pause = on;
        if (option == ControlOption::AutoFire) status.autoFire = on;
    }
    void SetArrows(std::int32_t a) override { arrows = a; }
    ControlRefusal ChoosePort(std::int32_t port) override {
        if (port != 3 && port != 5) return ControlRefusal::BusyPort;
        status.port = port;
        return ControlRefusal::None;
    }
    void Exit() override { ++exits; }
    bool KanaLockOn() const override { return false; }
    std::string Learn(bool on, std::optional<Fm77avKey> mapNext) override {
        learns.push_back({on, mapNext});
        return mapNext && !mapsKept ? "No key map is kept" : "";
    }
    std::vector<std::pair<bool, std::optional<Fm77avKey>>> learns;
    bool mapsKept = true;
};

class ControlServiceTest : public ::testing::Test {
protected:
    ControlServiceTest() { ClearUserMessage(); }

    // Every line the client got since the last call, parsed.
    std::vector<Json> Take(int c) {
        std::vector<Json> out;
        std::string* bytes = service.Output(c);
        std::size_t start = 0;
        for (std::size_t lf; (lf = bytes->find('\n', start)) != std::string::npos; start = lf + 1) {
            out.push_back(Json::parse(bytes->substr(start, lf - start)));
        }
        EXPECT_EQ(start, bytes->size()) << "a line without its LF";
        bytes->clear();
        return out;
    }
    Json Ask(int c, const std::string& line) {
        service.Receive(c, line + "\n");
        std::vector<Json> replies = Take(c);
        EXPECT_EQ(replies.size(), 1u) << line;
        return replies.empty() ? Json() : replies.front();
    }

    ScopedManualClock clock{1000 * kTicksPerMillisecond};
    FakeTarget target;
    ControlService service{target};
    int client = *service.Open();
};

TEST_F(ControlServiceTest, EachRequestGetsTheReplyItsTableRowSays) {
    const std::string missing = (std::filesystem::temp_directory_path() / "ombrix-no-such-file.bas").string();
    struct Case {
        std::string line;
        Json id;
        const char* error;  // nullptr: ok
    };
    const Case cases[] = {
        {"garbage", nullptr, "bad_json"},
        {"[1,2]", nullptr, "bad_json"},
        {"{\"cmd\":\"hello\"", nullptr, "bad_json"},
        {"{\"id\":7}", 7, "bad_field"},
        {"{\"cmd\":3,\"id\":\"a\"}", "a", "bad_field"},
        {"{\"cmd\":\"nope\",\"id\":\"x\"}", "x", "unknown_cmd"},
        {"{\"cmd\":\"hello\",\"id\":{\"n\":[1,2]}}", Json{{"n", {1, 2}}}, nullptr},
        {"{\"cmd\":\"type\",\"id\":1}", 1, "bad_field"},
        {"{\"cmd\":\"type\",\"text\":5}", nullptr, "bad_field"},
        {"{\"cmd\":\"type\",\"text\":\"A\",\"basic\":\"yes\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"type_file\",\"path\":\"relative.bas\"}", nullptr, "bad_field"},
        {Json{{"cmd", "type_file"}, {"path", missing}}.dump(), nullptr, "no_such_file"},
        {"{\"cmd\":\"type_file\",\"path\":\"/x\",\"from_line\":0}", nullptr, "bad_field"},
        {"{\"cmd\":\"check\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"check\",\"text\":\"A\",\"path\":\"/x\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"key\",\"name\":\"NOPE\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"key\",\"name\":\"RET\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"key\",\"name\":\"A\",\"action\":\"hold\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"key\",\"name\":\"RETURN\"}", nullptr, nullptr},
        {"{\"cmd\":\"wait\",\"job\":99}", nullptr, "bad_field"},
        {"{\"cmd\":\"wait\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"mode\",\"mode\":\"kanji\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"mode\",\"mode\":\"direct\"}", nullptr, nullptr},
        {"{\"cmd\":\"option\",\"name\":\"pause\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"option\",\"name\":\"turbo\",\"on\":true}", nullptr, "bad_field"},
        {"{\"cmd\":\"option\",\"name\":\"pause\",\"on\":true}", nullptr, nullptr},
        {"{\"cmd\":\"arrows\",\"arrows\":\"diagonal\"}", nullptr, nullptr},
        {"{\"cmd\":\"port\",\"port\":32}", nullptr, "bad_field"},
        {"{\"cmd\":\"port\",\"port\":1.5}", nullptr, "bad_field"},
        {"{\"cmd\":\"port\",\"port\":18446744073709551615}", nullptr, "bad_field"},
        {"{\"cmd\":\"port\",\"port\":4}", nullptr, "busy_port"},
        {"{\"cmd\":\"port\",\"port\":5}", nullptr, nullptr},
        {"{\"cmd\":\"subscribe\",\"events\":\"state\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"subscribe\",\"events\":[\"state\",\"weather\"]}", nullptr, "bad_field"},
        {"{\"cmd\":\"stop\"}", nullptr, nullptr},
        {"{\"cmd\":\"learn\"}", nullptr, nullptr},
        {"{\"cmd\":\"learn\",\"on\":false}", nullptr, nullptr},
        {"{\"cmd\":\"learn\",\"key\":\"KANA\"}", nullptr, nullptr},
        {"{\"cmd\":\"learn\",\"key\":\"NONE\"}", nullptr, nullptr},
        {"{\"cmd\":\"learn\",\"key\":\"kana\"}", nullptr, "bad_field"},
        {"{\"cmd\":\"learn\",\"key\":\"KANA\",\"on\":false}", nullptr, "bad_field"},
        {"{\"cmd\":\"learn\",\"on\":\"yes\"}", nullptr, "bad_field"},
    };
    for (const Case& c : cases) {
        const Json reply = Ask(client, c.line);
        EXPECT_EQ(reply["id"], c.id) << c.line;
        EXPECT_EQ(reply["ok"], c.error == nullptr) << c.line << " -> " << reply.dump();
        if (c.error != nullptr) {
            EXPECT_EQ(reply["error"], c.error) << c.line;
            EXPECT_TRUE(reply["message"].is_string() && !reply["message"].get<std::string>().empty());
        }
    }
    EXPECT_EQ(target.status.mode, "direct");
    EXPECT_TRUE(target.status.pause);
    EXPECT_EQ(target.arrows, 2);
    EXPECT_EQ(target.status.port, 5);
    const std::vector<std::pair<bool, std::optional<Fm77avKey>>> learns = {
        {true, std::nullopt}, {false, std::nullopt}, {true, fmkey::KANA}, {true, fmkey::NONE}};
    EXPECT_EQ(target.learns, learns);
    ASSERT_EQ(target.keys.size(), 1u);
    EXPECT_EQ(target.keys[0].first, fmkey::RETURN);
    EXPECT_EQ(target.keys[0].second, ControlKeyAction::Tap);
}

TEST_F(ControlServiceTest, AnErrorsMessageIsInTheDisplayLanguage) {
    SetDisplayLanguage(Language::Japanese);
    const Json reply = Ask(client, R"({"cmd":"fly"})");
    SetDisplayLanguage(Language::English);
    EXPECT_EQ(reply["ok"], false);
    const std::string message = reply["message"].get<std::string>();
    EXPECT_EQ(message.rfind("そのコマンドはありません", 0), 0u) << message;
    EXPECT_EQ(Ask(client, R"({"cmd":"fly"})")["message"].get<std::string>().rfind("No such command", 0), 0u);
}

// The detail after the first words is said in the reply's language too.
TEST_F(ControlServiceTest, AnErrorsDetailIsInTheDisplayLanguage) {
    const struct {
        const char* request;
        const char* japanese;
        const char* english;
    } cases[] = {
        {R"({"cmd":"key","name":"NOPE"})",
         "項目がないか、値が正しくありません: 「NOPE」という名前の FM77AV のキーはありません。",
         "A field is missing or has a wrong value: no FM77AV key is named \"NOPE\"."},
        {R"({"cmd":"port","port":40})",
         "項目がないか、値が正しくありません: 「port」は 1 から 31 までの整数にしてください。",
         "A field is missing or has a wrong value: \"port\" must be a whole number from 1 to 31."},
        {R"({"cmd":"fly"})", "そのコマンドはありません: 「fly」。", "No such command: \"fly\"."},
    };
    for (const auto& c : cases) {
        SetDisplayLanguage(Language::Japanese);
        const Json japanese = Ask(client, c.request);
        SetDisplayLanguage(Language::English);
        EXPECT_EQ(japanese["message"], c.japanese) << c.request;
        EXPECT_EQ(Ask(client, c.request)["message"], c.english) << c.request;
    }
}

TEST_F(ControlServiceTest, HelloAndStatusDescribeTheProgram) {
    const Json hello = Ask(client, R"({"cmd":"hello"})");
    EXPECT_EQ(hello["program"], "ombrix");
    EXPECT_EQ(hello["protocol"], 1);
    EXPECT_EQ(hello["state"], "Ready");
    EXPECT_EQ(hello["port"], 3);
    EXPECT_EQ(hello["demo"], false);
    Ask(client, R"({"cmd":"type","text":"AB"})");
    Ask(client, R"({"cmd":"type","text":"CD"})");
    service.Step();
    const Json status = Ask(client, R"({"cmd":"status"})");
    EXPECT_EQ(status["mode"], "translation");
    EXPECT_EQ(status["options"]["arrows"], "cursor");
    EXPECT_EQ(status["job"]["id"], 1);
    EXPECT_EQ(status["job"]["percent"], 40);
    EXPECT_EQ(status["queued"], Json::array({2}));
}

TEST_F(ControlServiceTest, ARefusedLearnSaysWhy) {
    target.mapsKept = false;
    const Json reply = Ask(client, "{\"cmd\":\"learn\",\"key\":\"KANA\"}");
    EXPECT_EQ(reply["error"], "refused");
    EXPECT_EQ(reply["message"], "The request is refused: No key map is kept.");
}

TEST_F(ControlServiceTest, KeysWaitForAReadyLink) {
    target.status.ready = false;
    EXPECT_EQ(Ask(client, R"({"cmd":"key","name":"A","action":"down"})")["error"], "not_ready");
    target.status.ready = true;
    EXPECT_EQ(Ask(client, R"({"cmd":"key","name":"A","action":"down"})")["ok"], true);
    EXPECT_EQ(Ask(client, R"({"cmd":"key","name":"A","action":"up"})")["ok"], true);
    ASSERT_EQ(target.keys.size(), 2u);
    EXPECT_EQ(target.keys[0].second, ControlKeyAction::Down);
    EXPECT_EQ(target.keys[1].second, ControlKeyAction::Up);
}

TEST_F(ControlServiceTest, LinesAreFramedByLfWithCrLfHalfLinesAndOverlongLines) {
    service.Receive(client, "{\"cmd\":\"hello\",\"id\":1}\r\n{\"cmd\":\"hel");
    std::vector<Json> got = Take(client);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["id"], 1);
    service.Receive(client, "lo\",\"id\":2}\n");
    got = Take(client);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["id"], 2);
    // Over 1 MiB: one error, and the line after it is answered.
    service.Receive(client, std::string(ControlLineReader::kMaxLineBytes, 'x'));
    service.Receive(client, std::string(3 << 20, 'y'));
    EXPECT_TRUE(Take(client).size() == 1);
    service.Receive(client, "zzz\n\n{\"cmd\":\"hello\",\"id\":3}\n");
    got = Take(client);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["error"], "bad_json");  // the empty line
    EXPECT_EQ(got[1]["id"], 3);
}

TEST(ControlLineReaderTest, KeepsLinesUpToTheLimitAndSkipsLongerOnes) {
    struct Case {
        std::size_t length;
        const char* end;
        bool tooLong;
    };
    const std::size_t max = ControlLineReader::kMaxLineBytes;
    for (const Case& c : {Case{max, "\n", false}, Case{max, "\r\n", false}, Case{max + 1, "\n", true},
                          Case{max + 1, "\r\n", true}, Case{0, "\r\n", false}}) {
        ControlLineReader reader;
        // In pieces, as a socket gives them.
        const std::string line = std::string(c.length, 'a') + c.end + "next\n";
        for (std::size_t at = 0; at < line.size(); at += 65536)
            reader.Feed(std::string_view(line).substr(at, 65536));
        ASSERT_TRUE(reader.HasLine());
        const ControlLineReader::Line first = reader.TakeLine();
        EXPECT_EQ(first.tooLong, c.tooLong) << c.length << c.end;
        EXPECT_EQ(first.text.size(), c.tooLong ? 0 : c.length);
        ASSERT_TRUE(reader.HasLine());
        EXPECT_EQ(reader.TakeLine().text, "next");
        EXPECT_FALSE(reader.HasLine());
        EXPECT_EQ(reader.PartialBytes(), 0u);
    }
}

TEST_F(ControlServiceTest, JobsRunOneAtATimeInOrderOnceReady) {
    target.status.ready = false;
    const Json first = Ask(client, R"({"cmd":"type","text":"10 PRINT\n20 GOTO 10\n"})");
    EXPECT_EQ(first["job"], 1);
    EXPECT_GT(first["ms_estimate"].get<std::int64_t>(), 0);
    EXPECT_EQ(first["untypable"], 0);
    EXPECT_EQ(Ask(client, R"({"cmd":"type","text":"RUN","basic":true})")["job"], 2);
    Ask(client, R"({"cmd":"subscribe","events":["done"]})");
    service.Step();
    EXPECT_TRUE(target.typed.empty()) << "typed before Ready";
    target.status.ready = true;
    service.Step();
    ASSERT_EQ(target.typed.size(), 1u);
    EXPECT_EQ(target.typed[0], "10 PRINT\n20 GOTO 10\n");
    EXPECT_EQ(target.lineWaits[0], 0u);
    // The text is all queued but its keys have not all gone out.
    target.EndTyping(false);
    target.pending = true;
    service.Step();
    EXPECT_TRUE(Take(client).empty());
    EXPECT_EQ(target.typed.size(), 1u);
    target.pending = false;
    service.Step();
    const std::vector<Json> events = Take(client);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (Json{{"event", "done"}, {"job", 1}, {"result", "typed"}}));
    ASSERT_EQ(target.typed.size(), 2u);
    EXPECT_EQ(target.typed[1], "RUN");
    EXPECT_EQ(target.lineWaits[1], 500u);
}

TEST_F(ControlServiceTest, AJobWaitsWhileThePanelTypes) {
    target.typing = true;  // AUTO-TYPE from the panel
    Ask(client, R"({"cmd":"type","text":"A"})");
    service.Step();
    EXPECT_TRUE(target.typed.empty());
    target.EndTyping(false);
    service.Step();
    EXPECT_EQ(target.typed.size(), 1u);
}

TEST_F(ControlServiceTest, WaitAnswersWhenTheJobEndsAndHoldsTheLinesAfterIt) {
    Ask(client, R"({"cmd":"type","text":"A"})");
    service.Step();
    service.Receive(client, "{\"cmd\":\"wait\",\"job\":1,\"id\":\"w\"}\n{\"cmd\":\"hello\",\"id\":\"h\"}\n");
    service.Step();
    EXPECT_TRUE(Take(client).empty());
    EXPECT_FALSE(service.TakesInput(client));
    EXPECT_EQ(service.NextDeadline(), kNever);
    target.EndTyping(false);
    service.Step();
    const std::vector<Json> replies = Take(client);
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0]["id"], "w");
    EXPECT_EQ(replies[0]["result"], "typed");
    EXPECT_EQ(replies[1]["id"], "h");
    EXPECT_TRUE(service.TakesInput(client));
    // A job that has ended is answered at once.
    service.Receive(client, R"({"cmd":"wait","job":1})"
                            "\n");
    service.Step();
    EXPECT_EQ(Take(client).at(0)["result"], "typed");
}

TEST_F(ControlServiceTest, WaitTimesOutAndTheJobGoesOn) {
    Ask(client, R"({"cmd":"type","text":"A"})");
    service.Step();
    service.Receive(client, "{\"cmd\":\"wait\",\"job\":1,\"timeout_ms\":300}\n");
    service.Step();
    EXPECT_EQ(service.NextDeadline(), WhenAtLeast(ClockNow(), 300));
    clock->AdvanceMilliseconds(299);
    service.Step();
    EXPECT_TRUE(Take(client).empty());
    clock->AdvanceMilliseconds(1);
    service.Step();
    EXPECT_EQ(Take(client).at(0)["error"], "timeout");
    EXPECT_TRUE(target.typing);
    EXPECT_EQ(service.NextDeadline(), kNever);
}

TEST_F(ControlServiceTest, StopEndsTheRunningJobAndDropsTheQueued) {
    Ask(client, R"({"cmd":"subscribe","events":["done"]})");
    Ask(client, R"({"cmd":"type","text":"A"})");
    Ask(client, R"({"cmd":"type","text":"B"})");
    service.Step();
    const int other = *service.Open();
    service.Receive(other, "{\"cmd\":\"wait\",\"job\":2}\n");
    service.Step();
    service.Receive(client, "{\"cmd\":\"stop\",\"id\":9}\n");
    EXPECT_EQ(target.stops, 1);
    service.Step();
    std::vector<Json> got = Take(client);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (Json{{"id", 9}, {"ok", true}}));
    EXPECT_EQ(got[1], (Json{{"event", "done"}, {"job", 2}, {"result", "stopped"}}));
    EXPECT_EQ(got[2], (Json{{"event", "done"}, {"job", 1}, {"result", "stopped"}}));
    EXPECT_EQ(Take(other).at(0)["result"], "stopped");
    EXPECT_EQ(target.typed.size(), 1u);
}

TEST_F(ControlServiceTest, AStopOnThePanelEndsTheJobAsStopped) {
    Ask(client, R"({"cmd":"type","text":"A"})");
    service.Step();
    service.Receive(client, "{\"cmd\":\"wait\",\"job\":1}\n");
    target.EndTyping(true);
    service.Step();
    EXPECT_EQ(Take(client).at(0)["result"], "stopped");
}

TEST_F(ControlServiceTest, AClientThatLeavesLeavesItsJobsRunning) {
    Ask(client, R"({"cmd":"type","text":"A"})");
    Ask(client, R"({"cmd":"type","text":"B"})");
    service.Close(client);
    service.Step();
    target.EndTyping(false);
    service.Step();
    EXPECT_EQ(target.typed, (std::vector<std::string>{"A", "B"}));
}

TEST_F(ControlServiceTest, EventsGoToSubscribersOnlyAndProgressAtMostOnceASecond) {
    const int quiet = *service.Open();
    service.Receive(client, R"({"cmd":"subscribe","events":["state","progress","message"]})"
                            "\n");
    // The state at once, after the reply.
    std::vector<Json> got = Take(client);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0]["ok"], true);
    EXPECT_EQ(got[1], (Json{{"event", "state"}, {"state", "Ready"}, {"condition", ""}}));
    Ask(client, R"({"cmd":"type","text":"A"})");
    service.Step();
    target.status.state = "Device I/O Error";
    target.status.condition = "CONDITION:PACKET_SEND_FAILURE";
    Report(MessageId::PortAppeared, {{"port", "3"}});
    service.Step();
    got = Take(client);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], (Json{{"event", "state"},
                            {"state", "Device I/O Error"},
                            {"condition", "CONDITION:PACKET_SEND_FAILURE"}}));
    EXPECT_EQ(got[1], (Json{{"event", "message"}, {"text", "COM3 appeared; connecting."}}));
    int progress = 0;
    for (int ms = 0; ms < 3000; ms += 50) {
        clock->AdvanceMilliseconds(50);
        service.Step();
        for (const Json& e : Take(client)) {
            EXPECT_EQ(e["event"], "progress");
            EXPECT_EQ(e["job"], 1);
            EXPECT_EQ(e["percent"], 40);
            EXPECT_EQ(e["ms_left"], 1500);
            ++progress;
        }
    }
    EXPECT_EQ(progress, 3);
    EXPECT_TRUE(Take(quiet).empty());
}

TEST_F(ControlServiceTest, IdleHasNoDeadline) {
    service.Receive(client, R"({"cmd":"subscribe","events":["state","progress","done","message"]})"
                            "\n");
    service.Step();
    EXPECT_EQ(Take(client).size(), 2u);  // the reply and the state
    EXPECT_EQ(service.NextDeadline(), kNever);
}

TEST_F(ControlServiceTest, NoMoreThanEightClients) {
    for (std::size_t i = 1; i < ControlService::kMaxClients; ++i) EXPECT_TRUE(service.Open().has_value());
    EXPECT_FALSE(service.Open().has_value());
    const Json refusal = Json::parse(ControlService::RefusalLine());
    EXPECT_EQ(refusal["error"], "too_many_clients");
    service.Close(client);
    EXPECT_TRUE(service.Open().has_value());
}

TEST_F(ControlServiceTest, AClientThatNeverReadsIsOverTheLimitAndItsOutputStopsGrowing) {
    std::string asks;
    for (int i = 0; i < 20000; ++i) asks += "{\"cmd\":\"status\"}\n";
    service.Receive(client, asks);
    EXPECT_TRUE(service.OverLimit(client));
    EXPECT_LT(service.Output(client)->size(), ControlService::kMaxOutputBytes + 4096);
    const int other = *service.Open();
    EXPECT_FALSE(service.OverLimit(other));
}

TEST_F(ControlServiceTest, CheckListsEveryCharacterWithoutAKey) {
    const Json reply = Ask(client, R"({"cmd":"check","text":"AB\n\u2588C\u6f22\n"})");
    EXPECT_EQ(reply["lines"], 2);
    EXPECT_EQ(reply["untypable"], Json::parse(R"([{"line":2,"col":1,"char":"\u2588","code":"U+2588"},
                                                  {"line":2,"col":3,"char":"\u6f22","code":"U+6F22"}])"));
    EXPECT_GT(reply["ms_estimate"].get<std::int64_t>(), 0);
    EXPECT_TRUE(target.typed.empty());
    EXPECT_EQ(Ask(client, R"({"cmd":"type","text":"\u2588"})")["untypable"], 1);
}

TEST_F(ControlServiceTest, TypeFileStartsAtTheLineAsked) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "ombrix-control-test.bas";
    std::ofstream(file, std::ios::binary) << "10 A\r\n20 B\r\n30 C\r\n";
    const Json reply =
        Ask(client, Json{{"cmd", "type_file"}, {"path", file.string()}, {"from_line", 2}}.dump());
    EXPECT_EQ(reply["lines"], 3);
    const Json past =
        Ask(client, Json{{"cmd", "type_file"}, {"path", file.string()}, {"from_line", 4}}.dump());
    EXPECT_EQ(past["error"], "bad_field");
    service.Step();
    ASSERT_EQ(target.typed.size(), 1u);
    EXPECT_EQ(target.typed[0], "10 A\r\n20 B\r\n30 C\r\n");
    EXPECT_EQ(target.fromLines[0], 2u);
    EXPECT_EQ(target.names[0], "ombrix-control-test.bas");
    EXPECT_EQ(target.lineWaits[0], 500u);
    std::filesystem::remove(file);
}

TEST(ControlTextCheckTest, EscapesMadePlainTypeEveryBackslash) {
    EXPECT_EQ(WithoutEscapes("a\\\\b"), "a\\\\b");
    EXPECT_EQ(WithoutEscapes("\\\\\\WAIT"), "\\\\\xE2\x80\x8B\\WAIT");
    // No three backslashes stay together.
    EXPECT_EQ(WithoutEscapes(std::string(7, '\\')).find("\\\\\\"), std::string::npos);
    // An escape is still one: CLS has a key.
    const std::vector<std::uint8_t> cls{'\\', '\\', '\\', 'C', 'L', 'S'};
    EXPECT_TRUE(SurveyForControl(cls, false, {})->untypable.empty());
}

}  // namespace
}  // namespace ombrix
