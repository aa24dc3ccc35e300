#include "keyboard/key_map_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <utility>

#include "keyboard/map_file_lines.h"
#include "keyboard/pad_map.h"

namespace ombrix {
namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::optional<HostKey> HostKeyNamed(std::string_view name) {
    const std::string upper = Upper(name);
    for (HostKey key = 1; key < kHostKeyCount; ++key) {
        if (upper == kHostKeyNames[key]) return key;
    }
    return std::nullopt;
}

}  // namespace

KeyMapRead ParseKeyMap(std::string_view text) {
    KeyMapRead read;
    read.problems =
        ReadMapLines(text, "HOSTKEY = FM77AV_KEY", [&](std::string_view hostName, std::string_view keyName) {
            const std::optional<HostKey> host = HostKeyNamed(hostName);
            if (!host) return Message{MessageId::MapUnknownHostKey, {{"name", std::string(hostName)}}};
            const std::optional<Fm77avKey> key = keyName.empty() ? std::nullopt : Fm77avKeyNamed(keyName);
            if (!key) {
                return keyName.empty() ? Message{MessageId::MapNoKey, {}}
                                       : Message{MessageId::MapUnknownKey, {{"name", std::string(keyName)}}};
            }
            read.entries.push_back({*host, *key});
            return Message{};
        });
    return read;
}

std::string WithMapEntry(std::string_view text, std::string_view name, std::string_view value) {
    const std::string wanted = Upper(name);
    // Where the value of the last line naming it starts and ends.
    std::optional<std::pair<std::size_t, std::size_t>> found;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        const std::string_view content = line.substr(0, line.find('#'));
        const std::size_t equals = content.find('=');
        if (equals != std::string_view::npos && Upper(TrimSpaces(content.substr(0, equals))) == wanted) {
            std::size_t from = equals + 1;
            while (from < content.size() && std::isspace(static_cast<unsigned char>(content[from]))) ++from;
            std::size_t to = from;
            while (to < content.size() && !std::isspace(static_cast<unsigned char>(content[to]))) ++to;
            found = {start + from, start + to};
        }
        start = end + 1;
    }
    std::string out(text);
    if (found) {
        const bool touching =
            found->first == found->second && found->first > 0 && text[found->first - 1] == '=';
        std::string replacement(touching ? 1 : 0, ' ');
        replacement.append(value);
        out.replace(found->first, found->second - found->first, replacement);
        return out;
    }
    const char* lineEnd = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    if (!out.empty() && out.back() != '\n') out += lineEnd;
    out.append(name).append(" = ").append(value).append(lineEnd);
    return out;
}

}  // namespace ombrix
