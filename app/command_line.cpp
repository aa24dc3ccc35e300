/*
 * Turns the program's arguments into a CommandLine, or into the first problem found. Parse splits
 * each argument into name and value, finds its row in the option table and has Apply store it;
 * after the last one it checks the combinations that no single option can judge. A problem is kept
 * as a message id with its arguments, so it can be worded in either language afterwards. Unset
 * optionals and empty strings in the result mean "not given", and the checks for repeated options
 * rely on that.
 */
#include "app/command_line.h"

#include "irlink/port_names.h"
#include "keyboard/keyboard_controller.h"
#include "window/tavn_scale.h"

namespace ombrix {
namespace {

// The limits and default waits are written out as text here and again in the Japanese version. A
// change to the constants below, to the port range or to kBasicLineWaitMs has to be repeated in
// both, and a new option needs its entry in both.
constexpr const char* kUsage =
    "Usage: ombrix [OPTION]... [FILE]\n"
    "Sends what is typed in its window to an FM77AV through an infrared\n"
    "transmitter on a serial port.\n"
    "\n"
    "  --port N              connect to COM N only (1-31), no automatic search\n"
    "  --type FILE           type FILE once the link is Ready\n"
    "  --type-basic FILE     the same with a 500 ms wait after every line; a FILE\n"
    "                        alone is typed this way\n"
    "  --line-wait MS        wait MS milliseconds after every line (0-60000; the\n"
    "                        AUTO-TYPE(BASIC) wait, 500 unless set, kept for the\n"
    "                        next run; AUTO-TYPE waits none)\n"
    "  --char-wait MS        wait MS milliseconds more after every character\n"
    "                        (0-10000, 0 unless set; kept for the next run)\n"
    "  --from-line N         type the file of --type from its line N on\n"
    "  --check FILE          list the characters of FILE that no FM77AV key types\n"
    "                        as LINE:COLUMN U+CODE, with the time typing takes;\n"
    "                        exit 0 when all can be typed, 3 when some cannot\n"
    "  --demo                connect to a demo transmitter inside the program, which\n"
    "                        prints every FM77AV key it receives\n"
    "  --demo-fallback       search the ports as usual; if no transmitter answers,\n"
    "                        use the demo transmitter\n"
    "  --no-settings         start with the defaults and keep no settings\n"
    "  --scale N             draw the panel N times as large (1-8); by default\n"
    "                        the desktop's setting (2 at 192 dpi)\n"
    "  --lang en|ja          speak English or Japanese (kept for the next runs);\n"
    "                        by default the user's language\n"
    "  --control PATH        the control socket (on Windows the pipe name) to use\n"
    "  --no-control          run without a control socket\n"
    "  --list-ports          print the ports that open and what they map to, and exit\n"
    "  --list-pads           print the game pads and where their mappings come from,\n"
    "                        and exit\n"
    "  --learn-keys          name each key and pad button pressed, with the FM77AV\n"
    "                        key it gives, in place of sending it\n"
    "  --version             print the version and exit\n"
    "  --help                print this help and exit\n"
    "\n"
    "Usage: ombrix --send TEXT | --send-file FILE [--basic] | --send-key NAME |\n"
    "              --status [--wait] [--timeout SECONDS] [--strict]\n"
    "Asks the Ombrix that runs to type TEXT or FILE, tap a key, or tell its state.\n"
    "  --basic               wait 500 ms after every line, for BASIC listings\n"
    "  --wait                return once the last key went out (progress on a terminal)\n"
    "  --timeout SECONDS     give up waiting after SECONDS\n"
    "  --strict              send nothing when characters have no FM77AV key\n"
    "Exit status: 0 done, 2 usage, 3 characters without a key (--strict), 4 not\n"
    "Ready within the timeout, 5 no Ombrix running, 6 stopped.\n";

// Has to list the same options as the English text, since CommandLineUsage prints one or the other
// and never a mix.
constexpr const char* kUsageJapanese =
    "使い方: ombrix [オプション]... [ファイル]\n"
    "ウィンドウで打ったキーを、シリアルポートにつないだ赤外線送信機から\n"
    "FM77AV に送ります。\n"
    "\n"
    "  --port N              COM N（1〜31）だけにつなぎ、ポートを自動では探さない\n"
    "  --type FILE           リンクが Ready になったら FILE を自動入力する\n"
    "  --type-basic FILE     同じく、1 行ごとに 500 ms 待つ。オプションなしで\n"
    "                        FILE だけを渡したときもこの入力になる\n"
    "  --line-wait MS        1 行ごとに MS ミリ秒待つ（0〜60000。AUTO-TYPE(BASIC)\n"
    "                        の待ち時間で、既定は 500。次回以降も使う。\n"
    "                        AUTO-TYPE は待たない）\n"
    "  --char-wait MS        1 文字ごとにさらに MS ミリ秒待つ（0〜10000、既定は 0。\n"
    "                        次回以降も使う）\n"
    "  --from-line N         --type のファイルを N 行目から入力する\n"
    "  --check FILE          FILE のうち FM77AV のキーで打てない文字を\n"
    "                        LINE:COLUMN U+CODE の形で一覧にし、入力にかかる時間を\n"
    "                        表示する。すべて打てれば 0、打てない文字があれば 3 で終了\n"
    "  --demo                プログラム内のデモ送信機につなぐ（受け取った FM77AV の\n"
    "                        キーを一つずつ表示する）\n"
    "  --demo-fallback       いつもどおりポートを探し、どの送信機も応えなければ\n"
    "                        デモ送信機を使う\n"
    "  --no-settings         既定の設定で始め、設定を保存しない\n"
    "  --scale N             パネルを N 倍の大きさで表示する（1〜8）。既定は\n"
    "                        デスクトップの設定による（192 dpi で 2）\n"
    "  --lang en|ja          英語か日本語で表示する（次回以降も使う）。\n"
    "                        既定はユーザーの言語\n"
    "  --control PATH        使う制御ソケット（Windows ではパイプ名）\n"
    "  --no-control          制御ソケットなしで動く\n"
    "  --list-ports          開けるポートと、その割り当て先を表示して終了する\n"
    "  --list-pads           ゲームパッドと、そのマッピングの出どころを表示して\n"
    "                        終了する\n"
    "  --learn-keys          押したキーとパッドのボタンを送らずに、その名前と\n"
    "                        FM77AV のどのキーになるかを表示する\n"
    "  --version             バージョンを表示して終了する\n"
    "  --help                このヘルプを表示して終了する\n"
    "\n"
    "使い方: ombrix --send TEXT | --send-file FILE [--basic] | --send-key NAME |\n"
    "              --status [--wait] [--timeout SECONDS] [--strict]\n"
    "動いている Ombrix に TEXT や FILE を打たせ、キーを押させ、状態を尋ねます。\n"
    "  --basic               1 行ごとに 500 ms 待つ（BASIC のリスト向け）\n"
    "  --wait                最後のキーが送られるまで待つ（端末には進み具合を表示）\n"
    "  --timeout SECONDS     SECONDS 秒待っても終わらなければあきらめる\n"
    "  --strict              FM77AV のキーがない文字があれば何も送らない\n"
    "終了ステータス: 0 完了、2 使い方の誤り、3 キーのない文字（--strict）、\n"
    "4 時間内に Ready にならない、5 Ombrix が動いていない、6 中止された\n";

// A port number 1..31 in plain decimal, or nothing.
std::optional<std::int32_t> ParsePort(const std::string& text) {
    // The limit of two characters counts leading zeros: "05" is port 5, but "005" is refused. It
    // also keeps the sum below far from overflow.
    if (text.empty() || text.size() > 2) return std::nullopt;
    std::int32_t n = 0;
    for (char c : text) {
        // Signs, spaces and any trailing text end here, so "+3" and "3 " are not ports.
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < kFirstPort || n > kLastPort) return std::nullopt;
    return n;
}

// What an option means, apart from how it is spelled: --help and -h share one value. Each value
// needs a row in kOptions to be reachable and a case in Apply to have an effect.
enum class Option {
    Help,
    Version,
    ListPorts,
    ListPads,
    LearnKeys,
    Demo,
    DemoFallback,
    NoSettings,
    Port,
    Type,
    TypeBasic,
    Lang,
    LineWait,
    CharWait,
    Scale,
    FromLine,
    Check,
    Control,
    NoControl,
    Send,
    SendFile,
    SendKey,
    Status,
    Basic,
    Wait,
    Timeout,
    Strict,
};

// Upper limits, themselves allowed. None may have more than nine digits, because ParseNumber
// refuses longer text before it compares; kMaxFromLine already uses all nine.
constexpr std::uint64_t kMaxLineWaitMs = 60000;
constexpr std::uint64_t kMaxCharWaitMs = 10000;
constexpr std::uint64_t kMaxScale = kTavnMaxScale;
constexpr std::uint64_t kMaxFromLine = 100000000;

// A number low..high in plain decimal, or nothing.
std::optional<std::uint64_t> ParseNumber(const std::string& text, std::uint64_t low, std::uint64_t high) {
    // Nine digits give at most 999999999, so the sum cannot overflow. Leading zeros count towards
    // the nine.
    if (text.empty() || text.size() > 9) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n < low || n > high) return std::nullopt;
    return n;
}

using enum MessageId;
using Problem = CommandLineProblem;

Problem Twice(const char* name) {
    return {OptionGivenTwice, {{"option", name}}};
}

Problem BadValue(MessageId id, const std::string& value) {
    return {id, {{"value", value}}};
}

// One of the numeric options: a problem when it repeats or is out of range.
Problem SetNumber(std::optional<std::uint64_t>& out, const char* name, const std::string& value,
                  std::uint64_t low, std::uint64_t high, MessageId outOfRange) {
    // A value already present is the mark of a repeat, so even the same number given twice is a
    // problem.
    if (out) return Twice(name);
    // A bad number leaves the optional empty, and the message then names the option, both limits
    // and the text that was given.
    out = ParseNumber(value, low, high);
    if (!out) {
        return {outOfRange,
                {{"option", name},
                 {"low", std::to_string(low)},
                 {"high", std::to_string(high)},
                 {"value", value}}};
    }
    // An empty problem means success throughout this code; Parse tests for it with Found().
    return {};
}

struct OptionRow {
    const char* name;
    Option option;
    // Whether Parse must find a value, either after an equals sign or in the next argument. When
    // false, a value joined with an equals sign is refused.
    bool takesValue;
};

// Names are compared whole, so abbreviations are not recognised and the order of the rows does not
// matter. The --type-basic row must stay, because Parse looks it up for plain file arguments and
// uses the result without a null check.
constexpr OptionRow kOptions[] = {
    {"--help", Option::Help, false},
    {"-h", Option::Help, false},
    {"--version", Option::Version, false},
    {"--list-ports", Option::ListPorts, false},
    {"--list-pads", Option::ListPads, false},
    {"--learn-keys", Option::LearnKeys, false},
    {"--demo", Option::Demo, false},
    {"--demo-fallback", Option::DemoFallback, false},
    {"--no-settings", Option::NoSettings, false},
    {"--port", Option::Port, true},
    {"--type", Option::Type, true},
    {"--type-basic", Option::TypeBasic, true},
    {"--lang", Option::Lang, true},
    {"--line-wait", Option::LineWait, true},
    {"--char-wait", Option::CharWait, true},
    {"--scale", Option::Scale, true},
    {"--from-line", Option::FromLine, true},
    {"--check", Option::Check, true},
    {"--control", Option::Control, true},
    {"--no-control", Option::NoControl, false},
    {"--send", Option::Send, true},
    {"--send-file", Option::SendFile, true},
    {"--send-key", Option::SendKey, true},
    {"--status", Option::Status, false},
    {"--basic", Option::Basic, false},
    {"--wait", Option::Wait, false},
    {"--timeout", Option::Timeout, true},
    {"--strict", Option::Strict, false},
};

// Seconds, whole or with a fraction, above 0 and at most a year, as milliseconds.
std::optional<std::int64_t> ParseSeconds(const std::string& text) {
    if (text.empty() || text.size() > 20) return std::nullopt;
    // scale is the worth in milliseconds of the last fraction digit read. For "1.5", whole becomes
    // 1, scale drops from 1000 to 100 and fraction becomes 500, which makes 1500 ms.
    std::int64_t whole = 0, fraction = 0, scale = 1000;
    bool point = false;
    for (char c : text) {
        // Only the first point is accepted; a second one falls through to the refusal. "5." and
        // ".5" both pass, as 5000 and 500 ms.
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (!point) {
                whole = whole * 10 + (c - '0');
                // Checked after every digit, so whole never grows far enough to overflow, however
                // many digits follow.
                if (whole > 366 * 86400) return std::nullopt;
            } else if (scale > 1) {
                // The third decimal brings scale to 1, and later digits are still checked but no
                // longer counted: "0.0015" gives 1 ms.
                scale /= 10;
                fraction += (c - '0') * scale;
            }
        } else {
            return std::nullopt;
        }
    }
    const std::int64_t ms = whole * 1000 + fraction;
    // Refuses zero, a lone point, and fractions too small to count, such as "0.0005".
    if (ms <= 0) return std::nullopt;
    return ms;
}

// Stores the one thing to ask of a running Ombrix. All four client options share the field client,
// so a second one is a problem even when it is the same option again.
Problem SetClient(CommandLine& out, ControlClientAction action, const char* name, const std::string& value) {
    if (out.client != ControlClientAction::None) return {ClientActionTwice, {}};
    // Status is exempt because its row takes no value and it arrives here with an empty one. For
    // the others an empty text, as in --send="", is refused.
    if (action != ControlClientAction::Status && value.empty()) return {OptionNeedsValue, {{"option", name}}};
    out.client = action;
    out.clientValue = value;
    return {};
}

const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptions) {
        // Compares the characters, as name is a std::string. The pointer returned leads into the
        // constant table and stays valid for the whole run.
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Applies one option; a problem when its value is bad or it repeats.
Problem Apply(const OptionRow& row, const std::string& value, CommandLine& out) {
    // The options that only set a flag may be repeated without effect. Those that store a value
    // mostly refuse a second one, and then the first value is left as it was.
    switch (row.option) {
        case Option::Help:
            out.help = true;
            return {};
        case Option::Version:
            out.version = true;
            return {};
        case Option::ListPorts:
            out.listPorts = true;
            return {};
        case Option::ListPads:
            out.listPads = true;
            return {};
        case Option::LearnKeys:
            out.learnKeys = true;
            return {};
        case Option::Demo:
            out.demo = true;
            return {};
        case Option::DemoFallback:
            out.demoFallback = true;
            return {};
        case Option::NoSettings:
            out.noSettings = true;
            return {};
        case Option::Port: {
            if (out.port) return Twice(row.name);
            const std::optional<std::int32_t> port = ParsePort(value);
            if (!port) return BadValue(PortNumberBad, value);
            out.port = port;
            return {};
        }
        case Option::Type:
        case Option::TypeBasic:
            // --type, --type-basic and a plain file argument all fill typeFile, so only one of
            // them can be given in total. The empty name is refused below because an empty
            // typeFile means that there is no file.
            if (!out.typeFile.empty()) return {OneFileToType, {}};
            if (value.empty()) return {OptionNeedsFileName, {{"option", row.name}}};
            out.typeFile = value;
            // Holds only the wait that the option itself implies. A --line-wait is stored apart in
            // lineWaitMs, so it does not matter which of the two comes first.
            out.typeLineWaitMs = row.option == Option::TypeBasic ? KeyboardController::kBasicLineWaitMs : 0;
            out.typeBasic = row.option == Option::TypeBasic;
            return {};
        case Option::LineWait:
            return SetNumber(out.lineWaitMs, row.name, value, 0, kMaxLineWaitMs, OptionNeedsMilliseconds);
        case Option::CharWait:
            return SetNumber(out.charWaitMs, row.name, value, 0, kMaxCharWaitMs, OptionNeedsMilliseconds);
        case Option::Scale: {
            if (out.scale) return Twice(row.name);
            // Repeats the steps of SetNumber because scale is stored as an int, while SetNumber
            // fills a 64-bit optional. The range check comes first, so the cast below loses
            // nothing.
            const std::optional<std::uint64_t> n = ParseNumber(value, 1, kMaxScale);
            if (!n) {
                return {OptionNeedsScale,
                        {{"option", row.name},
                         {"low", "1"},
                         {"high", std::to_string(kMaxScale)},
                         {"value", value}}};
            }
            out.scale = static_cast<int>(*n);
            return {};
        }
        case Option::FromLine:
            // Lines count from 1, so 0 is refused. Whether there is a file to start in is checked
            // by Parse after the last argument.
            return SetNumber(out.fromLine, row.name, value, 1, kMaxFromLine, OptionNeedsLineNumber);
        case Option::Check:
            if (!out.checkFile.empty()) return Twice(row.name);
            if (value.empty()) return {OptionNeedsFileName, {{"option", row.name}}};
            out.checkFile = value;
            return {};
        case Option::Lang:
            if (out.language) return Twice(row.name);
            // An unknown code leaves language unset, and the next line turns that into the
            // problem.
            out.language = LanguageFromCode(value);
            if (!out.language) return BadValue(LangBad, value);
            return {};
        case Option::Control:
            if (value.empty()) return {ControlNeedsAddress, {}};
            // A later --control replaces an earlier one.
            out.controlAddress = value;
            return {};
        case Option::NoControl:
            out.noControl = true;
            return {};
        case Option::Send:
            return SetClient(out, ControlClientAction::SendText, row.name, value);
        case Option::SendFile:
            return SetClient(out, ControlClientAction::SendFile, row.name, value);
        case Option::SendKey:
            return SetClient(out, ControlClientAction::SendKey, row.name, value);
        case Option::Status:
            return SetClient(out, ControlClientAction::Status, row.name, value);
        case Option::Basic:
            out.basic = true;
            return {};
        case Option::Wait:
            out.wait = true;
            return {};
        case Option::Strict:
            out.strict = true;
            return {};
        case Option::Timeout:
            // Stored in milliseconds, though given in seconds. A later --timeout replaces an
            // earlier one.
            out.timeoutMs = ParseSeconds(value);
            if (!out.timeoutMs) return BadValue(TimeoutBad, value);
            return {};
    }
    // Every option returns inside the switch; this line is for a value without a case.
    return {};
}

// Stops at the first problem and returns it together with the options applied so far, so a caller
// has to look at the problem before using them.
CommandLineResult Parse(const std::vector<std::string>& args) {
    CommandLineResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --name=value as well as --name value.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        // The first equals sign divides name from value, so --send=a=b sends "a=b". It counts only
        // in an argument that starts with two dashes; a file called a=b.bas stays whole.
        const std::string name = equals == std::string::npos ? arg : arg.substr(0, equals);
        const OptionRow* row = FindOption(name);
        // A plain argument: a file to type as --type-basic does.
        if (row == nullptr && !arg.empty() && arg[0] != '-') {
            // Sharing the path of --type-basic gives a plain file the same BASIC wait and the same
            // refusal of a second file.
            result.problem = Apply(*FindOption("--type-basic"), arg, result.options);
            if (result.problem.Found()) return result;
            continue;
        }
        if (row == nullptr) {
            // Reached by unknown options, a lone dash and an empty argument. The argument is
            // reported whole, including any value joined to it.
            result.problem = {OptionUnknown, {{"option", arg}}};
            return result;
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!row->takesValue) {
                result.problem = {OptionTakesNoValue, {{"option", row->name}}};
                return result;
            }
            value = arg.substr(equals + 1);
        } else if (row->takesValue) {
            if (i + 1 >= args.size()) {
                result.problem = {OptionNeedsValue, {{"option", row->name}}};
                return result;
            }
            // Takes the next argument whatever it looks like and steps over it: --send --wait
            // sends the text "--wait".
            value = args[++i];
        }
        result.problem = Apply(*row, value, result.options);
        if (result.problem.Found()) return result;
    }
    if (result.options.fromLine && result.options.typeFile.empty()) {
        result.problem = {FromLineNeedsFile, {}};
    }
    const CommandLine& o = result.options;
    if (result.problem.Found()) return result;
    // These options only shape a request to a running Ombrix, so one of them without a client
    // action is a problem.
    const bool clientOnly = o.basic || o.wait || o.strict || o.timeoutMs;
    if (o.client == ControlClientAction::None && clientOnly) {
        result.problem = {ClientOnlyOptions, {}};
    } else if (o.client != ControlClientAction::None &&
               (o.port || o.demo || o.demoFallback || !o.typeFile.empty() || o.noControl || o.listPorts ||
                o.learnKeys)) {
        // Options that open ports, type a file or run this instance's own modes do not go with a
        // client action. --control and --lang are not among them and can be combined with one.
        result.problem = {ClientTakesOnly, {}};
    } else if (o.basic && o.client != ControlClientAction::SendFile &&
               o.client != ControlClientAction::SendText) {
        // Reached only with a client action present, so this refuses --basic with --send-key or
        // --status; --send accepts it as well as --send-file.
        result.problem = {BasicNeedsSend, {}};
    }
    return result;
}

}  // namespace

std::string CommandLineProblem::Text(Language language) const {
    // Without a problem the text is empty, which makes an empty error the sign of success.
    return Found() ? FormatMessage(MessageEntryOf(id).Text(language), args) : std::string();
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result = Parse(args);
    // error is in English whatever --lang says. For another language the caller can ask the
    // problem, which is kept in the result, for its text again.
    result.error = result.problem.Text(Language::English);
    return result;
}

const char* CommandLineUsage(Language language) {
    // Any language other than Japanese gets the English text.
    return language == Language::Japanese ? kUsageJapanese : kUsage;
}

}  // namespace ombrix
