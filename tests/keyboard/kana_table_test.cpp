/*
 * Compares the kana table, which gives the key strokes for each kana, with a second table written
 * out by hand. The first test proves that the two hold the same characters and strokes. The next
 * ones use the hand-written table as the reference for lookups by hiragana and half-width forms,
 * and check that characters without a kana key are not found. The last test covers the related
 * question of which keys the kana lock affects, which decides when typed text needs a KANA tap.
 */
#include "keyboard/kana_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "keyboard/text_decoding.h"

namespace ombrix {
namespace {

using Strokes = std::vector<KeyStroke>;

// A shifted stroke.

KeyStroke Sh(Fm77avKey key) {
    return {key, true};
}

// Written from the kana arrangement itself, not from the romaji table's data.
const std::map<char32_t, Strokes>& Golden() {
    using namespace fmkey;
    // Strokes are in typing order, and a voiced kana is its plain kana followed by the mark as a
    // stroke of its own: ガ is T then AT, パ is F then LEFT_SQUARE_BRACKET. A bare {KEY} is
    // unshifted. The last two entries are the combining marks, which type like the spacing ones.
    static const std::map<char32_t, Strokes> golden = {
        {U'ア', {{K3}}},
        {U'イ', {{E}}},
        {U'ウ', {{K4}}},
        {U'エ', {{K5}}},
        {U'オ', {{K6}}},
        {U'ァ', {Sh(K3)}},
        {U'ィ', {Sh(E)}},
        {U'ゥ', {Sh(K4)}},
        {U'ェ', {Sh(K5)}},
        {U'ォ', {Sh(K6)}},
        {U'カ', {{T}}},
        {U'キ', {{G}}},
        {U'ク', {{H}}},
        {U'ケ', {{COLON}}},
        {U'コ', {{B}}},
        {U'ガ', {{T}, {AT}}},
        {U'ギ', {{G}, {AT}}},
        {U'グ', {{H}, {AT}}},
        {U'ゲ', {{COLON}, {AT}}},
        {U'ゴ', {{B}, {AT}}},
        {U'サ', {{X}}},
        {U'シ', {{D}}},
        {U'ス', {{R}}},
        {U'セ', {{P}}},
        {U'ソ', {{C}}},
        {U'ザ', {{X}, {AT}}},
        {U'ジ', {{D}, {AT}}},
        {U'ズ', {{R}, {AT}}},
        {U'ゼ', {{P}, {AT}}},
        {U'ゾ', {{C}, {AT}}},
        {U'タ', {{Q}}},
        {U'チ', {{A}}},
        {U'ツ', {{Z}}},
        {U'テ', {{W}}},
        {U'ト', {{S}}},
        {U'ッ', {Sh(Z)}},
        {U'ダ', {{Q}, {AT}}},
        {U'ヂ', {{A}, {AT}}},
        {U'ヅ', {{Z}, {AT}}},
        {U'デ', {{W}, {AT}}},
        {U'ド', {{S}, {AT}}},
        {U'ナ', {{U}}},
        {U'ニ', {{I}}},
        {U'ヌ', {{K1}}},
        {U'ネ', {{COMMA}}},
        {U'ノ', {{K}}},
        {U'ハ', {{F}}},
        {U'ヒ', {{V}}},
        {U'フ', {{K2}}},
        {U'ヘ', {{HAT}}},
        {U'ホ', {{MINUS}}},
        {U'バ', {{F}, {AT}}},
        {U'ビ', {{V}, {AT}}},
        {U'ブ', {{K2}, {AT}}},
        {U'ベ', {{HAT}, {AT}}},
        {U'ボ', {{MINUS}, {AT}}},
        {U'パ', {{F}, {LEFT_SQUARE_BRACKET}}},
        {U'ピ', {{V}, {LEFT_SQUARE_BRACKET}}},
        {U'プ', {{K2}, {LEFT_SQUARE_BRACKET}}},
        {U'ペ', {{HAT}, {LEFT_SQUARE_BRACKET}}},
        {U'ポ', {{MINUS}, {LEFT_SQUARE_BRACKET}}},
        {U'マ', {{J}}},
        {U'ミ', {{N}}},
        {U'ム', {{RIGHT_SQUARE_BRACKET}}},
        {U'メ', {{SLASH}}},
        {U'モ', {{M}}},
        {U'ヤ', {{K7}}},
        {U'ユ', {{K8}}},
        {U'ヨ', {{K9}}},
        {U'ャ', {Sh(K7)}},
        {U'ュ', {Sh(K8)}},
        {U'ョ', {Sh(K9)}},
        {U'ラ', {{O}}},
        {U'リ', {{L}}},
        {U'ル', {{DOT}}},
        {U'レ', {{SEMICOLON}}},
        {U'ロ', {{DOUBLE_QUOTE}}},
        {U'ワ', {{K0}}},
        {U'ヲ', {Sh(K0)}},
        {U'ン', {{Y}}},
        {U'ヴ', {{K4}, {AT}}},
        {U'ヷ', {{K0}, {AT}}},  // ワ and ヲ with the voiced mark
        {U'ヺ', {Sh(K0), {AT}}},
        {U'ー', {{YEN}}},
        {U'、', {Sh(COMMA)}},
        {U'。', {Sh(DOT)}},
        {U'・', {Sh(SLASH)}},
        {U'「', {Sh(LEFT_SQUARE_BRACKET)}},
        {U'」', {Sh(RIGHT_SQUARE_BRACKET)}},
        {U'゛', {{AT}}},
        {U'゜', {{LEFT_SQUARE_BRACKET}}},
        {U'\u3099', {{AT}}},
        {U'\u309A', {{LEFT_SQUARE_BRACKET}}},
    };
    return golden;
}

Strokes StrokesOf(const KanaRow& row) {
    // Takes just the first strokeCount strokes, so whatever a row holds beyond them plays no part
    // in a comparison.
    return Strokes(row.strokes, row.strokes + row.strokeCount);
}

std::string Utf8(char32_t c) {
    return EncodeUtf8(c);
}

TEST(KanaTable, EqualsTheGoldenTableWhole) {
    std::map<char32_t, Strokes> actual;
    for (const KanaRow& row : KanaTable()) {
        // emplace keeps the first row and returns false for a second one with the same kana.
        // Filling the map by assignment would hide such a duplicate.
        EXPECT_TRUE(actual.emplace(row.kana, StrokesOf(row)).second) << "twice: " << Utf8(row.kana);
    }
    for (const auto& [kana, strokes] : Golden()) {
        const auto found = actual.find(kana);
        if (found == actual.end()) {
            ADD_FAILURE() << "missing: " << Utf8(kana);
        } else {
            EXPECT_EQ(found->second, strokes) << Utf8(kana);
        }
    }
    // The loop above finds missing and differing kana; this one finds rows that the golden table
    // lacks. Both directions are needed for the tables to be equal.
    for (const auto& [kana, strokes] : actual) EXPECT_EQ(Golden().count(kana), 1u) << "extra: " << Utf8(kana);
}

TEST(KanaTable, HiraganaAndHalfWidthFormsTypeAsTheirKatakana) {
    const struct {
        std::u32string forms;
        std::u32string katakana;
    } cases[] = {
        {U"ぁあぃいぅうぇえぉおかがきぎくぐけげこごさざしじすずせぜそぞただちぢっつづてでとどなにぬねの",
         U"ァアィイゥウェエォオカガキギクグケゲコゴサザシジスズセゼソゾタダチヂッツヅテデトドナニヌネノ"},
        {U"はばぱひびぴふぶぷへべぺほぼぽまみむめもゃやゅゆょよらりるれろわをんゔ",
         U"ハバパヒビピフブプヘベペホボポマミムメモャヤュユョヨラリルレロワヲンヴ"},
        {U"｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ",
         U"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘホマミム"
         U"メモヤユヨラリルレロワン゛゜"},
    };
    for (const auto& c : cases) {
        // The two strings are paired by position, so a length mismatch must end the test before
        // the loop indexes past the shorter one.
        ASSERT_EQ(c.forms.size(), c.katakana.size());
        for (std::size_t i = 0; i < c.forms.size(); ++i) {
            const KanaRow* form = FindKana(c.forms[i]);
            ASSERT_NE(form, nullptr) << Utf8(c.forms[i]);
            // The form is looked up in the real table but its strokes come from the golden one: か
            // and ｶ are both compared with カ, a single T. Voiced half-width kana do not appear
            // here, since in that form the mark is a separate character, ﾞ, typed as AT.
            EXPECT_EQ(StrokesOf(*form), Golden().at(c.katakana[i])) << Utf8(c.forms[i]);
        }
    }
}

TEST(KanaTable, KanaWithoutAKeyAndOtherCharactersAreNotFound) {
    // The ideographic space, full-width A and yen sign can be typed, but not as kana, so the
    // lookup has to return null for them too. The small ヵ, ヶ and ヮ are absent although their
    // full-size forms have keys.
    for (char32_t c : std::u32string(U"ヰヱヵヶヮゐゑゎゕゖゝヽ漢〜\u3000Aa1\uFF21\u00A5")) {
        EXPECT_EQ(FindKana(c), nullptr) << std::hex << static_cast<std::uint32_t>(c);
    }
}

TEST(KanaTable, TheLockChangesExactlyTheKanaKeys) {
    using namespace fmkey;
    // Digit row, letter rows and punctuation keys carry kana; nothing else does.
    const std::vector<Fm77avKey> kanaKeys = {
        K0,
        K1,
        K2,
        K3,
        K4,
        K5,
        K6,
        K7,
        K8,
        K9,
        MINUS,
        HAT,
        YEN,
        Q,
        W,
        E,
        R,
        T,
        Y,
        U,
        I,
        O,
        P,
        AT,
        LEFT_SQUARE_BRACKET,
        A,
        S,
        D,
        F,
        G,
        H,
        J,
        K,
        L,
        SEMICOLON,
        COLON,
        RIGHT_SQUARE_BRACKET,
        Z,
        X,
        C,
        V,
        B,
        N,
        M,
        COMMA,
        DOT,
        SLASH,
        DOUBLE_QUOTE,
    };
    // Starts at 0, the code for no key, and includes kFm77avKeyCount itself, so both ends of the
    // range are checked. The 48 keys listed above must answer true and the rest false, among them
    // the space keys, RETURN and the numeric pad.
    for (Fm77avKey key = 0; key <= kFm77avKeyCount; ++key) {
        const bool isKanaKey = std::find(kanaKeys.begin(), kanaKeys.end(), key) != kanaKeys.end();
        EXPECT_EQ(KanaLockChangesKey(key), isKanaKey) << Fm77avKeyNameOf(key);
    }
}

}  // namespace
}  // namespace ombrix
