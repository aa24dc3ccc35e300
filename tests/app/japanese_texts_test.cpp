// The Japanese texts against what the panel can draw: a glyph for every
// character, every label inside its widget.
#include <gtest/gtest.h>

#include <string>

#include "app/panel/panel_labels.h"
#include "app/panel/panel_layout.h"
#include "base/message_table.h"
#include "render/glyph_set.h"
#include "render/text_cells.h"

namespace ombrix {
namespace {

// The whole message table is walked by index up to MessageId::Count, so a new entry is covered
// without touching this test.
TEST(JapaneseTexts, EveryCharacterHasAGlyph) {
    for (std::size_t i = 0; i < static_cast<std::size_t>(MessageId::Count); ++i) {
        const MessageEntry& entry = MessageEntryOf(static_cast<MessageId>(i));
        for (std::string_view text : {entry.japanese, entry.english}) {
            // The loop header has no step because VekNextCharacter moves at past the character it
            // reads; start keeps the byte offset for the failure message.
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t start = at;
                const char32_t c = VekNextCharacter(text, at);
                ASSERT_NE(c, 0xFFFDu) << entry.name << ": not UTF-8 at byte " << start;
                // ASCII is skipped, as only the wide glyph table is asked here.
                if (c < 0x80) continue;
                EXPECT_GE(VekWideGlyphIndex(c), 0)
                    << entry.name << ": no glyph for U+" << std::hex << static_cast<unsigned>(c)
                    << " (cmake --build --preset linux --target fontgen_update)";
            }
        }
    }
}

TEST(JapaneseTexts, EveryJapaneseLabelFitsItsWidget) {
    constexpr int kCellWidth = 16;  // the panel's font
    constexpr int kMargin = 8;      // of a button's or box's frame; a text's indent
    int labels = 0;
    for (const PanelRow& row : PanelRows()) {
        const std::optional<MessageId> id = PanelLabelEntry(row.id);
        if (!id) continue;
        ++labels;
        const MessageEntry& entry = MessageEntryOf(*id);
        EXPECT_EQ(entry.english, row.text) << entry.name << ": the English label is the row's";
        // A row 120 pixels wide leaves 112 after the margin, which is 7 cells: three two-cell
        // characters and one single-cell one.
        EXPECT_LE(VekTextCells(entry.japanese) * kCellWidth, row.w - kMargin)
            << entry.name << ": \"" << entry.japanese << "\" is wider than its " << row.w << " pixels";
    }
    // Without this the test would pass unseen if PanelLabelEntry matched no row at all.
    EXPECT_GT(labels, 0);
}

}  // namespace
}  // namespace ombrix
