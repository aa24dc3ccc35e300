#include "keyboard/text_typing.h"

#include <string>

#include "keyboard/kana_table.h"
#include "keyboard/text_decoding.h"

namespace ombrix {
namespace {

constexpr char32_t kCr = 13;
constexpr char32_t kLf = 10;
constexpr char32_t kBackslash = '\\';
constexpr std::u32string_view kWaitEscape = U"\\\\\\WAIT";
constexpr std::size_t kKeyEscapePrefix = 3;  // three backslashes
// Longer than any key name, so a name is never cut short.
constexpr std::size_t kMaxKeyNameScan = 24;

constexpr char32_t kYenSign = 0x00A5;
constexpr char32_t kFullWidthYenSign = 0xFFE5;
constexpr char32_t kIdeographicSpace = 0x3000;
constexpr char32_t kFullWidthFirst = 0xFF01;  // ！ to ～ are ! to ~ moved up
constexpr char32_t kFullWidthLast = 0xFF5E;
constexpr char32_t kFullWidthOffset = 0xFF01 - 0x21;

struct CharRange {
    char32_t first;
    char32_t last;
};

// Characters that show nothing in the text: they are dropped, not typed as
// spaces. Every format character (general category Cf, Unicode 15.1: soft
// hyphen, zero-width spaces and joiners, direction controls, an inner BOM,
// tags), and the variation selectors, which follow a symbol.
constexpr CharRange kInvisible[] = {
    {0x00AD, 0x00AD},    // soft hyphen
    {0x0600, 0x0605},    // Arabic number signs
    {0x061C, 0x061C},    // Arabic letter mark
    {0x06DD, 0x06DD},    // Arabic end of ayah
    {0x070F, 0x070F},    // Syriac abbreviation mark
    {0x0890, 0x0891},    // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},    // Arabic disputed end of ayah
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner, joiner; direction marks
    {0x202A, 0x202E},    // direction embeddings and overrides
    {0x2060, 0x2064},    // word joiner and invisible operators
    {0x2066, 0x206F},    // direction isolates; deprecated format characters
    {0xFE00, 0xFE0F},    // variation selectors
    {0xFEFF, 0xFEFF},    // zero-width no-break space (BOM)
    {0xFFF9, 0xFFFB},    // interlinear annotation
    {0x110BD, 0x110BD},  // Kaithi number sign
    {0x110CD, 0x110CD},  // Kaithi number sign above
    {0x13430, 0x1343F},  // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3},  // shorthand format controls
    {0x1D173, 0x1D17A},  // musical symbol beams, ties, slurs, phrases
    {0xE0001, 0xE0001},  // language tag
    {0xE0020, 0xE007F},  // tag characters
    {0xE0100, 0xE01EF},  // variation selectors supplement
};

bool EndsKeyName(char32_t c) {
    return c == 0 || c == kLf || c == kCr || c == kBackslash;
}

CharacterKeys Single(KeyStroke stroke) {
    CharacterKeys keys;
    keys.strokes[0] = stroke;
    keys.count = stroke.key != fmkey::NONE ? 1 : 0;
    return keys;
}

// The key named after the three backslashes at pos, or NONE.
Fm77avKey EscapedKey(std::u32string_view text, std::uint64_t pos) {
    std::string name;
    for (std::uint64_t i = pos + kKeyEscapePrefix; i < text.size() && name.size() < kMaxKeyNameScan; ++i) {
        // A character beyond ASCII ends no name: it stands in as one that does not end it.
        name.push_back(text[i] < 0x80 ? static_cast<char>(text[i]) : '?');
        if (text[i] >= 0x80) break;
    }
    return KeyNameToCode(std::string_view(name));
}

// Whether the lock must be on (1), off (0) or may be either (-1) for strokes.
int LockWanted(const KeyStroke* strokes, int count, bool kana) {
    if (kana) return 1;
    for (int i = 0; i < count; ++i) {
        if (KanaLockChangesKey(strokes[i].key)) return 0;
    }
    return -1;
}

void Add(TypingStep& step, KeyStroke stroke) {
    step.strokes[step.strokeCount++] = stroke;
    if (stroke.key == fmkey::KANA) step.kanaLockAfter = !step.kanaLockAfter;
}

// Taps KANA first when the lock does not suit the strokes, then adds them.
void AddWithLock(TypingStep& step, const KeyStroke* strokes, int count, bool kana) {
    const int wanted = LockWanted(strokes, count, kana);
    if (wanted != -1 && (wanted == 1) != step.kanaLockAfter) Add(step, KeyStroke{fmkey::KANA});
    for (int i = 0; i < count; ++i) Add(step, strokes[i]);
}

}  // namespace

bool IsInvisible(char32_t c) {
    for (const CharRange& range : kInvisible) {
        if (c >= range.first && c <= range.last) return true;
    }
    return false;
}

bool IsBeyondAscii(char32_t c) {
    return c >= 0x80 && !IsRawByte(c);
}

CharacterKeys KeysForCharacter(char32_t c) {
    if (c >= kFullWidthFirst && c <= kFullWidthLast) c -= kFullWidthOffset;
    if (c < 0x80) return Single(FindCharStroke(static_cast<unsigned char>(c)));
    if (c == kYenSign || c == kFullWidthYenSign) return Single(KeyStroke{fmkey::YEN});
    if (c == kIdeographicSpace) return Single(KeyStroke{fmkey::MID_SPACE});
    if (const KanaRow* row = FindKana(c)) {
        CharacterKeys keys;
        keys.strokes[0] = row->strokes[0];
        keys.strokes[1] = row->strokes[1];
        keys.count = row->strokeCount;
        keys.kana = true;
        return keys;
    }
    return {};
}

TypingStep NextTypingStep(std::u32string_view text, std::uint64_t pos, bool kanaLock) {
    TypingStep step;
    step.kanaLockAfter = kanaLock;
    const std::uint64_t remaining = text.size() - pos;
    const char32_t c = text[pos];

    // CR, CR LF and a LF alone each end a line: Unix text is typed by lines too.
    if (c == kCr || c == kLf) {
        Add(step, KeyStroke{fmkey::RETURN});
        step.lineEnd = true;
        step.consumed = (c == kCr && remaining > 1 && text[pos + 1] == kLf) ? 2 : 1;
        return step;
    }
    if (text.substr(pos, kWaitEscape.size()) == kWaitEscape) {
        step.consumed = kWaitEscape.size();
        return step;
    }
    if (remaining > kKeyEscapePrefix && c == kBackslash && text[pos + 1] == kBackslash &&
        text[pos + 2] == kBackslash) {
        const Fm77avKey key = EscapedKey(text, pos);
        if (key != fmkey::NONE) {
            const KeyStroke stroke{key};
            // A KANA escape is the user's own tap of the lock.
            if (key == fmkey::KANA) {
                Add(step, stroke);
            } else {
                AddWithLock(step, &stroke, 1, false);
            }
            std::uint64_t n = kKeyEscapePrefix;
            while (n < remaining && !EndsKeyName(text[pos + n])) ++n;
            step.consumed = n;
            return step;
        }
    }
    if (c == 0) return step;
    step.consumed = 1;
    if (IsInvisible(c)) return step;
    step.translated = true;
    const CharacterKeys keys = KeysForCharacter(c);
    if (keys.count > 0) {
        AddWithLock(step, keys.strokes, keys.count, keys.kana);
    } else if (IsBeyondAscii(c)) {
        step.noKey = true;
        Add(step, KeyStroke{fmkey::MID_SPACE});
    }
    return step;
}

}  // namespace ombrix
