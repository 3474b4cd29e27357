#include "cli/layout_description.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 6> fieldWords = {"size", "date", "time", "count", "word", "text"};

constexpr std::array<std::string_view, 6> headerWords = {
    "a line starting with ", "a line holding ", "a title between rules", "a title in a box",
    "a title in brackets on a rule", "a title followed by a line starting with ",
};

// Texts are shown as written in the listing, between quotes.
std::string quotedText(const Text& text)
{
    return "\"" + text + "\"";
}

std::string nameWords(const NameRule& name)
{
    std::string words = name.column == 0 ? "name: the first word" : "name at column " + std::to_string(name.column);
    words += name.longNames ? ", any length" : ", 8.3";
    return words + (name.extensionRequired ? ", with an extension" : ", with or without an extension");
}

std::string fieldsWords(const std::vector<RecordField>& fields)
{
    if (fields.empty())
        return "no fields left out";
    std::string words = "left out:";
    for (const RecordField& field : fields) {
        words += field.kind == FieldKind::text ? " " + quotedText(field.text)
                                               : " " + std::string(fieldWords[static_cast<std::size_t>(field.kind)]);
        if (field.optional)
            words += "?";
    }
    return words;
}

std::string continuationWords(const ContinuationRule& rule)
{
    if (!rule.any())
        return "no continuation lines";
    std::string words = "continuations";
    if (rule.indent > 0)
        words += " indented by " + std::to_string(rule.indent) + " or more";
    if (!rule.prefix.empty())
        words += std::string(rule.indent > 0 ? " or" : "") + " starting with " + quotedText(rule.prefix) +
                 (rule.column > 0 ? " at column " + std::to_string(rule.column) : "");
    if (!rule.after.empty())
        words += ", their text after " + quotedText(rule.after);
    return words;
}

std::string headersWords(const std::vector<HeaderRule>& headers)
{
    if (headers.empty())
        return "no file areas";
    std::string words = "area headers:";
    for (std::size_t index = 0; index < headers.size(); ++index) {
        const HeaderRule& rule = headers[index];
        words += (index == 0 ? " " : " or ") + std::string(headerWords[static_cast<std::size_t>(rule.form)]);
        if (rule.form == HeaderForm::start || rule.form == HeaderForm::anywhere || rule.form == HeaderForm::followedBy)
            words += quotedText(rule.text);
    }
    return words;
}

} // namespace

std::string layoutDescription(const RichLayout& layout)
{
    std::string words = nameWords(layout.name) + "; " + fieldsWords(layout.fields) + "; description " +
                        (layout.description.column == 0 ? std::string("after the fields")
                                                        : "from column " + std::to_string(layout.description.column)) +
                        "; " + continuationWords(layout.continuation) + "; " + headersWords(layout.headers);
    if (!layout.ignored.empty()) {
        words += "; lines starting with";
        for (std::size_t index = 0; index < layout.ignored.size(); ++index)
            words += (index == 0 ? " " : " or ") + quotedText(layout.ignored[index]);
        words += " ignored";
    }
    return words;
}
