#pragma once

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/language.h"

// Every message the program says to its user, one entry each: an identifier
// and its English and Japanese texts, in the table of message_table.cpp,
// whose rows follow this enum. Arguments are named in the text ("{port}"), so another language
// may put them in its own order.
//
// To add a message: a name in MessageId (before Count), a row at the same
// place in the table with its texts, and Report(MessageId::Name, {{"arg",
// value}}) where it is said (user_message.h). One sentence, one entry: a
// singular and a plural are two entries.
namespace ombrix {

enum class MessageId {
    PortDoesNotOpen,
    PortDoesNotOpenHelp,
    PortFailed,
    PortDoesNotAnswer,
    PortAppeared,
    KeyQueueFull,
    KeyDroppedWhileFull,
    KeysDroppedWhileFull,
    CharacterHasNoKey,
    CharactersHaveNoKey,
    TextTooLarge,
    FileIsNotAFile,
    FileIsMissing,
    FileDoesNotOpen,
    FileDoesNotRead,
    FileTooLarge,
    FileNeedsTooMuchMemory,
    FileReadShort,
    ComLogSaved,
    ComLogNotSaved,
    SettingsDamaged,
    SettingsDamagedAndKept,
    SettingsNotSaved,
    LogNotWritten,
    LogNotCopied,
    DemoKey,
    DemoViolation,
    StatusDisconnected,
    StatusInitializing,
    StatusHandshake,
    StatusSelfTest,
    StatusEnteringSampler,
    StatusFinalConfiguration,
    StatusReady,
    StatusClosingConnection,
    StatusClosed,
    StatusDeviceIoError,
    ConditionInitializationTimeOut,
    ConditionPacketSendFailure,
    ConditionDeviceNotFound,
    ConditionTextTooLarge,
    AutoTypingTimeLeft,
    AutoTypingWaits,
    LabelCredit,
    LabelExit,
    LabelAutoType,
    LabelAutoTypeBasic,
    LabelStop,
    LabelSaveComLog,
    LabelDemo,
    AutoTypingTimeLeftShort,
    AutoTypingLineTimeLeft,
    AutoTypingLineTime,
    AutoTypingLine,
    AutoTypingWaitsShort,
    AutoTypingLineWaits,
    TextTyped,
    TextTypedWithNoKey,
    TextStopped,
    TextStoppedWithNoKey,
    TextStoppedNotKept,
    TextStoppedNotKeptWithNoKey,
    NoLineToTypeFrom,
    LineTypedAgain,
    ResumeOffered,
    ResumeOfferedChanged,
    ResumeFileGone,
    ResumeFileChanged,
    LabelResume,
    PadConnected,
    PadDisconnected,
    PadPresetChosen,
    MapFileLineSkipped,
    MapFileTooLarge,
    KeyMapRead,
    PadMapRead,
    LearnKeysOn,
    LearnKeysOff,
    LearnedKey,
    LearnedKeyUnmapped,
    LearnedKeyWithoutName,
    LearnedPadButton,
    LearnedPadButtonUnmapped,
    LearnBindNext,
    LearnBindWritten,
    LearnBindNotWritten,
    LearnBindNotKept,
    PadsUnavailable,
    PadMappingsRead,
    PadMappingsNotRead,
    XInputMissing,
    ControlOtherRunning,
    ControlUnavailable,
    ControlBadJson,
    ControlUnknownCmd,
    ControlBadField,
    ControlTooLong,
    ControlNoSuchFile,
    ControlNotReady,
    ControlTimeout,
    ControlBusyPort,
    ControlTooManyClients,
    ControlRefused,
    ClientNoOmbrix,
    ClientNoAnswer,
    ClientFailed,
    ClientNotReadyInTime,
    ClientStillTyping,
    ClientJobEnded,
    ClientUntypable,
    ClientNothingSent,
    CheckSummaryOneLine,
    CheckSummary,
    RefusedNotReady,
    RefusedNoDemo,
    RefusedNoSuchPort,
    RefusedNothingToResume,
    DropRefused,
    PasteWithoutMemory,
    DropOfSeveral,
    PortHungTryingAnother,
    OptionUnknown,
    OptionTakesNoValue,
    OptionNeedsValue,
    OptionGivenTwice,
    OptionNeedsMilliseconds,
    OptionNeedsLineNumber,
    OptionNeedsFileName,
    PortNumberBad,
    OneFileToType,
    LangBad,
    ControlNeedsAddress,
    TimeoutBad,
    ClientActionTwice,
    FromLineNeedsFile,
    ClientOnlyOptions,
    ClientTakesOnly,
    BasicNeedsSend,
    TypeFileDoesNotOpen,
    FromLinePastEnd,
    DemoTransmitterOn,
    NoTransmitterUsingDemo,
    CloseNotConfirmed,
    FileChooserDoesNotRun,
    FileChooserFailed,
    NoFileChooser,
    FolderNotReturned,
    NoPadConnected,
    ComLogFolderIsSystem,
    ComLogFolderIsReadOnly,
    SettingsFileProblem,
    AutoTypingGoesOn,
    LeavingKeysNotSent,
    LeavingReleaseNotSent,
    LeavingReleasesNotSent,
    PortSilentAtHandshake,
    PortSilentAtModel,
    PortSilentAtSetUp,
    TextName,
    TextNameAtStart,
    CountOneLine,
    CountLines,
    CountOneCharacter,
    CountCharacters,
    NoKeyAtLine,
    NoKeyAtLines,
    NoKeyAtLinesAndMore,
    TextIsBytes,
    AutoTypingEncoding,
    AutoTypingFrom,
    UntypableTypedAsSpace,
    UntypableSkipped,
    UntypableMore,
    TextNeedsTooMuchMemory,
    AutoTypingWaitsForLink,
    ClipboardText,
    OptionNeedsScale,
    ControlFolderNotMade,
    ControlFolderNotSeen,
    ControlFolderNotAFolder,
    ControlFolderOfAnother,
    ControlFolderOpen,
    ControlPathBad,
    ControlPathNotASocket,
    ControlNoSocket,
    ControlSocketNotMade,
    ControlNotListening,
    ControlNotWatched,
    ControlNoUser,
    ControlNoPermissions,
    ControlNoUserName,
    ControlNoEvent,
    ControlPipeNotMade,
    ConnectFailed,
    ConnectNoPipe,
    ConnectPipeNotOpen,
    ConnectPipeBusy,
    ClientRefused,
    StatusPort,
    StatusPortDemo,
    StatusMode,
    StatusJob,
    StatusQueuedJobs,
    SettingsTooLarge,
    SettingsNoEquals,
    SettingsUnknownKey,
    SettingsBadValue,
    SettingsUnreadable,
    DetailAfterColon,
    DetailText,
    DetailNotAnObject,
    DetailCommand,
    DetailFileTooLarge,
    DetailPortNotListed,
    DetailAtMostClients,
    DetailJobStillRunning,
    FieldNotString,
    FieldMissing,
    FieldNotBool,
    FieldNotInRange,
    FieldNotAChoice,
    FieldPathNotAbsolute,
    FieldFromLinePastEnd,
    FieldTextOrPath,
    FieldNoSuchJob,
    FieldNoSuchKey,
    FieldEventsNotAList,
    FieldEventsUnknown,
    FieldLearnKeyWithoutOn,
    PortHelpJoinGroup,
    PortHelpRootOnly,
    PortHelpPlugIn,
    PortHelpNotSerial,
    NoPortOpens,
    MapLineProblem,
    MapNoEquals,
    MapUnknownHostKey,
    MapUnknownButton,
    MapNoKey,
    MapUnknownKey,
    MapAfterTheKey,
    MapTurboRate,
    MapAfterTheRate,
    Count
};

struct Message;

// One value for a "{name}" of the text; `panel` (when not empty) stands in
// for it on the message line, whose font has only ASCII. A nested message
// ("28 lines") is said in the language of the text around it.
struct MessageArg {
    MessageArg(std::string_view n, std::string v, std::string p = {})
        : name(n), value(std::move(v)), panel(std::move(p)) {}
    MessageArg(std::string_view n, Message nested);

    std::string_view name;
    std::string value;
    std::string panel;
    std::shared_ptr<const Message> nested;
};
using MessageArgs = std::initializer_list<MessageArg>;

// A message with its arguments, to be said later or inside another.
struct Message {
    MessageId id = MessageId::Count;  // Count: none
    std::vector<MessageArg> args;

    std::string Text(Language language, bool forPanel = false) const;
};

struct MessageEntry {
    MessageId id;
    std::string_view name;      // the identifier as written in the log and tests
    std::string_view english;   // the text, with "{name}" for each argument
    std::string_view japanese;  // the same, for the Japanese user

    std::string_view Text(Language language) const {
        return language == Language::Japanese ? japanese : english;
    }
};

const MessageEntry& MessageEntryOf(MessageId id);

// The text with its arguments in place; a "{name}" no argument has stays as
// written. `forPanel` takes each argument's panel form where it has one;
// nested messages are said in `language`.
std::string FormatMessage(std::string_view text, MessageArgs args, bool forPanel = false,
                          Language language = Language::English);
std::string FormatMessage(std::string_view text, const std::vector<MessageArg>& args, bool forPanel = false,
                          Language language = Language::English);
// The entry's text in a language with its arguments in place.
std::string MessageText(MessageId id, Language language, MessageArgs args = {}, bool forPanel = false);

}  // namespace ombrix
