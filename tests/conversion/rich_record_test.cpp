#include "conversion/rich_record.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// A word of letters, digits and dots ending within the line's next sixteen
// bytes is read a block at a time; any other word, and one near the line's
// end, a character at a time. Both must tell the same names: the same random
// words, alone and at the start of a line that goes on past them.
TEST(RichRecordTest, aNameIsToldTheSameWhereverTheLineEnds)
{
    // Letters and digits, the characters beside their ranges, other name
    // characters and others no name holds, a blank and the byte 0.
    const std::string alphabet = std::string("ABMZabmz0159...@[`{/:_-~|*\xE1\x80\xB3\t") + '\0';
    std::mt19937 random(5);
    std::uniform_int_distribution<std::size_t> character(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(1, 18);
    int names = 0;
    for (int rule = 0; rule < 4; ++rule) {
        RichLayout layout;
        layout.name.extensionRequired = rule % 2 == 1;
        layout.name.longNames = rule >= 2;
        for (int trial = 0; trial < 4000; ++trial) {
            std::string word(length(random), ' ');
            for (char& c : word)
                c = alphabet[character(random)];
            const std::size_t start = endOfBlanks(word, 0);
            const std::string_view firstWord = std::string_view(word).substr(start, endOfWord(word, start) - start);
            if (firstWord.empty())
                continue;
            const bool name = isFileName(firstWord, layout.name);
            names += name ? 1 : 0;
            const std::string line = word + " 16 bytes and more of a description";
            const std::optional<RichRecord> record = richRecordOf(std::string_view(line), layout);
            ASSERT_EQ(record.has_value(), name) << "word \"" << word << "\", rule " << rule;
            EXPECT_EQ(record.value_or(RichRecord{firstWord, {}}).name, firstWord);
        }
    }
    EXPECT_GT(names, 1000); // the words reach names, not only other words
}

// Lines that end before the name's place, each in a room of its own size,
// so that a sanitized build catches a look past its end.
TEST(RichRecordTest, aLineEndingBeforeTheNamesPlaceHoldsNoRecord)
{
    RichLayout firstWord;
    RichLayout atColumn;
    atColumn.name.column = 4;
    const std::pair<const RichLayout*, std::string> cases[] = {
        {&firstWord, ""}, {&firstWord, "   "}, {&firstWord, "\t \t"},
        {&atColumn, ""},  {&atColumn, "ab"},  {&atColumn, "ab "},
    };
    for (const auto& [layout, line] : cases) {
        const std::vector<char> room(line.begin(), line.end());
        EXPECT_FALSE(richRecordOf(std::string_view(room.data(), room.size()), *layout)) << "\"" << line << "\"";
    }
}

} // namespace
