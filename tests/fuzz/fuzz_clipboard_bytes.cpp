// The clipboard's reduction to bytes on arbitrary UTF-8 and UTF-16 input.
#include <string>

#include "app/clipboard_bytes.h"
#include "tests/fuzz/fuzz_support.h"

using namespace ombrix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view utf8(reinterpret_cast<const char*>(data), size);
    const std::vector<std::uint8_t> bytes = ClipboardBytesFromUtf8(utf8);
    fuzz::Require(!bytes.empty() && bytes.back() == 0, "closed by one zero byte");
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
        fuzz::Require(bytes[i] >= 1 && bytes[i] <= 127, "ASCII bytes only, no zero inside");
    const std::u16string units = Utf8ToUtf16(utf8);
    std::size_t beforeZero = units.find(u'\0');
    if (beforeZero == std::u16string::npos) beforeZero = units.size();
    fuzz::Require(bytes.size() == beforeZero + 1, "one byte per UTF-16 unit up to the first zero");

    std::u16string raw;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        raw.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    std::vector<std::uint8_t> out;
    AppendUtf16AsBytes(raw, out);
    for (std::uint8_t b : out) fuzz::Require(b >= 1 && b <= 127, "ASCII bytes from UTF-16");
    std::vector<std::uint8_t> ansi;
    AppendAnsiBytes(utf8, ansi);
    for (std::uint8_t b : ansi) fuzz::Require(b != 0, "no zero byte from 8-bit text");
    return 0;
}
