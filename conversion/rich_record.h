#pragma once

#include <optional>
#include <string_view>

#include "conversion/rich_layout.h"

// A file record under a richer type: its name word and its description, the
// fields between them left out.
struct RichRecord {
    std::string_view name;
    std::string_view description; // without blanks at either end
};

// Blanks in a listing line: a TAB counts as one.
inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The place of the first character from `at` on that is no blank, or that
// is one; the text's size when there is none.
inline std::size_t endOfBlanks(std::string_view text, std::size_t at)
{
    while (at < text.size() && isBlank(text[at]))
        ++at;
    return at;
}
// The text from its first character that is no blank.
inline std::string_view withoutLeadingBlanks(std::string_view text)
{
    return text.substr(endOfBlanks(text, 0));
}
inline std::size_t endOfWord(std::string_view text, std::size_t at)
{
    while (at < text.size() && !isBlank(text[at]))
        ++at;
    return at;
}

// A listing line with the blanks it starts with counted once, for the line
// tests that each look past them (whether it is ignored, a continuation, a
// record).
struct IndentedLine {
    IndentedLine(std::string_view line) : text(line), indent(endOfBlanks(line, 0)) {}

    std::string_view text;
    std::size_t indent; // the blanks it starts with

    std::string_view unindented() const { return text.substr(indent); }
};

// The text without blanks at its start, or at its end.
inline std::string_view trimBlanks(std::string_view text)
{
    std::size_t start = endOfBlanks(text, 0);
    std::size_t end = text.size();
    while (end > start && isBlank(text[end - 1]))
        --end;
    return {text.data() + start, end - start};
}

// Whether the character may stand in a file name, the dot aside.
bool isNameCharacter(char c);

// Whether a word can be a file name under the rule: 8.3 (a name of 1 to 8
// characters, a dot and an extension of 1 to 3) or, with longNames, parts of
// any length joined by dots; with or without the extension as the rule says;
// only characters a file name may hold, a letter or a digit among them.
bool isFileName(std::string_view word, const NameRule& rule);

// The forms of a word as a file name, from the narrowest rule it meets.
enum class FileNameForm {
    none,     // no file name under any rule
    short83,  // 8.3: README.TXT
    longName, // with an extension, longer than 8.3 or with more dots: STARTUP20.LHA
    bare,     // without an extension: README
};

// The form of the word of the line that starts at `start` (up to a blank or
// the line's end), told in one look at it.
FileNameForm fileNameFormAt(std::string_view line, std::size_t start);

// The record the line holds under the layout: a file name at the name's place,
// every field that is not optional in its turn, then the description.
std::optional<RichRecord> richRecordOf(const IndentedLine& line, const RichLayout& layout);
