#include "app/command_line.h"

#include "irlink/port_names.h"
#include "keyboard/keyboard_controller.h"

namespace ombrix {
namespace {

constexpr const char* kUsage =
    "Usage: ombrix [OPTION]... [FILE]\n"
    "Sends what is typed in its window to an FM77AV through an infrared\n"
    "transmitter on a serial port.\n"
    "\n"
    "  --port N              connect to COM N only (1-31), no automatic search\n"
    "  --type FILE           type FILE once the link is Ready\n"
    "  --type-basic FILE     the same with a 500 ms wait after every line; a FILE\n"
    "                        alone is typed this way\n"
    "  --demo                connect to a demo transmitter inside the program, which\n"
    "                        prints every FM77AV key it receives\n"
    "  --demo-fallback       search the ports as usual; if no transmitter answers,\n"
    "                        use the demo transmitter\n"
    "  --no-settings         start with the defaults and keep no settings\n"
    "  --lang en|ja          speak English or Japanese (kept for the next runs);\n"
    "                        by default the user's language\n"
    "  --list-ports          print the ports that open and what they map to, and exit\n"
    "  --version             print the version and exit\n"
    "  --help                print this help and exit\n";

constexpr const char* kUsageJapanese =
    "使い方: ombrix [オプション]... [ファイル]\n"
    "ウィンドウで打ったキーを、シリアルポートにつないだ赤外線送信機から\n"
    "FM77AV に送ります。\n"
    "\n"
    "  --port N              COM N（1〜31）だけにつなぎ、ポートを自動では探さない\n"
    "  --type FILE           リンクが Ready になったら FILE を自動入力する\n"
    "  --type-basic FILE     同じく、1 行ごとに 500 ms 待つ。オプションなしで\n"
    "                        FILE だけを渡したときもこの入力になる\n"
    "  --demo                プログラム内のデモ送信機につなぐ（受け取った FM77AV の\n"
    "                        キーを一つずつ表示する）\n"
    "  --demo-fallback       いつもどおりポートを探し、どの送信機も応えなければ\n"
    "                        デモ送信機を使う\n"
    "  --no-settings         既定の設定で始め、設定を保存しない\n"
    "  --lang en|ja          英語か日本語で表示する（次回以降も使う）。\n"
    "                        既定はユーザーの言語\n"
    "  --list-ports          開けるポートと、その割り当て先を表示して終了する\n"
    "  --version             バージョンを表示して終了する\n"
    "  --help                このヘルプを表示して終了する\n";

// A port number 1..31 in plain decimal, or nothing.
std::optional<std::int32_t> ParsePort(const std::string& text) {
    if (text.empty() || text.size() > 2) return std::nullopt;
    std::int32_t n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n < kFirstPort || n > kLastPort) return std::nullopt;
    return n;
}

enum class Option { Help, Version, ListPorts, Demo, DemoFallback, NoSettings, Port, Type, TypeBasic, Lang };

struct OptionRow {
    const char* name;
    Option option;
    bool takesValue;
};

constexpr OptionRow kOptions[] = {
    {"--help", Option::Help, false},
    {"-h", Option::Help, false},
    {"--version", Option::Version, false},
    {"--list-ports", Option::ListPorts, false},
    {"--demo", Option::Demo, false},
    {"--demo-fallback", Option::DemoFallback, false},
    {"--no-settings", Option::NoSettings, false},
    {"--port", Option::Port, true},
    {"--type", Option::Type, true},
    {"--type-basic", Option::TypeBasic, true},
    {"--lang", Option::Lang, true},
};

const OptionRow* FindOption(const std::string& name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name) return &row;
    }
    return nullptr;
}

// Applies one option; an error text when its value is bad or it repeats.
std::string Apply(const OptionRow& row, const std::string& value, CommandLine& out) {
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
            if (out.port) return "--port given twice";
            const std::optional<std::int32_t> port = ParsePort(value);
            if (!port) return "--port needs a port number from 1 to 31, not \"" + value + "\"";
            out.port = port;
            return {};
        }
        case Option::Type:
        case Option::TypeBasic:
            if (!out.typeFile.empty()) return "only one file can be typed (--type or --type-basic)";
            if (value.empty()) return std::string(row.name) + " needs a file name";
            out.typeFile = value;
            out.typeLineWaitMs = row.option == Option::TypeBasic ? KeyboardController::kBasicLineWaitMs : 0;
            return {};
        case Option::Lang:
            if (out.language) return "--lang given twice";
            out.language = LanguageFromCode(value);
            if (!out.language) return "--lang needs en or ja, not \"" + value + "\"";
            return {};
    }
    return {};
}

}  // namespace

CommandLineResult ParseCommandLine(const std::vector<std::string>& args) {
    CommandLineResult result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // --name=value as well as --name value.
        const std::size_t equals = arg.rfind("--", 0) == 0 ? arg.find('=') : std::string::npos;
        const std::string name = equals == std::string::npos ? arg : arg.substr(0, equals);
        const OptionRow* row = FindOption(name);
        // A plain argument: a file to type as --type-basic does.
        if (row == nullptr && !arg.empty() && arg[0] != '-') {
            result.error = Apply(*FindOption("--type-basic"), arg, result.options);
            if (!result.error.empty()) return result;
            continue;
        }
        if (row == nullptr) {
            result.error = "unknown option \"" + arg + "\"";
            return result;
        }
        std::string value;
        if (equals != std::string::npos) {
            if (!row->takesValue) {
                result.error = std::string(row->name) + " takes no value";
                return result;
            }
            value = arg.substr(equals + 1);
        } else if (row->takesValue) {
            if (i + 1 >= args.size()) {
                result.error = std::string(row->name) + " needs a value";
                return result;
            }
            value = args[++i];
        }
        result.error = Apply(*row, value, result.options);
        if (!result.error.empty()) return result;
    }
    return result;
}

const char* CommandLineUsage(Language language) {
    return language == Language::Japanese ? kUsageJapanese : kUsage;
}

}  // namespace ombrix
