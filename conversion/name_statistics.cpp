#include "conversion/name_statistics.h"

#include <algorithm>

#include "conversion/field_words.h"
#include "conversion/inference_reasons.h"
#include "conversion/rich_record.h"
#include "conversion/types_file.h"

namespace {

// How many words after the name can be fields.
constexpr int mostFields = 6;

// A signature is the fields' words, each as one letter for its kind, a mark
// with its text; joined by a byte no listing word holds.
constexpr char separator = '\x01';

char kindLetter(WordKind kind)
{
    switch (kind) {
    case WordKind::size:
        return 's';
    case WordKind::date:
        return 'd';
    case WordKind::time:
        return 't';
    case WordKind::count:
        return 'c';
    case WordKind::mark:
        return 'm';
    case WordKind::other:
        break;
    }
    return 'o';
}

std::string signatureOf(std::string_view line, std::size_t afterName)
{
    std::string signature;
    for (int field = 0; field < mostFields; ++field) {
        const LineWord word = nextFieldWord(line, afterName);
        const WordKind kind = wordKind(word.text);
        if (kind == WordKind::other || (kind == WordKind::mark && !typesFileCanHold(word.text)))
            break;
        signature += kindLetter(kind);
        if (kind == WordKind::mark)
            signature += word.text;
        signature += separator;
    }
    return signature;
}

std::vector<std::string> partsOf(std::string_view signature)
{
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < signature.size();) {
        const std::size_t end = signature.find(separator, at);
        parts.emplace_back(signature.substr(at, end - at));
        at = end + 1;
    }
    return parts;
}

RecordField fieldOf(std::string_view part)
{
    switch (part.front()) {
    case 's':
        return {FieldKind::size, {}, false};
    case 'd':
        return {FieldKind::date, {}, false};
    case 't':
        return {FieldKind::time, {}, false};
    case 'c':
        return {FieldKind::count, {}, false};
    default:
        return {FieldKind::text, Text(part.substr(1)), false};
    }
}

// Marks in `base` the parts that `other` lacks, when `other` is `base` with
// parts left out: those fields are optional. Whether it was.
bool markLacking(const std::vector<std::string>& base, const std::vector<std::string>& other,
                 std::vector<bool>& optional)
{
    std::vector<bool> lacking(base.size(), true);
    std::size_t at = 0;
    for (const std::string& part : other) {
        while (at < base.size() && base[at] != part)
            ++at;
        if (at == base.size())
            return false;
        lacking[at++] = false;
    }
    for (std::size_t i = 0; i < base.size(); ++i)
        optional[i] = optional[i] || lacking[i];
    return true;
}

std::string fieldName(const RecordField& field)
{
    if (field.kind == FieldKind::text)
        return inQuotes(field.text);
    return std::string(fieldKindName(field.kind));
}

} // namespace

void NameStatistics::addLine(std::string_view line)
{
    std::size_t at = 0;
    const LineWord first = nextWord(line, at);
    const FileNameForm form = fileNameFormAt(line, static_cast<std::size_t>(first.column - 1));
    if (form == FileNameForm::none)
        return;
    std::string signature = signatureOf(line, at);
    if (form == FileNameForm::bare) {
        if (!signature.empty() && signature.front() != 'm')
            bareNameColumns_.add(first.column);
        return;
    }
    if (form == FileNameForm::longName) {
        if (longNameColumns_.total() == 0)
            longNameExample_ = first.text;
        longNameColumns_.add(first.column);
    }
    nameColumns_.add(first.column);
    signatures_.add(signature);
}

NameDecision NameStatistics::decide() const
{
    NameDecision decision;
    const std::int64_t names = nameColumns_.total();
    const int column = nameColumns_.mostCommon();
    const std::int64_t atColumn = column == 0 ? 0 : nameColumns_.at(column);
    if (names != 0 && atColumn * 10 >= names * 9) {
        decision.name.column = column;
        decision.reasons.push_back("name at column " + number(column) + ": " + number(atColumn) + " of " +
                                   number(names) + " lines that start with a file name have it there");
    } else {
        decision.reasons.push_back("name is the line's first word: no column holds 90% of the " + number(names) +
                                   " lines that start with a file name");
    }
    // Names without an extension and long names count where the names stand.
    const auto where = [&](const ColumnCounts& counts) {
        return decision.name.column == 0 ? counts.total() : counts.at(decision.name.column);
    };
    const std::int64_t withExtension = where(nameColumns_);
    const std::int64_t bare = where(bareNameColumns_);
    const std::int64_t longNames = where(longNameColumns_);
    decision.name.extensionRequired = bare * 50 < withExtension;
    decision.reasons.push_back(std::string("extension ") +
                               (decision.name.extensionRequired ? "required: " : "optional: ") + number(bare) +
                               " lines have a name without one before fields, " + number(withExtension) +
                               " a name with one");
    decision.name.longNames = longNames != 0 && longNames * 200 >= withExtension;
    if (longNames != 0)
        decision.reasons.push_back(std::string("long names ") + (decision.name.longNames ? "allowed" : "refused") +
                                   ": " + number(longNames) + " of " + number(withExtension) +
                                   " names are longer than 8.3, such as " + inQuotes(longNameExample_));

    const std::vector<FrequentCounts::Entry> ranked = signatures_.ranked();
    if (ranked.empty())
        return decision;
    const std::vector<std::string> base = partsOf(ranked.front().text);
    std::vector<bool> optional(base.size(), false);
    std::int64_t alike = ranked.front().count;
    for (std::size_t i = 1; i < ranked.size(); ++i)
        if (!ranked[i].text.empty() && markLacking(base, partsOf(ranked[i].text), optional))
            alike += ranked[i].count;
    std::string names_;
    for (std::size_t i = 0; i < base.size(); ++i) {
        RecordField field = fieldOf(base[i]);
        field.optional = optional[i];
        names_ += (names_.empty() ? "" : ", ") + fieldName(field) + (field.optional ? " (optional)" : "");
        decision.fields.push_back(std::move(field));
    }
    decision.reasons.push_back(
        (base.empty() ? std::string("no fields before the description") : "fields " + names_) + ": " +
        number(ranked.front().count) + " of " + number(signatures_.adds()) + " name lines have exactly these" +
        (alike != ranked.front().count ? ", " + number(alike - ranked.front().count) + " more some of them" : ""));
    return decision;
}
