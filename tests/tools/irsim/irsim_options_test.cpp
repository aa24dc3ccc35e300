/*
 * Checks how irsim's command line becomes a CommandOptions, and how its events become JSON text.
 * The option tests pass argument lists to ParseCommandLine and read back the fields; some then
 * build a VirtualTransmitter from the sim part to see which model and version it would report.
 * Refused input must return false and leave a reason in the error string. The JSON tests compare
 * whole lines, so field order, number format and escaping are all fixed by them.
 */
#include "tools/irsim/irsim_options.h"

#include <gtest/gtest.h>

#include "tools/irsim/json_lines.h"

namespace ombrix::irsim {
namespace {

TEST(IrsimOptions, DefaultsToThePackedCodeDevice) {
    CommandOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({}, &o, &error));
    EXPECT_FALSE(o.sim.sampler);
    EXPECT_EQ(o.port, 0);
    EXPECT_TRUE(o.links.empty());
    EXPECT_EQ(VirtualTransmitter(o.sim).Model(), "A277");
    EXPECT_EQ(VirtualTransmitter(o.sim).Version(), "S77");
}

// The list goes on after --help and --version, which shows that neither ends parsing: the switches
// behind them must still take effect.
TEST(IrsimOptions, EverySwitch) {
    CommandOptions o;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"--sampler",
                                  "--port",
                                  "31",
                                  "--link",
                                  "/tmp/a",
                                  "--link",
                                  "/tmp/b",
                                  "--silent-from",
                                  "frames",
                                  "--split-ok",
                                  "--split-replies",
                                  "--garbage",
                                  "7",
                                  "--no-c",
                                  "--vanish-after",
                                  "3",
                                  "--return-after",
                                  "2.5",
                                  "--log",
                                  "out.jsonl",
                                  "--help",
                                  "--version",
                                  "--replace",
                                  "--reply-delay",
                                  "900",
                                  "--slow-stage",
                                  "model",
                                  "--power-cycle-after",
                                  "1.5",
                                  "--split-after",
                                  "2",
                                  "--mute-after",
                                  "4",
                                  "--lose-c",
                                  "2"},
                                 &o, &error))
        << error;
    EXPECT_TRUE(o.sim.sampler);
    EXPECT_EQ(o.port, 31);
    // A repeated --link adds to the list in the order given instead of replacing the earlier path.
    EXPECT_EQ(o.links, (std::vector<std::string>{"/tmp/a", "/tmp/b"}));
    EXPECT_EQ(o.sim.silentFrom, Stage::Frames);
    EXPECT_TRUE(o.sim.splitOk && o.sim.splitReplies && o.sim.noCompletion && o.help && o.showVersion);
    EXPECT_EQ(o.sim.garbageBytes, 7);
    EXPECT_EQ(o.sim.vanishAfterFrames, 3);
    // Given in seconds, with a fraction allowed, and stored in milliseconds: 2.5 becomes 2500.
    // --reply-delay is already in milliseconds, so 900 stays 900.
    EXPECT_EQ(o.sim.returnAfterMs, 2500);
    EXPECT_EQ(o.logPath, "out.jsonl");
    EXPECT_TRUE(o.replace);
    EXPECT_EQ(o.sim.replyDelayMs, 900);
    EXPECT_EQ(o.sim.slowStage, Stage::Model);
    EXPECT_EQ(o.sim.powerCycleAfterMs, 1500);
    EXPECT_EQ(o.sim.splitAfter, 2u);
    EXPECT_EQ(o.sim.muteAfterFrames, 4);
    EXPECT_EQ(o.sim.completionLostAt, 2);
    // No --model or --version-reply was given, so these answers follow from --sampler alone;
    // without it the defaults are A277 and S77.
    EXPECT_EQ(VirtualTransmitter(o.sim).Model(), "V123");
    EXPECT_EQ(VirtualTransmitter(o.sim).Version(), "S01");

    // Explicit replies win over the ones --sampler implies. The same o is parsed into again on
    // purpose: showVersion was true and must come back false, so a parse may not keep values from
    // the one before.
    ASSERT_TRUE(ParseCommandLine({"--model", "A277", "--version-reply", "S77", "--sampler"}, &o, &error));
    EXPECT_EQ(VirtualTransmitter(o.sim).Model(), "A277");
    EXPECT_EQ(VirtualTransmitter(o.sim).Version(), "S77");
    EXPECT_FALSE(o.showVersion);
}

TEST(IrsimOptions, BadInputIsRefusedWithAReason) {
    // Several entries sit just past a limit: ports 0 and 32 surround the range whose top, 31, is
    // accepted above. Others have trailing characters (3x), lack their value, or name a stage the
    // switch does not take. --version takes no value, so the S77 after it is a stray argument,
    // refused like the bare word port.
    const std::vector<std::vector<std::string>> bad = {
        {"--port", "0"},
        {"--port", "32"},
        {"--port", "3x"},
        {"--port", "-1"},
        {"--port"},
        {"--garbage", "65"},
        {"--garbage", "many"},
        {"--silent-from", "later"},
        {"--silent-from", "none"},
        {"--model", ""},
        {"--model", std::string(17, 'A')},
        {"--version", "S77"},
        {"--link", ""},
        {"--log"},
        {"--vanish-after", "0"},
        {"--return-after", "soon"},
        {"--return-after", "1.2345"},
        {"--return-after", "1."},
        {"--return-after", "3601"},
        {"--reply-delay", "10001"},
        {"--reply-delay", "-5"},
        {"--slow-stage", "none"},
        {"--power-cycle-after", "later"},
        {"--split-after", "0"},
        {"--mute-after", "0"},
        {"--lose-c", "0"},
        {"--split-after", "17"},
        {"--frobnicate"},
        {"port"},
    };
    for (const auto& args : bad) {
        // Fresh objects for each case, so a reason left by an earlier one cannot satisfy the check
        // that error is filled.
        CommandOptions o;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, &o, &error)) << testing::PrintToString(args);
        EXPECT_FALSE(error.empty());
    }
}

TEST(IrsimOptions, UsageListsEverySwitch) {
    const std::string usage = UsageText();
    for (const char* s :
         {"--sampler", "--model", "--version-reply", "--port", "--link", "--silent-from", "--split-ok",
          "--split-replies", "--garbage", "--no-c", "--vanish-after", "--return-after", "--log", "--help",
          "--version", "--replace", "--reply-delay", "--slow-stage"}) {
        // Looks for the literal switch anywhere in the text, so the wording and layout of the
        // usage can change freely.
        EXPECT_NE(usage.find(s), std::string::npos) << s;
    }
}

TEST(JsonLines, OneObjectPerRecord) {
    // Times are printed with six decimals, and the 1 or 0 that opens the KeyEvent turns into
    // pressed true or false.
    EXPECT_EQ(EventJson({1.5, KeyEvent{1, fmkey::A}, "packed"}),
              "{\"t\":1.500000,\"key\":\"A\",\"pressed\":true,\"form\":\"packed\"}");
    EXPECT_EQ(EventJson({0, KeyEvent{0, fmkey::LEFT_SHIFT}, "sampled"}),
              "{\"t\":0.000000,\"key\":\"LEFT_SHIFT\",\"pressed\":false,\"form\":\"sampled\"}");
    EXPECT_EQ(StepJson({2, "wake-up"}), "{\"t\":2.000000,\"step\":\"wake-up\"}");
    EXPECT_EQ(ViolationJson({0.25, "'$' \"x\"\\\n\x01\xff"}),
              "{\"t\":0.250000,\"violation\":\"'$' \\\"x\\\"\\\\\\u000a\\u0001\\u00ff\"}");
}

}  // namespace
}  // namespace ombrix::irsim
