#pragma once

#include <cstddef>
#include <string_view>

// What a blank-separated word after a file name can be, as the fields of a
// richer type tell them: the words a converted listing leaves out.
enum class WordKind {
    size,  // digits, with thousands commas, maybe a unit: 1234, 1,234, 21k
    date,  // 12-05-93, 12/05/93, 5-10-85, 19-May-92, 92-06-01, 9 Jun 88; a flag such as * or √ glued on
    time,  // 10:42, 10:42:07, 10:42a
    count, // a number in brackets: [12]
    mark,  // a word without letters or digits, or one ending in a colon: *  :  |  Size:  D/L:
    other, // anything else, as a description's first word is
};

// The kind of one word (no blanks in it).
WordKind wordKind(std::string_view word);

// The length of the date the text starts with, in any of the forms above,
// where a blank or the text's end follows; 0 when it starts with none.
std::size_t dateLength(std::string_view text);

// A word of a line and the column it starts at, counting from 1.
struct LineWord {
    std::string_view text;
    int column = 0;
};

// Blanks in a listing line: a TAB counts as one.
inline bool isBlankCharacter(char c)
{
    return c == ' ' || c == '\t';
}

// The next word of the line from `at` on, after its blanks; an empty text at
// the line's end. `at` moves past the word.
LineWord nextWord(std::string_view line, std::size_t& at);

// The same for the words after a file name, where a date may be spaced as
// 9 Jun 88: the three words are then one.
LineWord nextFieldWord(std::string_view line, std::size_t& at);
