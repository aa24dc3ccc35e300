#include "app/check_command.h"

#include <cstdio>
#include <optional>
#include <string>

#include "keyboard/auto_type_file.h"
#include "keyboard/keyboard_controller.h"
#include "keyboard/text_check.h"

namespace ombrix {

int RunCheckCommand(const CommandLine& options) {
    const std::uint64_t charWaitMs = options.charWaitMs.value_or(0);
    const std::uint64_t basicWaitMs = options.lineWaitMs.value_or(KeyboardController::kBasicLineWaitMs);
    const std::optional<TextCheck> plain = CheckAutoTypeFile(options.checkFile, TypingPace{0, charWaitMs});
    if (!plain) return kCheckUnreadable;
    const std::optional<TextCheck> basic =
        CheckAutoTypeFile(options.checkFile, TypingPace{basicWaitMs, charWaitMs});
    if (!basic) return kCheckUnreadable;
    const TextSurvey& survey = plain->survey;
    for (const UntypableCharacter& u : survey.untypable) std::printf("%s\n", UntypableLine(u).c_str());
    const std::string lines = WithThousands(survey.lines) + (survey.lines == 1 ? " line" : " lines");
    const std::string chars = WithThousands(survey.characters);
    const std::string untypable = WithThousands(survey.untypable.size());
    std::printf(
        "%s: %s, %s characters, %s without an FM77AV key; typing takes %s with AUTO-TYPE and %s with "
        "AUTO-TYPE(BASIC) (%llu ms after each line), %llu ms after each character.\n",
        options.checkFile.c_str(), lines.c_str(), chars.c_str(), untypable.c_str(),
        DurationText(survey.ms).c_str(), DurationText(basic->survey.ms).c_str(),
        static_cast<unsigned long long>(basicWaitMs), static_cast<unsigned long long>(charWaitMs));
    std::fflush(stdout);
    return survey.untypable.empty() ? kCheckAllTypable : kCheckSomeUntypable;
}

}  // namespace ombrix
