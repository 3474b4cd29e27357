#pragma once

#include <string_view>
#include <vector>

#include "services/text/text.h"

// A listing layout richer than the six lines of a ZORLX.CFG type, declared in
// the types file. A file record is a name word, the fields the converted
// listing leaves out, and a description; continuation lines carry on a
// record's description; area headers are recognised by their layout.
// Texts are code page 437 bytes, as the listing holds them.

// A field between the name and the description, left out of the converted
// listing. Fields are separated by blanks (a TAB counting as one).
enum class FieldKind {
    size,  // digits, with or without thousands commas: 1234 or 1,234
    date,  // MM-DD-YY or MM/DD/YY, the year also of four digits
    time,  // HH:MM or HH:MM:SS
    count, // a number in brackets: [12]
    word,  // any run of non-blanks
    text,  // the field's text exactly (which may hold blanks): * or STORED OFF-LINE
};

struct RecordField {
    FieldKind kind = FieldKind::word;
    Text text;             // for FieldKind::text
    bool optional = false; // a record may lack it; the next field is then tried there

    bool operator==(const RecordField&) const = default;
};

// What makes the name word a file name.
struct NameRule {
    int column = 0;                 // the column the word starts at; 0: the line's first word, after any blanks
    bool extensionRequired = false; // NAME.EXT only, not NAME
    bool longNames = false;         // parts longer than 8.3 and more than one dot

    bool operator==(const NameRule&) const = default;
};

// Where the description starts.
struct DescriptionRule {
    int column = 0; // from this column, its leading blanks dropped; 0: after the last field

    bool operator==(const DescriptionRule&) const = default;
};

// What a continuation line looks like: a line right after a record, or after
// a continuation of it, that is
// - indented by at least `indent` blanks (0: continuations are not told by
//   their indent), or
// - starts with `prefix` at `column` (0: after any blanks).
// Its text is what follows `after` in it when that is given, else what follows
// the indent or the prefix; leading blanks dropped. A continuation without
// text is dropped.
struct ContinuationRule {
    int indent = 0;
    Text prefix;
    int column = 0;
    Text after;
    Text written = Text(13, ' '); // what the converted listing's continuation line starts with

    bool any() const { return indent > 0 || !prefix.empty(); }
    bool operator==(const ContinuationRule&) const = default;
};

// How an area header is recognised. The header line is written as it stands,
// between two rules, as for a ZORLX.CFG type.
enum class HeaderForm {
    start,        // the line starts with `text`
    anywhere,     // the line holds `text`
    betweenRules, // a line between two rule lines (lines of `rules` characters only, blanks aside)
    box,          // a line inside a one-line box: a top border above, a bottom border below, bars at its ends
    bracketed,    // a rule line with the title in brackets: =====[ Title ]=====
    followedBy,   // a line followed by a line that starts with `text` after any blanks (path: \DIR), which is dropped
};

struct HeaderRule {
    HeaderForm form = HeaderForm::start;
    Text text;
    Text rules = Text("-=\xC4\xCD"); // - = ─ ═

    bool operator==(const HeaderRule&) const = default;
};

// One richer listing type.
struct RichLayout {
    NameRule name;
    std::vector<RecordField> fields;
    DescriptionRule description;
    ContinuationRule continuation;
    std::vector<HeaderRule> headers;
    // Lines that are never records, continuations or headers (captions,
    // totals): those that start with one of these, after their blanks and
    // box bars.
    std::vector<Text> ignored;

    bool operator==(const RichLayout&) const = default;
};
