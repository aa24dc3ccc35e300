#include "keyboard/map_file_lines.h"

#include <cctype>

namespace ombrix {

std::string_view TrimSpaces(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::vector<Message> ReadMapLines(
    std::string_view text, std::string_view form,
    const std::function<Message(std::string_view name, std::string_view value)>& entry) {
    std::vector<Message> problems;
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = TrimSpaces(line.substr(0, line.find('#')));
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        Message problem =
            equals == std::string_view::npos
                ? Message{MessageId::MapNoEquals, {{"form", std::string(form)}}}
                : entry(TrimSpaces(line.substr(0, equals)), TrimSpaces(line.substr(equals + 1)));
        if (problem.id != MessageId::Count) {
            problems.push_back({MessageId::MapLineProblem,
                                {{"line", std::to_string(lineNumber)}, {"problem", std::move(problem)}}});
        }
    }
    return problems;
}

}  // namespace ombrix
