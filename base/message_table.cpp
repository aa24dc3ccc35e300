#include "base/message_table.h"

#include <array>

namespace ombrix {
namespace {

using enum MessageId;

constexpr std::array<MessageEntry, static_cast<std::size_t>(Count)> kMessages{{
    {PortDoesNotOpen, "PortDoesNotOpen", "{port} does not open: {reason}.",
     "{port} を開けません（{reason}）。"},
    {PortDoesNotOpenHelp, "PortDoesNotOpenHelp", "{port} does not open: {reason}. {help}",
     "{port} を開けません（{reason}）。{help}"},
    {PortFailed, "PortFailed", "COM{port} failed: {reason}", "COM{port} でエラーが起きました（{reason}）"},
    {PortDoesNotAnswer, "PortDoesNotAnswer", "COM{port} does not answer; trying it again every few seconds.",
     "COM{port} が応答しません。数秒おきに試し直します。"},
    {PortAppeared, "PortAppeared", "COM{port} appeared; connecting.",
     "COM{port} が見つかりました。接続します。"},
    {KeyQueueFull, "KeyQueueFull",
     "The key queue is full ({events} events): keys typed now are dropped until the transmitter takes the "
     "queued ones.",
     "キーバッファがいっぱいです（{events} "
     "イベント）。たまったキーを送信機が受け取るまで、いま打ったキーは捨てられます。"},
    {KeyDroppedWhileFull, "KeyDroppedWhileFull", "1 typed key was dropped while the key queue was full.",
     "キーバッファがいっぱいの間に打ったキーを 1 個捨てました。"},
    {KeysDroppedWhileFull, "KeysDroppedWhileFull",
     "{count} typed keys were dropped while the key queue was full.",
     "キーバッファがいっぱいの間に打ったキーを {count} 個捨てました。"},
    {CharacterHasNoKey, "CharacterHasNoKey",
     "1 character has no FM77AV key (first: {first}, line {line}); typed as a space",
     "FM77AV のキーにない文字が 1 文字あります（最初は {line} 行目の {first}）。空白として入力します"},
    {CharactersHaveNoKey, "CharactersHaveNoKey",
     "{count} characters have no FM77AV key (first: {first}, line {line}); typed as spaces",
     "FM77AV のキーにない文字が {count} 文字あります（最初は {line} 行目の {first}）。空白として入力します"},
    {TextTooLarge, "TextTooLarge", "The text is too large to auto-type ({length} bytes, at most {limit}).",
     "テキストが大きすぎて自動入力できません（{length} バイト、上限 {limit} バイト）。"},
    {FileIsNotAFile, "FileIsNotAFile", "\"{file}\" is not a file; not auto-typing it.",
     "「{file}」はファイルではないので、自動入力しません。"},
    {FileIsMissing, "FileIsMissing", "Cannot open \"{file}\" for auto-type: no such file.",
     "自動入力する「{file}」が見つかりません。"},
    {FileDoesNotOpen, "FileDoesNotOpen", "Cannot open \"{file}\" for auto-type.",
     "自動入力する「{file}」を開けません。"},
    {FileDoesNotRead, "FileDoesNotRead", "Cannot read \"{file}\"; not auto-typing it.",
     "「{file}」を読み込めないので、自動入力しません。"},
    {FileTooLarge, "FileTooLarge", "\"{file}\" is too large to auto-type ({size} bytes, at most {limit}).",
     "「{file}」は大きすぎて自動入力できません（{size} バイト、上限 {limit} バイト）。"},
    {FileNeedsTooMuchMemory, "FileNeedsTooMuchMemory", "Not enough memory to auto-type \"{file}\".",
     "メモリが足りないので「{file}」を自動入力できません。"},
    {FileReadShort, "FileReadShort", "Cannot read all of \"{file}\"; not auto-typing it.",
     "「{file}」を最後まで読み込めないので、自動入力しません。"},
    {ComLogSaved, "ComLogSaved", "{result} as {where}", "{result}: {where}"},
    {ComLogNotSaved, "ComLogNotSaved", "{result} ({where})", "{result}（{where}）"},
    {SettingsDamaged, "SettingsDamaged",
     "The settings file is damaged ({problem}); defaults are used for what it lacks. It could not be set "
     "aside, so it stays as it is and no setting is saved in this run.",
     "設定ファイルが壊れています（{problem}"
     "）。読めない項目には既定値を使います。ファイルを退避できなかったので"
     "そのまま残し、今回は設定を保存しません。"},
    {SettingsDamagedAndKept, "SettingsDamagedAndKept",
     "The settings file is damaged ({problem}); defaults are used for what it lacks. It is kept as {kept}.",
     "設定ファイルが壊れています（{problem}）。読めない項目には既定値を使います。元のファイルは {kept} "
     "に残してあります。"},
    {SettingsNotSaved, "SettingsNotSaved", "Cannot save the settings to {path}: {reason}.",
     "設定を {path} に保存できません（{reason}）。"},
    {LogNotWritten, "LogNotWritten", "Cannot write the log {path}: {reason}; going on without it.",
     "ログ {path} に書き込めません（{reason}）。ログなしで続けます。"},
    {LogNotCopied, "LogNotCopied",
     "Cannot copy the console into the log {path}: {reason}; going on without it.",
     "コンソールの出力をログ {path} に写せません（{reason}）。ログなしで続けます。"},
    {DemoKey, "DemoKey", "{line}", "{line}"},
    {DemoViolation, "DemoViolation", "Demo transmitter: violation: {text}", "デモ送信機: 手順違反: {text}"},
    {StatusDisconnected, "StatusDisconnected", "Disconnected", "未接続"},
    {StatusInitializing, "StatusInitializing", "Initializing", "初期化中"},
    {StatusHandshake, "StatusHandshake", "Handshake", "ハンドシェイク中"},
    {StatusSelfTest, "StatusSelfTest", "Running Self Test", "自己診断中"},
    {StatusEnteringSampler, "StatusEnteringSampler", "Entering the Sampler Mode",
     "サンプラーモードに切り替え中"},
    {StatusFinalConfiguration, "StatusFinalConfiguration", "Final Configuration", "最終設定中"},
    {StatusReady, "StatusReady", "Ready", "準備完了"},
    {StatusClosingConnection, "StatusClosingConnection", "Closing Connection", "切断中"},
    {StatusClosed, "StatusClosed", "Closed", "切断済み"},
    {StatusDeviceIoError, "StatusDeviceIoError", "Device I/O Error", "デバイス入出力エラー"},
    {ConditionInitializationTimeOut, "ConditionInitializationTimeOut", "CONDITION:INITIALIZATION TIME OUT",
     "状態:初期化タイムアウト"},
    {ConditionPacketSendFailure, "ConditionPacketSendFailure", "CONDITION:PACKET_SEND_FAILURE",
     "状態:パケット送信失敗"},
    {ConditionDeviceNotFound, "ConditionDeviceNotFound", "CONDITION:IR-DEVICE NOT FOUND",
     "状態:赤外線デバイスが見つかりません"},
    {ConditionTextTooLarge, "ConditionTextTooLarge", "CONDITION:TEXT OVER 16 MiB",
     "状態:テキストが 16 MiB を超えています"},
    {AutoTypingTimeLeft, "AutoTypingTimeLeft", "AUTO TYPING... {percent}% {left} left",
     "自動入力中... {percent}% 残り {left}"},
    {AutoTypingWaits, "AutoTypingWaits", "AUTO TYPING... {percent}% waiting",
     "自動入力中... {percent}% 送信機待ち"},
    {LabelCredit, "LabelCredit", "An infrared keyboard for the FM77AV", "FM77AV 赤外線キーボード"},
    {LabelExit, "LabelExit", "EXIT(Shift+ESC)", "終了(Shift+ESC)"},
    {LabelAutoType, "LabelAutoType", "AUTO-TYPE", "自動入力"},
    {LabelAutoTypeBasic, "LabelAutoTypeBasic", "AUTO-TYPE(BASIC)", "自動入力(BASIC)"},
    {LabelStop, "LabelStop", "STOP", "中止"},
    {LabelSaveComLog, "LabelSaveComLog", "Save COM Log for Debugging", "デバッグ用に通信ログを保存"},
    {LabelDemo, "LabelDemo", "DEMO", "デモ"},
}};

constexpr bool RowsFollowTheEnum() {
    for (std::size_t i = 0; i < kMessages.size(); ++i) {
        if (static_cast<std::size_t>(kMessages[i].id) != i) return false;
    }
    return true;
}
static_assert(RowsFollowTheEnum(), "the table's rows follow MessageId");

}  // namespace

const MessageEntry& MessageEntryOf(MessageId id) {
    return kMessages.at(static_cast<std::size_t>(id));
}

std::string FormatMessage(std::string_view text, MessageArgs args, bool forPanel) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find('{', at);
        const std::size_t close = open == std::string_view::npos ? open : text.find('}', open);
        if (close == std::string_view::npos) break;
        out.append(text.substr(at, open - at));
        const std::string_view name = text.substr(open + 1, close - open - 1);
        const MessageArg* found = nullptr;
        for (const MessageArg& arg : args) {
            if (arg.name == name) found = &arg;
        }
        if (found == nullptr) {
            out.append(text.substr(open, close - open + 1));
        } else {
            out.append(forPanel && !found->panel.empty() ? found->panel : found->value);
        }
        at = close + 1;
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

}  // namespace ombrix
