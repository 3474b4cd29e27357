#pragma once

#include <string_view>

#include "services/text/text.h"

// The marks of the intermediate file, shared by the pass that writes it and
// the pass that reads it back: every area header stands between two rule
// lines, on a line of its own that starts with the area flag.

// 80 characters of code 205.
const Text& ruleLine();

// The one character of code 251.
const Text& areaFlag();

// The one character of code 250, before the text of a continuation line that
// a richer type keeps.
const Text& continuationFlag();

// What a line read back from the intermediate file is, by the first test that
// holds: a rule line (it starts with one), an area header (it starts with the
// flag) or a file record. A file record of the listing that starts with a
// rule line or the flag is read back as one.
enum class IntermediateLine { rule, areaHeader, fileRecord };

// The marks looked up once, for a pass that tells every line's kind.
struct IntermediateMarks {
    std::string_view rule = ruleLine();
    std::string_view flag = areaFlag();
    std::string_view continuation = continuationFlag();

    IntermediateLine kindOf(std::string_view line) const
    {
        // Nearly every line is a file record, which seldom starts with the
        // first byte of either mark: that byte tells most lines apart.
        if (line.empty() || (line.front() != rule.front() && line.front() != flag.front()))
            return IntermediateLine::fileRecord;
        if (line.starts_with(rule))
            return IntermediateLine::rule;
        return line.starts_with(flag) ? IntermediateLine::areaHeader : IntermediateLine::fileRecord;
    }

    // Whether the line starts with the mark, told by its first byte for
    // nearly every line.
    static bool startsWith(std::string_view line, std::string_view mark)
    {
        return !line.empty() && line.front() == mark.front() && line.starts_with(mark);
    }
};
