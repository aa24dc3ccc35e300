/*
 * Surveys one text file without typing it and prints what an FM77AV keyboard cannot type, followed
 * by a summary with two typing times. The file is checked twice, once with no line wait and once
 * with the BASIC line wait; the listing and the counts come from the first pass, and only the
 * duration from the second. The exit code tells whether anything was untypable.
 */
#include "app/check_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "base/message_table.h"
#include "keyboard/auto_type_file.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/text_check.h"

namespace ombrix {

int RunCheckCommand(const CommandLine& options) {
    const std::uint64_t charWaitMs = options.charWaitMs.value_or(0);
    // Only the second pass uses this wait. With a line wait of 200 and a character wait of 10, the
    // passes run at {0, 10} and {200, 10}.
    const std::uint64_t basicWaitMs = options.lineWaitMs.value_or(KeyboardController::kBasicLineWaitMs);
    const std::optional<TextCheck> plain = CheckAutoTypeFile(options.checkFile, TypingPace{0, charWaitMs});
    if (!plain) return kCheckUnreadable;
    const std::optional<TextCheck> basic =
        CheckAutoTypeFile(options.checkFile, TypingPace{basicWaitMs, charWaitMs});
    // The file is read anew for the second pass, so it can fail here even after the first pass
    // succeeded. Nothing has been printed yet in either case.
    if (!basic) return kCheckUnreadable;
    const TextSurvey& survey = plain->survey;
    for (const UntypableCharacter& u : survey.untypable) std::printf("%s\n", UntypableLine(u).c_str());
    const MessageId summary = survey.lines == 1 ? MessageId::CheckSummaryOneLine : MessageId::CheckSummary;
    const std::string text = FormatMessage(MessageEntryOf(summary).Text(DisplayLanguage()),
                                           {{"file", options.checkFile},
                                            {"lines", WithThousands(survey.lines)},
                                            {"characters", WithThousands(survey.characters)},
                                            {"untypable", WithThousands(survey.untypable.size())},
                                            {"plain", DurationText(survey.ms)},
                                            {"basic", DurationText(basic->survey.ms)},
                                            {"lineWait", std::to_string(basicWaitMs)},
                                            {"charWait", std::to_string(charWaitMs)}});
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    return survey.untypable.empty() ? kCheckAllTypable : kCheckSomeUntypable;
}

}  // namespace ombrix
