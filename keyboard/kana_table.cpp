/*
 * Answers which strokes type a kana and which keys the kana lock affects. The source list is
 * turned once into sorted rows, an index by character and a set of keys, and the public functions
 * read only that result. FindKana first folds half-width forms and hiragana into the full-width
 * katakana or mark the rows are keyed by. A new source entry thus reaches the lookup and the lock
 * test without further edits.
 */
#include "keyboard/kana_table.h"

#include <algorithm>
#include <array>
#include <vector>

namespace ombrix {
namespace {

// A kana is typed as the romaji row it names, or by its own strokes where no
// row types it alone; a voiced one without a row of its own as its row and
// the voiced mark, as the FM77AV writes it.
struct KanaSource {
    char32_t kana;
    // With nullptr, the strokes in own are used instead.
    const char* romaji;
    KeyStroke own[2] = {};
    // Puts the AT stroke in second place, over whatever the romaji row has there, so it suits only
    // a row of one stroke.
    bool voiced = false;
};

constexpr KanaSource kKanaSources[] = {
    {U'、', nullptr, {{fmkey::COMMA, true}}},
    {U'。', nullptr, {{fmkey::DOT, true}}},
    {U'「', nullptr, {{fmkey::LEFT_SQUARE_BRACKET, true}}},
    {U'」', nullptr, {{fmkey::RIGHT_SQUARE_BRACKET, true}}},
    {U'\u3099', nullptr, {{fmkey::AT}}},                   // combining voiced mark
    {U'\u309A', nullptr, {{fmkey::LEFT_SQUARE_BRACKET}}},  // combining semi-voiced mark
    {U'゛', nullptr, {{fmkey::AT}}},
    {U'゜', nullptr, {{fmkey::LEFT_SQUARE_BRACKET}}},
    {U'ァ', "xa"},
    {U'ア', "a"},
    {U'ィ', "xi"},
    {U'イ', "i"},
    {U'ゥ', "xu"},
    {U'ウ', "u"},
    {U'ェ', "xe"},
    {U'エ', "e"},
    {U'ォ', "xo"},
    {U'オ', "o"},
    {U'カ', "ka"},
    {U'ガ', "ga"},
    {U'キ', "ki"},
    {U'ギ', "gi"},
    {U'ク', "ku"},
    {U'グ', "gu"},
    {U'ケ', "ke"},
    {U'ゲ', "ge"},
    {U'コ', "ko"},
    {U'ゴ', "go"},
    {U'サ', "sa"},
    {U'ザ', "za"},
    {U'シ', "si"},
    {U'ジ', "zi"},
    {U'ス', "su"},
    {U'ズ', "zu"},
    {U'セ', "se"},
    {U'ゼ', "ze"},
    {U'ソ', "so"},
    {U'ゾ', "zo"},
    {U'タ', "ta"},
    {U'ダ', "da"},
    {U'チ', "ti"},
    {U'ヂ', "di"},
    {U'ッ', "xtu"},
    {U'ツ', "tu"},
    {U'ヅ', "du"},
    {U'テ', "te"},
    {U'デ', "de"},
    {U'ト', "to"},
    {U'ド', "do"},
    {U'ナ', "na"},
    {U'ニ', "ni"},
    {U'ヌ', "nu"},
    {U'ネ', "ne"},
    {U'ノ', "no"},
    {U'ハ', "ha"},
    {U'バ', "ba"},
    {U'パ', "pa"},
    {U'ヒ', "hi"},
    {U'ビ', "bi"},
    {U'ピ', "pi"},
    {U'フ', "hu"},
    {U'ブ', "bu"},
    {U'プ', "pu"},
    {U'ヘ', "he"},
    {U'ベ', "be"},
    {U'ペ', "pe"},
    {U'ホ', "ho"},
    {U'ボ', "bo"},
    {U'ポ', "po"},
    {U'マ', "ma"},
    {U'ミ', "mi"},
    {U'ム', "mu"},
    {U'メ', "me"},
    {U'モ', "mo"},
    {U'ャ', "xya"},
    {U'ヤ', "ya"},
    {U'ュ', "xyu"},
    {U'ユ', "yu"},
    {U'ョ', "xyo"},
    {U'ヨ', "yo"},
    {U'ラ', "ra"},
    {U'リ', "ri"},
    {U'ル', "ru"},
    {U'レ', "re"},
    {U'ロ', "ro"},
    {U'ワ', "wa"},
    {U'ヲ', "wo"},
    {U'ン', "nn"},
    {U'ヴ', nullptr, {{fmkey::K4}, {fmkey::AT}}},  // ウ and the voiced mark
    {U'ヷ', "wa", {}, true},
    {U'ヺ', "wo", {}, true},
    {U'・', nullptr, {{fmkey::SLASH, true}}},
    {U'ー', nullptr, {{fmkey::YEN}}},
};

// The half-width forms U+FF61 to U+FF9F, in order, as their full-width forms.
constexpr char32_t kHalfWidthKana[] =
    U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミムメモ"
    U"ヤユヨラリルレロワン゛゜";
constexpr char32_t kHalfWidthFirst = 0xFF61;
constexpr char32_t kHalfWidthLast = 0xFF9F;
// One entry for each code from U+FF61 to U+FF9F, which is 63; the subtracted 1 is the string's
// terminator. A missing character would shift the forms after it.
static_assert(sizeof(kHalfWidthKana) / sizeof(char32_t) - 1 == kHalfWidthLast - kHalfWidthFirst + 1);

// Hiragana U+3041 to U+3096 sit 0x60 below their katakana.
constexpr char32_t kHiraganaFirst = 0x3041;
// The last one lands on U+30F6, still inside the block below. A sum without a row, such as U+30F5,
// is simply not found.
constexpr char32_t kHiraganaLast = 0x3096;
constexpr char32_t kHiraganaToKatakana = 0x60;

// Every kana of the table lies in this block.
constexpr char32_t kKanaBlockFirst = 0x3000;
constexpr char32_t kKanaBlockSize = 0x100;

// The count comes from the strokes that are filled in: ヷ takes the stroke of "wa" and then AT,
// which makes 2, while 、 has one stroke of its own and makes 1.
KanaRow RowOf(const KanaSource& source) {
    KanaRow row{source.kana, {source.own[0], source.own[1]}, 0};
    if (source.romaji != nullptr) {
        const RomajiRow romaji = RomajiLookup(source.romaji);
        row.strokes[0] = romaji.strokes[0];
        row.strokes[1] = source.voiced ? KeyStroke{fmkey::AT} : romaji.strokes[1];
    }
    row.strokeCount = row.strokes[1].key != fmkey::NONE ? 2 : (row.strokes[0].key != fmkey::NONE ? 1 : 0);
    return row;
}

struct Tables {
    std::vector<KanaRow> rows;
    std::array<int, kKanaBlockSize> byCharacter{};  // index into rows, -1 for none
    std::array<bool, kFm77avKeyCount> lockChanges{};
};

// Built on the first call and unchanged afterwards, so pointers and spans into the rows stay valid
// until the program ends.
const Tables& BuiltTables() {
    static const Tables tables = [] {
        Tables t;
        for (const KanaSource& source : kKanaSources) t.rows.push_back(RowOf(source));
        std::sort(t.rows.begin(), t.rows.end(),
                  [](const KanaRow& a, const KanaRow& b) { return a.kana < b.kana; });
        // Zero is the index of a real row, so empty places need another value.
        t.byCharacter.fill(-1);
        for (std::size_t i = 0; i < t.rows.size(); ++i) {
            const KanaRow& row = t.rows[i];
            // Relies on the sort being done, as a later move would make the indices wrong. A kana
            // outside the block would write past the array.
            t.byCharacter[row.kana - kKanaBlockFirst] = static_cast<int>(i);
            for (int k = 0; k < row.strokeCount; ++k) t.lockChanges[row.strokes[k].key] = true;
        }
        return t;
    }();
    return tables;
}

}  // namespace

std::span<const KanaRow> KanaTable() {
    return BuiltTables().rows;
}

const KanaRow* FindKana(char32_t c) {
    // Half-width U+FF71 is 16 places after the first and gives ア. Hiragana あ, U+3042, becomes
    // U+30A2, the same ア.
    if (c >= kHalfWidthFirst && c <= kHalfWidthLast) c = kHalfWidthKana[c - kHalfWidthFirst];
    if (c >= kHiraganaFirst && c <= kHiraganaLast) c += kHiraganaToKatakana;
    if (c < kKanaBlockFirst || c >= kKanaBlockFirst + kKanaBlockSize) return nullptr;
    const Tables& tables = BuiltTables();
    const int index = tables.byCharacter[c - kKanaBlockFirst];
    return index < 0 ? nullptr : &tables.rows[static_cast<std::size_t>(index)];
}

bool KanaLockChangesKey(Fm77avKey key) {
    // The range is tested first, so an invalid key never becomes an index.
    return key > fmkey::NONE && key < kFm77avKeyCount && BuiltTables().lockChanges[key];
}

}  // namespace ombrix
