#include "conversion/rich_record.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "conversion/field_words.h"
#include "services/text/byte_block.h"

namespace {

constexpr std::size_t shortNameLength = 8;
constexpr std::size_t shortExtensionLength = 3;
constexpr std::size_t longestName = 255;

// What a character is in a file name: none of it, a letter or a digit,
// another character a name may hold (of the bytes above 127 the letters,
// not the lines, shades and symbols), or a blank, which ends the word. The
// dot is told apart on its own.
enum NameClass : std::uint8_t { notInName, letterOrDigit, otherInName, blank };

constexpr std::string_view namePunctuation = "!#$%&'()-@^_`{}~";

constexpr std::array<NameClass, 256> nameClasses = [] {
    std::array<NameClass, 256> table{};
    for (int c = '0'; c <= '9'; ++c)
        table[static_cast<std::size_t>(c)] = letterOrDigit;
    for (int c = 'A'; c <= 'Z'; ++c)
        table[static_cast<std::size_t>(c)] = table[static_cast<std::size_t>(c + 32)] = letterOrDigit;
    for (char c : namePunctuation)
        table[static_cast<unsigned char>(c)] = otherInName;
    for (int c = 128; c <= 175; ++c)
        table[static_cast<std::size_t>(c)] = otherInName;
    for (int c = 224; c <= 238; ++c) // Greek letters and ß
        table[static_cast<std::size_t>(c)] = otherInName;
    table[' '] = table['\t'] = blank;
    return table;
}();

NameClass nameClassOf(char c)
{
    return nameClasses[static_cast<unsigned char>(c)];
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over the rest of a line, for the fields.
class Fields {
public:
    explicit Fields(std::string_view rest) : rest_(rest) {}

    std::size_t used(std::string_view line) const { return static_cast<std::size_t>(rest_.data() - line.data()); }

    // Take the field when it stands next, after blanks, and ends there.
    bool take(const RecordField& field)
    {
        const std::string_view ahead = withoutLeadingBlanks(rest_);
        const std::size_t length = lengthOf(field, ahead);
        if (length == 0 || (length < ahead.size() && !isBlank(ahead[length])))
            return false;
        rest_ = ahead.substr(length);
        return true;
    }

private:
    std::string_view rest_;

    // The digits at `at`, from `fewest` to `most` of them; 0 when too few.
    static std::size_t digits(std::string_view text, std::size_t at, std::size_t fewest, std::size_t most)
    {
        std::size_t count = 0;
        while (at + count < text.size() && count < most && isDigit(text[at + count]))
            ++count;
        return count >= fewest ? count : 0;
    }

    // Groups of digits, each after a separator from `separators`, as a date
    // or a time is: 1 or 2 digits, then the groups.
    static std::size_t groups(std::string_view text, std::string_view separators, std::size_t count,
                              std::size_t lastMost)
    {
        std::size_t at = digits(text, 0, 1, 2);
        if (at == 0)
            return 0;
        for (std::size_t group = 1; group < count; ++group) {
            if (at >= text.size() || separators.find(text[at]) == std::string_view::npos)
                return 0;
            const std::size_t most = group + 1 == count ? lastMost : 2;
            const std::size_t taken = digits(text, at + 1, 2, most);
            if (taken == 0 || taken == 3)
                return 0;
            at += 1 + taken;
        }
        return at;
    }

    static bool isSizeUnit(char c) { return c == 'k' || c == 'K' || c == 'M' || c == 'b'; }

    static std::size_t sizeLength(std::string_view text)
    {
        std::size_t at = digits(text, 0, 1, text.size());
        while (at != 0 && at + 1 < text.size() && text[at] == ',' && isDigit(text[at + 1]))
            at += 1 + digits(text, at + 1, 1, text.size());
        if (at != 0 && at < text.size() && isSizeUnit(text[at]))
            ++at;
        return at;
    }

    static std::size_t timeLength(std::string_view text)
    {
        std::size_t at = groups(text, ":", 2, 2);
        if (at != 0 && at + 3 <= text.size() && text[at] == ':' && digits(text, at + 1, 2, 2) == 2)
            at += 3;
        if (at != 0 && at < text.size() && (text[at] == 'a' || text[at] == 'p'))
            at += at + 1 < text.size() && text[at + 1] == 'm' ? 2 : 1;
        return at;
    }

    static std::size_t countLength(std::string_view text)
    {
        if (text.empty() || text.front() != '[')
            return 0;
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos)
            return 0;
        const std::string_view inside = text.substr(1, close - 1);
        const bool number = std::ranges::any_of(inside, isDigit) &&
                            std::ranges::all_of(inside, [](char c) { return isDigit(c) || c == ' '; });
        return number ? close + 1 : 0;
    }

    static std::size_t lengthOf(const RecordField& field, std::string_view text)
    {
        switch (field.kind) {
        case FieldKind::size:
            return sizeLength(text);
        case FieldKind::date:
            return dateLength(text);
        case FieldKind::time:
            return timeLength(text);
        case FieldKind::count:
            return countLength(text);
        case FieldKind::word:
            return endOfWord(text, 0);
        case FieldKind::text:
            return text.starts_with(field.text) ? field.text.size() : 0;
        }
        return 0;
    }
};

// What a word shows of a file name, seen in one look at each character up to
// the first blank: its length, its dots and where the last stands, and
// whether it holds a letter or a digit, or a character no name holds (the
// look stops there: the word is then no name, whatever its length).
struct NameShape {
    std::size_t length = 0;
    bool foreign = false;
    bool letterOrDigitSeen = false;
    bool dotsJoined = false;
    std::size_t dots = 0; // counted up to two, which stands for more
    std::size_t lastDot = 0;
};

// The shape of a word of letters, digits and dots that ends within the
// sixteen bytes from `start`, as most names are, told from the bytes in one
// block; false for any other word.
bool readPlainWord(std::string_view text, std::size_t start, NameShape& shape)
{
    if (text.size() - start < byteBlockSize)
        return false;
    const ByteBlock block = loadBlock(text.data() + start);
    const std::uint32_t ends = bitsOfMarks(bytesEqualTo(block, ' ') | bytesEqualTo(block, '\t'));
    if (ends == 0)
        return false;
    shape.length = static_cast<std::size_t>(std::countr_zero(ends));
    const std::uint32_t word = (1U << shape.length) - 1;
    const ByteBlock digits = block - std::uint8_t{'0'} < std::uint8_t{10};
    const ByteBlock letters = (block | std::uint8_t{0x20}) - std::uint8_t{'a'} < std::uint8_t{26};
    const std::uint32_t lettersOrDigits = bitsOfMarks(digits | letters) & word;
    const std::uint32_t dots = bitsOfMarks(bytesEqualTo(block, '.')) & word;
    if ((lettersOrDigits | dots) != word)
        return false;
    shape.letterOrDigitSeen = lettersOrDigits != 0;
    shape.dots = dots == 0 ? 0 : (dots & (dots - 1)) == 0 ? 1 : 2;
    shape.lastDot = dots == 0 ? 0 : static_cast<std::size_t>(std::bit_width(dots) - 1);
    shape.dotsJoined = (dots & dots >> 1) != 0;
    return true;
}

NameShape shapeOfWord(std::string_view text, std::size_t start)
{
    NameShape shape;
    if (readPlainWord(text, start, shape))
        return shape;
    std::size_t at = start;
    for (; at < text.size(); ++at) {
        if (text[at] == '.') {
            shape.dotsJoined = shape.dotsJoined || (at > start && text[at - 1] == '.');
            shape.dots = std::min<std::size_t>(shape.dots + 1, 2);
            shape.lastDot = at - start;
            continue;
        }
        const NameClass kind = nameClassOf(text[at]);
        if (kind == blank)
            break;
        if (kind == notInName) {
            shape.foreign = true;
            return shape;
        }
        shape.letterOrDigitSeen = shape.letterOrDigitSeen || kind == letterOrDigit;
    }
    shape.length = at - start;
    return shape;
}

// Whether a word of the shape is a file name under the rule. A name of
// punctuation alone is a rule or a mark, not a file.
bool namesFile(const NameShape& shape, bool dotFirst, const NameRule& rule)
{
    if (shape.foreign || shape.length == 0 || shape.length > longestName || dotFirst || !shape.letterOrDigitSeen)
        return false;
    if (shape.dots == 0)
        return !rule.extensionRequired && (rule.longNames || shape.length <= shortNameLength);
    const std::size_t extension = shape.length - shape.lastDot - 1;
    if (extension == 0 || shape.dotsJoined)
        return false;
    if (rule.longNames)
        return true;
    return shape.dots == 1 && shape.lastDot <= shortNameLength && extension <= shortExtensionLength;
}

// Where the name word of the line starts: at the rule's column, after a
// blank, or the first word; npos when the line has no word there.
std::size_t nameStart(const IndentedLine& line, const NameRule& rule)
{
    const std::size_t start = rule.column == 0 ? line.indent : static_cast<std::size_t>(rule.column - 1);
    if (start >= line.text.size() || (start > 0 && !isBlank(line.text[start - 1])))
        return std::string_view::npos;
    return start;
}

} // namespace

bool isNameCharacter(char c)
{
    const NameClass kind = nameClassOf(c);
    return kind == letterOrDigit || kind == otherInName;
}

bool isFileName(std::string_view word, const NameRule& rule)
{
    const NameShape shape = shapeOfWord(word, 0);
    return shape.length == word.size() && namesFile(shape, word.starts_with('.'), rule);
}

FileNameForm fileNameFormAt(std::string_view line, std::size_t start)
{
    const NameShape shape = shapeOfWord(line, start);
    const bool dotFirst = start < line.size() && line[start] == '.';
    if (namesFile(shape, dotFirst, {0, true, false}))
        return FileNameForm::short83;
    if (namesFile(shape, dotFirst, {0, true, true}))
        return FileNameForm::longName;
    return namesFile(shape, dotFirst, {0, false, false}) ? FileNameForm::bare : FileNameForm::none;
}

std::optional<RichRecord> richRecordOf(const IndentedLine& line, const RichLayout& layout)
{
    const std::string_view text = line.text;
    const std::size_t start = nameStart(line, layout.name);
    if (start == std::string_view::npos)
        return std::nullopt;
    const NameShape shape = shapeOfWord(text, start);
    if (!namesFile(shape, text[start] == '.', layout.name))
        return std::nullopt;
    const std::string_view name = text.substr(start, shape.length);
    Fields fields(text.substr(start + shape.length));
    for (const RecordField& field : layout.fields)
        if (!fields.take(field) && !field.optional)
            return std::nullopt;
    std::size_t description = fields.used(text);
    if (layout.description.column > 0)
        description = std::max(description, static_cast<std::size_t>(layout.description.column - 1));
    return RichRecord{name, trimBlanks(text.substr(std::min(description, text.size())))};
}
