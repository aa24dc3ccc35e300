/*
 * Checks which message the board shows as time passes and others arrive. The fixture posts each
 * message through Take with the current time and reads the result back through Line, both on a
 * manual clock, so no test really waits. Errors hold the line until a newer error or a fitting
 * Ready, while notices run out by time and demo echoes are read separately.
 */
#include "app/panel/message_board.h"

#include <gtest/gtest.h>

#include <string>

namespace ombrix {
namespace {

class Board : public ::testing::Test {
protected:
    // A message said now, as the sink posts it.
    void Say(MessageId id, const std::string& text) {
        message.text = text;
        message.id = id;
        // The one message object is reused, so the serial is what differs when the same id and
        // text are said twice.
        ++message.serial;
        board.Take(message, ClockNow());
    }
    // Ready travels as an ordinary message whose id is MessageId::Count and whose text is empty.
    void Ready() { Say(MessageId::Count, ""); }
    std::string Line() { return board.Line(ClockNow()); }

    ScopedManualClock clock;
    UserMessage message;
    MessageBoard board;
};

// The damaged settings file is said at start-up; Ready comes 3 s later.
TEST_F(Board, AnErrorStaysUntilItsCauseIsGoneOrANewerOneReplacesIt) {
    Say(MessageId::SettingsDamaged, "The settings file is damaged");
    clock->AdvanceMilliseconds(3000);
    Ready();
    EXPECT_EQ(Line(), "The settings file is damaged") << "Ready ends no settings problem";
    clock->AdvanceMilliseconds(60000);
    EXPECT_EQ(Line(), "The settings file is damaged");
    Say(MessageId::PortDoesNotOpen, "COM3 does not open");
    EXPECT_EQ(Line(), "COM3 does not open") << "a newer error";
    Ready();
    EXPECT_EQ(Line(), "") << "a port's failure is over at Ready";
}

TEST_F(Board, NoticesNeverDisplaceAnErrorAndFade) {
    Say(MessageId::ComLogSaved, "Saved comlog.bin as /tmp/comlog.bin");
    EXPECT_EQ(Line(), "Saved comlog.bin as /tmp/comlog.bin");
    // The limit is exclusive: at kNoticeMs - 1 the notice still shows, and at exactly kNoticeMs it
    // is gone.
    clock->AdvanceMilliseconds(MessageBoard::kNoticeMs - 1);
    EXPECT_EQ(Line(), "Saved comlog.bin as /tmp/comlog.bin");
    clock->AdvanceMilliseconds(1);
    EXPECT_EQ(Line(), "") << "faded";

    Say(MessageId::FileIsMissing, "Cannot open \"a.bas\"");
    Say(MessageId::ComLogSaved, "Saved comlog.bin");
    Say(MessageId::DemoKey, "release RETURN");
    EXPECT_EQ(Line(), "Cannot open \"a.bas\"") << "the error stays in front";
    EXPECT_EQ(board.DemoEcho(), "release RETURN") << "echoes on their own line";
    clock->AdvanceMilliseconds(MessageBoard::kNoticeMs);
    EXPECT_EQ(Line(), "Cannot open \"a.bas\"");
}

}  // namespace
}  // namespace ombrix
