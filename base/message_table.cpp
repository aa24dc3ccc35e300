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
     "1 character has no FM77AV key and becomes a space; the first is {first} at line {line}, column "
     "{column}.",
     "FM77AV のキーにない文字が 1 文字あり、空白として入力します（最初は {line} 行目 {column} 文字目の "
     "{first}）。"},
    {CharactersHaveNoKey, "CharactersHaveNoKey",
     "{count} characters have no FM77AV key and become spaces; the first is {first} at line {line}, column "
     "{column}.",
     "FM77AV のキーにない文字が {count} 文字あり、空白として入力します（最初は {line} 行目 {column} "
     "文字目の {first}）。"},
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
    {AutoTypingTimeLeft, "AutoTypingTimeLeft", "AUTO TYPING... line {line}/{lines} {percent}% {left} left",
     "自動入力中... {line}/{lines} 行 {percent}% 残り {left}"},
    {AutoTypingWaits, "AutoTypingWaits", "AUTO TYPING... line {line}/{lines} {percent}% waiting",
     "自動入力中... {line}/{lines} 行 {percent}% 送信機待ち"},
    {LabelCredit, "LabelCredit", "An infrared keyboard for the FM77AV", "FM77AV 赤外線キーボード"},
    {LabelExit, "LabelExit", "EXIT(Shift+ESC)", "終了(Shift+ESC)"},
    {LabelAutoType, "LabelAutoType", "AUTO-TYPE", "自動入力"},
    {LabelAutoTypeBasic, "LabelAutoTypeBasic", "AUTO-TYPE(BASIC)", "自動入力(BASIC)"},
    {LabelStop, "LabelStop", "STOP", "中止"},
    {LabelSaveComLog, "LabelSaveComLog", "Save COM Log for Debugging", "デバッグ用に通信ログを保存"},
    {LabelDemo, "LabelDemo", "DEMO", "デモ"},
    // Shorter forms of the auto-typing line, for a panel too narrow for the one before.
    {AutoTypingTimeLeftShort, "AutoTypingTimeLeftShort", "TYPING line {line}/{lines} {percent}% {left} left",
     "入力中 {line}/{lines} 行 {percent}% 残り {left}"},
    {AutoTypingLineTimeLeft, "AutoTypingLineTimeLeft", "line {line}/{lines} {percent}% {left} left",
     "{line}/{lines} 行 {percent}% 残り {left}"},
    {AutoTypingLineTime, "AutoTypingLineTime", "line {line}/{lines} {percent}% {left}",
     "{line}/{lines} 行 {percent}% {left}"},
    {AutoTypingLine, "AutoTypingLine", "line {line}/{lines} {percent}%", "{line}/{lines} 行 {percent}%"},
    {AutoTypingWaitsShort, "AutoTypingWaitsShort", "TYPING line {line}/{lines} {percent}% waiting",
     "入力中 {line}/{lines} 行 {percent}% 送信機待ち"},
    {AutoTypingLineWaits, "AutoTypingLineWaits", "line {line}/{lines} {percent}% waiting",
     "{line}/{lines} 行 {percent}% 待ち"},
    // {lines}, {characters} and {nokey} are counts with their noun (CountLines, CountOneCharacter …),
    // {where} a NoKeyAt entry.
    {TextTyped, "TextTyped", "Typed {name}: {lines}, {characters} in {time}.",
     "{name} を入力しました: {lines}、{characters}、{time}。"},
    {TextTypedWithNoKey, "TextTypedWithNoKey",
     "Typed {name}: {lines}, {characters} in {time}; {nokey} had no FM77AV key ({where}).",
     "{name} を入力しました: {lines}、{characters}、{time}。FM77AV のキーにない文字が {nokey}（{where}）。"},
    {TextStopped, "TextStopped", "Stopped {name} at line {line} of {total}: {lines}, {characters} in {time}.",
     "{name} の入力を {total} 行中 {line} 行目で中止しました: {lines}、{characters}、{time}。"},
    {TextStoppedWithNoKey, "TextStoppedWithNoKey",
     "Stopped {name} at line {line} of {total}: {lines}, {characters} in {time}; {nokey} had no FM77AV key "
     "({where}).",
     "{name} の入力を {total} 行中 {line} 行目で中止しました: {lines}、{characters}、{time}。FM77AV "
     "のキーにない文字が {nokey}（{where}）。"},
    {TextStoppedNotKept, "TextStoppedNotKept",
     "Stopped {name} at line {line} of {total}: {lines}, {characters} in {time}. Texts that are not files "
     "are "
     "not remembered.",
     "{name} の入力を {total} 行中 {line} 行目で中止しました: {lines}、{characters}、{time}。"
     "ファイルでないテキストは再開できません。"},
    {TextStoppedNotKeptWithNoKey, "TextStoppedNotKeptWithNoKey",
     "Stopped {name} at line {line} of {total}: {lines}, {characters} in {time}; {nokey} had no FM77AV key "
     "({where}). Texts that are not files are not remembered.",
     "{name} の入力を {total} 行中 {line} 行目で中止しました: {lines}、{characters}、{time}。FM77AV "
     "のキーにない文字が {nokey}（{where}）。ファイルでないテキストは再開できません。"},
    {NoLineToTypeFrom, "NoLineToTypeFrom",
     "{name} has {lines} lines; there is no line {line} to type from. Nothing typed.",
     "{name} は {lines} 行しかなく、{line} 行目から入力できません。何も入力していません。"},
    {LineTypedAgain, "LineTypedAgain",
     "Line {line} of {name} is not a numbered BASIC line: it is typed again from its start.",
     "{name} の {line} 行目は行番号つきの BASIC の行ではありません。この行を最初から入力し直します。"},
    {ResumeOffered, "ResumeOffered", "{name} stopped at line {line}: RESUME types from there",
     "{name} は {line} 行目で止まりました: 再開 でそこから入力します"},
    {ResumeOfferedChanged, "ResumeOfferedChanged",
     "{name} stopped at line {line} and has changed since: RESUME types from line {line} of it as it is now",
     "{name} は {line} 行目で止まり、その後変更されています: 再開 で今の内容の {line} 行目から入力します"},
    {ResumeFileGone, "ResumeFileGone", "{name} stopped at line {line}, but the file is gone ({file})",
     "{name} は {line} 行目で止まりましたが、ファイルがありません（{file}）"},
    {ResumeFileChanged, "ResumeFileChanged",
     "{name} has changed since it stopped; typing from line {line} of it as it is now.",
     "{name} は止まった後に変更されています。今の内容の {line} 行目から入力します。"},
    {LabelResume, "LabelResume", "RESUME", "再開"},
    {PadConnected, "PadConnected", "Pad connected: {name} ({preset} preset)",
     "パッド接続: {name}（{preset} プリセット）"},
    {PadDisconnected, "PadDisconnected", "Pad disconnected: {name}", "パッド切断: {name}"},
    {PadPresetChosen, "PadPresetChosen", "Pad keys: {preset} preset.", "パッドのキー: {preset} プリセット。"},
    {MapFileLineSkipped, "MapFileLineSkipped", "{file}: {problem} (skipped)",
     "{file}: {problem}（読み飛ばしました）"},
    {MapFileTooLarge, "MapFileTooLarge", "{file} is too large ({size} bytes, at most {limit}); not read.",
     "{file} は大きすぎます（{size} バイト、上限 {limit}）。読みません。"},
    {KeyMapRead, "KeyMapRead", "{file}: {count} key entries read.",
     "{file}: キーの割り当てを {count} 件読みました。"},
    {PadMapRead, "PadMapRead", "{file}: {count} pad bindings read.",
     "{file}: パッドの割り当てを {count} 件読みました。"},
    {LearnKeysOn, "LearnKeysOn",
     "Learning keys: press a key or a pad button to see its name and the FM77AV key it gives; nothing is "
     "sent meanwhile.",
     "キーの確認: キーかパッドのボタンを押すと、その名前と FM77AV "
     "のどのキーになるかを表示します。その間は何も送りません。"},
    {LearnKeysOff, "LearnKeysOff", "Learning keys is over; keys are sent again.",
     "キーの確認を終えました。キーはまた送られます。"},
    {LearnedKey, "LearnedKey", "{name} (virtual key {vk}, scan code {scan}): DIRECT mode gives {key}.",
     "{name}（仮想キー {vk}、スキャンコード {scan}）: DIRECT モードで {key} になります。"},
    {LearnedKeyUnmapped, "LearnedKeyUnmapped",
     "{name} (virtual key {vk}, scan code {scan}): DIRECT mode gives no FM77AV key.",
     "{name}（仮想キー {vk}、スキャンコード {scan}）: DIRECT モードでは FM77AV のキーになりません。"},
    {LearnedKeyWithoutName, "LearnedKeyWithoutName",
     "A key without a host key name (virtual key {vk}, scan code {scan}): it gives nothing, and keys.map "
     "cannot name it.",
     "ホストキーの名前がないキーです（仮想キー {vk}、スキャンコード {scan}）。何にもならず、keys.map "
     "でも指定できません。"},
    {LearnedPadButton, "LearnedPadButton", "Pad {button}: gives {key}.",
     "パッドの {button}: {key} になります。"},
    {LearnedPadButtonUnmapped, "LearnedPadButtonUnmapped", "Pad {button}: gives no FM77AV key.",
     "パッドの {button}: FM77AV のキーになりません。"},
    {LearnBindNext, "LearnBindNext", "Press the key or pad button that is to give {key}.",
     "{key} にするキーかパッドのボタンを押してください。"},
    {LearnBindWritten, "LearnBindWritten", "{file}: {name} = {key} written.",
     "{file} に {name} = {key} を書きました。"},
    {LearnBindNotWritten, "LearnBindNotWritten", "{file} is not written ({reason}); it stays as it was.",
     "{file} を書けません（{reason}）。元のままです。"},
    {LearnBindNotKept, "LearnBindNotKept",
     "No key map is kept with --no-settings: keys are named, not mapped.",
     "--no-settings ではキーの割り当てを保存しません。キーの名前だけを表示します。"},
    {PadsUnavailable, "PadsUnavailable", "Game pads cannot be used: {reason}.",
     "ゲームパッドを使えません: {reason}。"},
    {PadMappingsRead, "PadMappingsRead", "{count} pad mappings read from {file}.",
     "{file} からパッドのマッピングを {count} 件読みました。"},
    {PadMappingsNotRead, "PadMappingsNotRead", "Pad mappings in {file} not read: {reason}.",
     "{file} のパッドのマッピングを読めません: {reason}。"},
    {XInputMissing, "XInputMissing",
     "XInput is not installed: only pads of the system joystick API are read.",
     "XInput がありません。システムのジョイスティック API のパッドだけを読みます。"},
    {ControlOtherRunning, "ControlOtherRunning",
     "Another Ombrix is running (its control endpoint is {address}); this one runs without one.",
     "別の Ombrix が動いています（制御の窓口は {address}）。こちらは制御の窓口なしで動きます。"},
    {ControlUnavailable, "ControlUnavailable",
     "No control endpoint: {problem}. ombrix --send cannot reach this Ombrix.",
     "制御の窓口を作れません（{problem}）。ombrix --send はこの Ombrix に届きません。"},
    {ControlBadJson, "ControlBadJson", "The line is not a JSON object{detail}.",
     "この行は JSON オブジェクトではありません{detail}。"},
    {ControlUnknownCmd, "ControlUnknownCmd", "No such command{detail}.",
     "そのコマンドはありません{detail}。"},
    {ControlBadField, "ControlBadField", "A field is missing or has a wrong value{detail}.",
     "項目がないか、値が正しくありません{detail}。"},
    {ControlTooLong, "ControlTooLong", "The line is longer than 1 MiB and was skipped{detail}.",
     "行が 1 MiB を超えているので読み飛ばしました{detail}。"},
    {ControlNoSuchFile, "ControlNoSuchFile", "The file cannot be read{detail}.",
     "ファイルを読めません{detail}。"},
    {ControlNotReady, "ControlNotReady", "The transmitter is not Ready{detail}.",
     "送信機が Ready ではありません{detail}。"},
    {ControlTimeout, "ControlTimeout", "The time ran out{detail}.", "時間切れです{detail}。"},
    {ControlBusyPort, "ControlBusyPort", "That port cannot be chosen{detail}.",
     "そのポートは選べません{detail}。"},
    {ControlTooManyClients, "ControlTooManyClients",
     "Too many clients are connected{detail}; try again later.",
     "接続しているクライアントが多すぎます{detail}。あとでもう一度試してください。"},
    {ControlRefused, "ControlRefused", "The request is refused{detail}.", "要求は断られました{detail}。"},
    {ClientNoOmbrix, "ClientNoOmbrix",
     "No Ombrix is running ({problem}). Start one first (\"ombrix\", or \"ombrix --demo\" to try without a "
     "transmitter), then send again.",
     "Ombrix が動いていません（{problem}）。先に起動してから（\"ombrix\"、送信機なしで試すなら \"ombrix "
     "--demo\"）もう一度送ってください。"},
    {ClientNoAnswer, "ClientNoAnswer", "The running Ombrix did not answer.",
     "動いている Ombrix が応えませんでした。"},
    {ClientFailed, "ClientFailed", "Cannot reach Ombrix: {problem}.", "Ombrix に届きません（{problem}）。"},
    {ClientNotReadyInTime, "ClientNotReadyInTime", "The transmitter did not reach Ready within {seconds} s.",
     "{seconds} 秒以内に送信機が Ready になりませんでした。"},
    {ClientStillTyping, "ClientStillTyping", "Job {job} is still being typed after {seconds} s.",
     "ジョブ {job} は {seconds} 秒たってもまだ入力中です。"},
    {ClientJobEnded, "ClientJobEnded", "Job {job} was {result}.",
     "ジョブ {job} は {result} で終わりました。"},
    {ClientUntypable, "ClientUntypable", "Line {line}, column {col}: {code} {char} has no FM77AV key.",
     "{line} 行 {col} 文字目: {code} {char} には FM77AV のキーがありません。"},
    {ClientNothingSent, "ClientNothingSent", "Nothing was sent (--strict).",
     "何も送りませんでした（--strict）。"},
    {CheckSummaryOneLine, "CheckSummaryOneLine",
     "{file}: 1 line, {characters} characters, {untypable} without an FM77AV key; typing takes {plain} with "
     "AUTO-TYPE and {basic} with AUTO-TYPE(BASIC) ({lineWait} ms after each line), {charWait} ms after each "
     "character.",
     "{file}: 1 行、{characters} 文字（FM77AV のキーで打てない文字 {untypable} 個）。"
     "入力にかかる時間は自動入力で {plain}、自動入力(BASIC) で {basic}"
     "（1 行ごとに {lineWait} ms、1 文字ごとに {charWait} ms 待つ）。"},
    {CheckSummary, "CheckSummary",
     "{file}: {lines} lines, {characters} characters, {untypable} without an FM77AV key; typing takes "
     "{plain} with AUTO-TYPE and {basic} with AUTO-TYPE(BASIC) ({lineWait} ms after each line), {charWait} "
     "ms after "
     "each character.",
     "{file}: {lines} 行、{characters} 文字（FM77AV のキーで打てない文字 {untypable} 個）。"
     "入力にかかる時間は自動入力で {plain}、自動入力(BASIC) で {basic}"
     "（1 行ごとに {lineWait} ms、1 文字ごとに {charWait} ms 待つ）。"},
    {RefusedNotReady, "RefusedNotReady", "Not now: the link is not Ready.",
     "いまはできません。送信機との接続が準備完了になっていません。"},
    {RefusedNoDemo, "RefusedNoDemo", "The demo transmitter starts only while no transmitter answers.",
     "デモ送信機は、応答する送信機がないときだけ使えます。"},
    {RefusedNoSuchPort, "RefusedNoSuchPort", "COM{port} is not among the ports found.",
     "COM{port} は見つかったポートの中にありません。"},
    {RefusedNothingToResume, "RefusedNothingToResume", "Nothing to resume: no file stopped before its end.",
     "再開するファイルはありません。"},
    {DropRefused, "DropRefused", "Not typing the dropped file: the link is not Ready.",
     "送信機との接続が準備完了になっていないので、ドロップされたファイルは入力しません。"},
    {PasteWithoutMemory, "PasteWithoutMemory", "Not enough memory for the clipboard text; not pasting it.",
     "メモリが足りないので、クリップボードのテキストを入力しません。"},
    {DropOfSeveral, "DropOfSeveral", "{count} files dropped; typing only the first, \"{file}\".",
     "{count} 個のファイルがドロップされました。最初の「{file}」だけを入力します。"},
    {PortHungTryingAnother, "PortHungTryingAnother", "COM{port} does not answer; trying COM{other}.",
     "COM{port} が応答しません。COM{other} に接続します。"},
    {OptionUnknown, "OptionUnknown", "unknown option \"{option}\"",
     "「{option}」というオプションはありません"},
    {OptionTakesNoValue, "OptionTakesNoValue", "{option} takes no value", "{option} には値を付けられません"},
    {OptionNeedsValue, "OptionNeedsValue", "{option} needs a value", "{option} には値が必要です"},
    {OptionGivenTwice, "OptionGivenTwice", "{option} given twice", "{option} が二度指定されています"},
    {OptionNeedsMilliseconds, "OptionNeedsMilliseconds",
     "{option} needs milliseconds from {low} to {high}, not \"{value}\"",
     "{option} には {low} から {high} までのミリ秒を指定してください（「{value}」は使えません）"},
    {OptionNeedsLineNumber, "OptionNeedsLineNumber",
     "{option} needs a line number from {low} to {high}, not \"{value}\"",
     "{option} には {low} から {high} までの行番号を指定してください（「{value}」は使えません）"},
    {OptionNeedsFileName, "OptionNeedsFileName", "{option} needs a file name",
     "{option} にはファイル名が必要です"},
    {PortNumberBad, "PortNumberBad", "--port needs a port number from 1 to 31, not \"{value}\"",
     "--port には 1 から 31 までのポート番号を指定してください（「{value}」は使えません）"},
    {OneFileToType, "OneFileToType", "only one file can be typed (--type or --type-basic)",
     "入力できるファイルは一つだけです（--type か --type-basic）"},
    {LangBad, "LangBad", "--lang needs en or ja, not \"{value}\"",
     "--lang には en か ja を指定してください（「{value}」は使えません）"},
    {ControlNeedsAddress, "ControlNeedsAddress", "--control needs a socket path or pipe name",
     "--control にはソケットのパスかパイプの名前が必要です"},
    {TimeoutBad, "TimeoutBad", "--timeout needs a number of seconds above 0, not \"{value}\"",
     "--timeout には 0 より大きい秒数を指定してください（「{value}」は使えません）"},
    {ClientActionTwice, "ClientActionTwice", "only one of --send, --send-file, --send-key and --status",
     "--send、--send-file、--send-key、--status は一つだけ指定できます"},
    {FromLineNeedsFile, "FromLineNeedsFile", "--from-line needs a file to type (--type or --type-basic)",
     "--from-line には入力するファイルが必要です（--type か --type-basic）"},
    {ClientOnlyOptions, "ClientOnlyOptions",
     "--basic, --wait, --timeout and --strict go with --send, --send-file, --send-key or --status",
     "--basic、--wait、--timeout、--strict は --send、--send-file、--send-key、--status と一緒に使います"},
    {ClientTakesOnly, "ClientTakesOnly",
     "--send, --send-file, --send-key and --status ask an Ombrix that runs; they take only --basic, --wait, "
     "--timeout, --strict and --control",
     "--send、--send-file、--send-key、--status は動いている Ombrix に頼むもので、一緒に使えるのは "
     "--basic、--wait、--timeout、--strict、--control だけです"},
    {BasicNeedsSend, "BasicNeedsSend", "--basic goes with --send or --send-file",
     "--basic は --send か --send-file と一緒に使います"},
    {TypeFileDoesNotOpen, "TypeFileDoesNotOpen", "cannot open \"{file}\": {reason}",
     "「{file}」を開けません（{reason}）"},
    {FromLinePastEnd, "FromLinePastEnd",
     "--from-line {line} is past the end of \"{file}\", which has {lines} lines.",
     "--from-line {line} は「{file}」の終わりより後です（このファイルは {lines} 行です）。"},
    {DemoTransmitterOn, "DemoTransmitterOn",
     "Demo transmitter on COM{port}: every FM77AV key it receives is shown here.",
     "COM{port} でデモ送信機を使います。受け取った FM77AV のキーはすべてここに表示します。"},
    {NoTransmitterUsingDemo, "NoTransmitterUsingDemo", "No transmitter answers; using the demo transmitter.",
     "応答する送信機がないので、デモ送信機を使います。"},
    {CloseNotConfirmed, "CloseNotConfirmed",
     "The device did not confirm the close within {seconds} s; leaving without it.",
     "{seconds} 秒以内に装置が切断を確認しなかったので、確認なしで終了します。"},
    {FileChooserDoesNotRun, "FileChooserDoesNotRun", "Cannot run the file chooser: {reason}",
     "ファイル選択を起動できません（{reason}）"},
    {FileChooserFailed, "FileChooserFailed", "File chooser {chooser} failed (exit status {status}).",
     "ファイル選択 {chooser} がエラーで終わりました（終了コード {status}）。"},
    {NoFileChooser, "NoFileChooser", "No file chooser found: install zenity, kdialog or yad.",
     "ファイル選択が見つかりません。zenity、kdialog、yad のどれかを入れてください。"},
    {FolderNotReturned, "FolderNotReturned", "Cannot return to {folder}: {reason}",
     "{folder} に戻れません（{reason}）"},
    {NoPadConnected, "NoPadConnected", "No game pad is connected.", "ゲームパッドがつながっていません。"},
    {ComLogFolderIsSystem, "ComLogFolderIsSystem",
     "The program's folder {folder} is a system folder: saving comlog.bin into {where}",
     "プログラムのフォルダー {folder} はシステムのフォルダーなので、comlog.bin は {where} に保存します"},
    {ComLogFolderIsReadOnly, "ComLogFolderIsReadOnly",
     "The program's folder {folder} is read-only: saving comlog.bin into {where}",
     "プログラムのフォルダー {folder} には書き込めないので、comlog.bin は {where} に保存します"},
    {SettingsFileProblem, "SettingsFileProblem", "Settings file {file}: {problem}",
     "設定ファイル {file}: {problem}"},
    {AutoTypingGoesOn, "AutoTypingGoesOn", "Auto-typing goes on.", "自動入力を続けます。"},
    {LeavingKeysNotSent, "LeavingKeysNotSent", "Leaving: {count} queued key events are not sent.",
     "終了します。たまっているキーイベント {count} 個は送りません。"},
    {LeavingReleaseNotSent, "LeavingReleaseNotSent",
     "Leaving: the release of {count} key was not sent or not confirmed; the FM77AV may still hold it.",
     "終了します。キー {count} 個のキーアップは送れなかったか、確認されていません。FM77AV "
     "ではまだ入ったままかもしれません。"},
    {LeavingReleasesNotSent, "LeavingReleasesNotSent",
     "Leaving: the releases of {count} keys were not sent or not confirmed; the FM77AV may still hold them.",
     "終了します。キー {count} 個のキーアップは送れなかったか、確認されていません。FM77AV "
     "ではまだ入ったままかもしれません。"},
    {PortSilentAtHandshake, "PortSilentAtHandshake",
     "{port} opened but did not answer the handshake: is the transmitter plugged into this port?",
     "{port} は開きましたが、ハンドシェイクに応答がありません。送信機はこのポートにつながっていますか？"},
    {PortSilentAtModel, "PortSilentAtModel",
     "{port} opened but did not tell its model and version: is the transmitter plugged into this port?",
     "{port} は開きましたが、機種と版を答えません。送信機はこのポートにつながっていますか？"},
    {PortSilentAtSetUp, "PortSilentAtSetUp",
     "{port} opened but did not finish its set-up: check the transmitter's power, cable and firmware.",
     "{port} は開きましたが、設定が終わりません。送信機の電源、ケーブル、ファームウェアを確かめてください。"},
    // Pieces said inside other entries: a text without a file name, counts with their noun, the lines
    // of the end line.
    {TextName, "TextName", "the text", "テキスト"},
    {TextNameAtStart, "TextNameAtStart", "The text", "テキスト"},
    {CountOneLine, "CountOneLine", "1 line", "1 行"},
    {CountLines, "CountLines", "{count} lines", "{count} 行"},
    {CountOneCharacter, "CountOneCharacter", "1 character", "1 文字"},
    {CountCharacters, "CountCharacters", "{count} characters", "{count} 文字"},
    {NoKeyAtLine, "NoKeyAtLine", "line {lines}", "{lines} 行目"},
    {NoKeyAtLines, "NoKeyAtLines", "lines {lines}", "{lines} 行目"},
    {NoKeyAtLinesAndMore, "NoKeyAtLinesAndMore", "lines {lines} and {more} more",
     "{lines} 行目ほか {more} 行"},
    {TextIsBytes, "TextIsBytes",
     "The text is neither UTF-8 nor Shift-JIS; typing it byte by byte (bytes from 128 up have no key).",
     "テキストは UTF-8 でも Shift-JIS でもないので、1 バイトずつ入力します（128 以上のバイトにはキーが"
     "ありません）。"},
    {AutoTypingEncoding, "AutoTypingEncoding", "Auto-typing {encoding} text.",
     "{encoding} のテキストとして自動入力します。"},
    {AutoTypingFrom, "AutoTypingFrom",
     "Auto-typing {name} from line {line} of {lines}; line wait {lineWait} ms, character wait {charWait} ms.",
     "{name} を {lines} 行中 {line} 行目から自動入力します（1 行ごとに {lineWait} ms、1 文字ごとに "
     "{charWait} ms 待つ）。"},
    {UntypableTypedAsSpace, "UntypableTypedAsSpace", "  {character}", "  {character}"},
    {UntypableSkipped, "UntypableSkipped", "  {character} (skipped)", "  {character}（読み飛ばします）"},
    {UntypableMore, "UntypableMore", "  and {count} more", "  ほか {count} 文字"},
    {TextNeedsTooMuchMemory, "TextNeedsTooMuchMemory", "Not enough memory to auto-type the text.",
     "メモリが足りないので、テキストを自動入力できません。"},
    {AutoTypingWaitsForLink, "AutoTypingWaitsForLink",
     "The transmitter failed; auto-typing waits for it ({percent}% typed).",
     "送信機でエラーが起きました。自動入力は送信機が戻るのを待ちます（{percent}% 入力済み）。"},
    {ClipboardText, "ClipboardText", "the clipboard text", "クリップボードのテキスト"},
    {OptionNeedsScale, "OptionNeedsScale",
     "{option} needs a whole number from {low} to {high}, not \"{value}\"",
     "{option} には {low} から {high} までの数を指定してください（「{value}」は使えません）"},
    // Why there is no control endpoint (said inside ControlUnavailable, ClientNoOmbrix, ClientFailed).
    {ControlFolderNotMade, "ControlFolderNotMade", "cannot make the folder {folder}: {reason}",
     "フォルダー {folder} を作れません（{reason}）"},
    {ControlFolderNotSeen, "ControlFolderNotSeen", "cannot look at the folder {folder}: {reason}",
     "フォルダー {folder} を調べられません（{reason}）"},
    {ControlFolderNotAFolder, "ControlFolderNotAFolder",
     "{folder} is not a folder (a link or a file is in its place); remove it",
     "{folder} はフォルダーではありません（リンクかファイルがあります）。削除してください"},
    {ControlFolderOfAnother, "ControlFolderOfAnother",
     "the folder {folder} belongs to another user; remove it or use --control PATH",
     "フォルダー {folder} はほかのユーザーのものです。削除するか、--control PATH を使ってください"},
    {ControlFolderOpen, "ControlFolderOpen",
     "the folder {folder} is open to other users; make it private (chmod 700) or remove it",
     "フォルダー {folder} はほかのユーザーも使えます。自分だけのものにする（chmod 700）か、削除してください"},
    {ControlPathBad, "ControlPathBad", "the socket path {path} is empty or too long",
     "ソケットのパス {path} が空か、長すぎます"},
    {ControlPathNotASocket, "ControlPathNotASocket",
     "{path} exists and is not a socket; remove it or use --control PATH",
     "{path} はソケットではないファイルです。削除するか、--control PATH を使ってください"},
    {ControlNoSocket, "ControlNoSocket", "cannot make a socket: {reason}",
     "ソケットを作れません（{reason}）"},
    {ControlSocketNotMade, "ControlSocketNotMade", "cannot make the socket {path}: {reason}",
     "ソケット {path} を作れません（{reason}）"},
    {ControlNotListening, "ControlNotListening", "cannot listen on {path}: {reason}",
     "{path} で接続を待てません（{reason}）"},
    {ControlNotWatched, "ControlNotWatched", "cannot watch the socket: {reason}",
     "ソケットを見張れません（{reason}）"},
    {ControlNoUser, "ControlNoUser", "cannot read the process's user: {reason}",
     "プロセスのユーザーを読めません（{reason}）"},
    {ControlNoPermissions, "ControlNoPermissions", "cannot make the pipe's permissions: {reason}",
     "パイプのアクセス権を作れません（{reason}）"},
    {ControlNoUserName, "ControlNoUserName", "cannot read the user's name: {reason}",
     "ユーザー名を読めません（{reason}）"},
    {ControlNoEvent, "ControlNoEvent", "cannot make an event: {reason}", "イベントを作れません（{reason}）"},
    {ControlPipeNotMade, "ControlPipeNotMade", "cannot make the pipe {path}: {reason}",
     "パイプ {path} を作れません（{reason}）"},
    {ConnectFailed, "ConnectFailed", "cannot connect to {path}: {reason}",
     "{path} に接続できません（{reason}）"},
    {ConnectNoPipe, "ConnectNoPipe", "no pipe {path}", "パイプ {path} がありません"},
    {ConnectPipeNotOpen, "ConnectPipeNotOpen", "cannot open the pipe {path} (error {error})",
     "パイプ {path} を開けません（エラー {error}）"},
    {ConnectPipeBusy, "ConnectPipeBusy", "the pipe {path} stays busy", "パイプ {path} がふさがったままです"},
    {ClientRefused, "ClientRefused", "The request was refused.", "要求は断られました。"},
    // ombrix --status, after the state and condition lines.
    {StatusPort, "StatusPort", "port: COM{port}", "ポート: COM{port}"},
    {StatusPortDemo, "StatusPortDemo", "port: COM{port} (demo)", "ポート: COM{port}（デモ）"},
    {StatusMode, "StatusMode", "mode: {mode}", "入力モード: {mode}"},
    {StatusJob, "StatusJob", "job {job}: {progress}", "ジョブ {job}: {progress}"},
    {StatusQueuedJobs, "StatusQueuedJobs", "queued jobs: {count}", "待っているジョブ: {count} 個"},
    // What is wrong with the settings file (said inside SettingsFileProblem, SettingsDamaged …).
    {SettingsTooLarge, "SettingsTooLarge", "the file is too large ({size} bytes, at most {limit})",
     "ファイルが大きすぎます（{size} バイト、上限 {limit} バイト）"},
    {SettingsNoEquals, "SettingsNoEquals", "line {line}: no \"=\" in \"{text}\"",
     "{line} 行目: 「{text}」に「=」がありません"},
    {SettingsUnknownKey, "SettingsUnknownKey", "line {line}: unknown key \"{key}\"",
     "{line} 行目: 「{key}」という項目はありません"},
    {SettingsBadValue, "SettingsBadValue", "line {line}: bad value \"{value}\" for {key}",
     "{line} 行目: {key} の値「{value}」は使えません"},
    {SettingsUnreadable, "SettingsUnreadable", "it cannot be read ({reason})", "読み込めません（{reason}）"},
    // What the control socket's error replies add after their first words ("{detail}").
    {DetailAfterColon, "DetailAfterColon", ": {detail}", ": {detail}"},
    {DetailText, "DetailText", "{text}", "{text}"},
    {DetailNotAnObject, "DetailNotAnObject", "not an object", "オブジェクトではありません"},
    {DetailCommand, "DetailCommand", "\"{cmd}\"", "「{cmd}」"},
    {DetailFileTooLarge, "DetailFileTooLarge", "{text} is over 16 MiB", "{text} は 16 MiB を超えています"},
    {DetailPortNotListed, "DetailPortNotListed", "COM{port} is not in the port list",
     "COM{port} はポートの一覧にありません"},
    {DetailAtMostClients, "DetailAtMostClients", "at most {count} at once", "同時に {count} 個まで"},
    {DetailJobStillRunning, "DetailJobStillRunning", "job {job} is still running",
     "ジョブ {job} はまだ終わっていません"},
    {FieldNotString, "FieldNotString", "\"{field}\" must be a string", "「{field}」は文字列にしてください"},
    {FieldMissing, "FieldMissing", "\"{field}\" is missing", "「{field}」がありません"},
    {FieldNotBool, "FieldNotBool", "\"{field}\" must be true or false",
     "「{field}」は true か false にしてください"},
    {FieldNotInRange, "FieldNotInRange", "\"{field}\" must be a whole number from {low} to {high}",
     "「{field}」は {low} から {high} までの整数にしてください"},
    {FieldNotAChoice, "FieldNotAChoice", "\"{field}\" must be one of {names}",
     "「{field}」は {names} のどれかにしてください"},
    {FieldPathNotAbsolute, "FieldPathNotAbsolute", "\"path\" must be an absolute path",
     "「path」は絶対パスにしてください"},
    {FieldFromLinePastEnd, "FieldFromLinePastEnd", "\"from_line\" is past the file's last line",
     "「from_line」がファイルの最後の行より後です"},
    {FieldTextOrPath, "FieldTextOrPath", "give \"text\" or \"path\", one of them",
     "「text」か「path」のどちらか一つを指定してください"},
    {FieldNoSuchJob, "FieldNoSuchJob", "there is no such job", "そのジョブはありません"},
    {FieldNoSuchKey, "FieldNoSuchKey", "no FM77AV key is named \"{name}\"",
     "「{name}」という名前の FM77AV のキーはありません"},
    {FieldEventsNotAList, "FieldEventsNotAList", "\"events\" must be a list of event names",
     "「events」はイベント名の並びにしてください"},
    {FieldEventsUnknown, "FieldEventsUnknown", "\"events\" may hold only state, progress, done and message",
     "「events」に書けるのは state、progress、done、message だけです"},
    {FieldLearnKeyWithoutOn, "FieldLearnKeyWithoutOn",
     "\"key\" maps the next key in learn mode: not with \"on\": false",
     "「key」は確認モードで次のキーを割り当てるもので、「on」: false とは使えません"},
    {PortHelpJoinGroup, "PortHelpJoinGroup",
     "The device is {owner}:{group} {mode}: add your user to the {group} group (sudo usermod -a -G {group} "
     "$USER), then log in again.",
     "デバイスは {owner}:{group} {mode} です。{group} グループに入って（sudo usermod -a -G {group} "
     "$USER）、ログインし直してください。"},
    {PortHelpRootOnly, "PortHelpRootOnly",
     "Only {owner} may open it ({owner}:{group} {mode}): a udev rule (or its owner) must give it a group "
     "such "
     "as dialout.",
     "{owner} しか開けません（{owner}:{group} {mode}）。udev のルールで dialout "
     "などのグループを付けてください。"},
    {PortHelpPlugIn, "PortHelpPlugIn", "Plug the transmitter in, or fix the entry.",
     "送信機をつないでください（またはエントリーを直してください）。"},
    {PortHelpNotSerial, "PortHelpNotSerial", "Point the entry at the transmitter's serial device.",
     "エントリーの先を送信機のシリアルデバイスにしてください。"},
    {NoPortOpens, "NoPortOpens", "no COM port opens", "開ける COM ポートがありません"},
    // What is wrong with a line of keys.map or pad.map (said inside MapFileLineSkipped).
    {MapLineProblem, "MapLineProblem", "line {line}: {problem}", "{line} 行目: {problem}"},
    {MapNoEquals, "MapNoEquals", "no \"=\" (write {form})", "「=」がありません（{form} と書きます）"},
    {MapUnknownHostKey, "MapUnknownHostKey", "unknown host key \"{name}\"",
     "「{name}」というホストキーはありません"},
    {MapUnknownButton, "MapUnknownButton", "unknown button \"{name}\"", "「{name}」というボタンはありません"},
    {MapNoKey, "MapNoKey", "no FM77AV key after \"=\"", "「=」の後に FM77AV のキーがありません"},
    {MapUnknownKey, "MapUnknownKey", "unknown FM77AV key \"{name}\"",
     "「{name}」という FM77AV のキーはありません"},
    {MapAfterTheKey, "MapAfterTheKey", "unexpected \"{word}\" after the key",
     "キーの後の「{word}」は読めません"},
    {MapTurboRate, "MapTurboRate", "turbo takes 1 to {high} presses a second, not \"{value}\"",
     "turbo には 1 秒に 1 から {high} 回を指定してください（「{value}」は使えません）"},
    {MapAfterTheRate, "MapAfterTheRate", "unexpected \"{word}\" after the rate",
     "回数の後の「{word}」は読めません"},
}};

constexpr bool RowsFollowTheEnum() {
    for (std::size_t i = 0; i < kMessages.size(); ++i) {
        if (static_cast<std::size_t>(kMessages[i].id) != i) return false;
    }
    return true;
}
static_assert(RowsFollowTheEnum(), "the table's rows follow MessageId");

std::string FormatWith(std::string_view text, const MessageArg* args, std::size_t count, bool forPanel,
                       Language language) {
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
        for (std::size_t i = 0; i < count; ++i) {
            if (args[i].name == name) found = &args[i];
        }
        if (found == nullptr) {
            out.append(text.substr(open, close - open + 1));
        } else if (found->nested) {
            out.append(found->nested->Text(language, forPanel));
        } else {
            out.append(forPanel && !found->panel.empty() ? found->panel : found->value);
        }
        at = close + 1;
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

}  // namespace

const MessageEntry& MessageEntryOf(MessageId id) {
    return kMessages.at(static_cast<std::size_t>(id));
}

MessageArg::MessageArg(std::string_view n, Message message)
    : name(n), nested(std::make_shared<const Message>(std::move(message))) {}

std::string Message::Text(Language language, bool forPanel) const {
    if (id == MessageId::Count) return {};
    return FormatMessage(MessageEntryOf(id).Text(language), args, forPanel, language);
}

std::string FormatMessage(std::string_view text, MessageArgs args, bool forPanel, Language language) {
    return FormatWith(text, args.begin(), args.size(), forPanel, language);
}

std::string FormatMessage(std::string_view text, const std::vector<MessageArg>& args, bool forPanel,
                          Language language) {
    return FormatWith(text, args.data(), args.size(), forPanel, language);
}

std::string MessageText(MessageId id, Language language, MessageArgs args, bool forPanel) {
    return FormatMessage(MessageEntryOf(id).Text(language), args, forPanel, language);
}

}  // namespace ombrix
