#pragma once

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

// Whether the character may stand in a file name, as DOS allows.
bool isNameCharacter(char c);

// The shapes of a word that can be a file name.
enum class NameShape {
    none,      // not a file name
    bare,      // a name of up to 8 characters without an extension: README
    short83,   // 8.3: README.TXT
    longName,  // a name with an extension, longer than 8.3 or with more dots: STARTUP20.LHA
};

NameShape nameShape(std::string_view word);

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
