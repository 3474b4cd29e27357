#include "conversion/configuration_check.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "conversion/type_table_loader.h"

namespace {

constexpr char lineFeed = '\n';

// The values below which a number field cannot be used by the passes.
struct ColumnLimit {
    std::int16_t ListingType::*field;
    std::int16_t lowest;
    ConfigurationFault fault;
};
constexpr std::array columnLimits = {
    ColumnLimit{&ListingType::dotColumn, 2, ConfigurationFault::dotColumnBelow2},
    ColumnLimit{&ListingType::nameColumn, 1, ConfigurationFault::nameColumnBelow1},
    ColumnLimit{&ListingType::descriptionColumn, 1, ConfigurationFault::descriptionColumnBelow1},
    ColumnLimit{&ListingType::markerLength, 0, ConfigurationFault::negativeMarkerLength},
};

// A line read as one field of an entry.
struct FieldLine {
    const Text* text;
    std::int32_t line;
};

class Checker {
public:
    explicit Checker(const ConfigurationLines& configuration)
        : lines_(configuration.lines), readFailure_(configuration.readFailure)
    {
    }

    ConfigurationCheck run()
    {
        noteLineFeeds();
        // As the loader does: the end is tested only before an entry's name.
        while (next_ < lines_.size())
            checkEntry(static_cast<std::int32_t>(result_.types.size() + 1));
        if (readFailure_)
            note(ConfigurationFault::lineTooLong, lineCount() + 1, 0, 0);
        std::ranges::stable_sort(result_.findings, {}, &ConfigurationFinding::line);
        return std::move(result_);
    }

private:
    const std::vector<Text>& lines_;
    const std::optional<ErrorCode> readFailure_;
    std::size_t next_ = 0;
    ConfigurationCheck result_;

    std::int32_t lineCount() const { return static_cast<std::int32_t>(lines_.size()); }

    void note(ConfigurationFault fault, std::int32_t line, std::int32_t entry, std::int64_t count)
    {
        result_.findings.push_back({fault, line, entry, count});
    }

    void noteLineFeeds()
    {
        for (std::size_t index = 0; index < lines_.size(); ++index)
            if (const auto feeds = std::ranges::count(lines_[index], lineFeed); feeds != 0)
                note(ConfigurationFault::lineFeedsInLine, static_cast<std::int32_t>(index + 1), 0, feeds);
    }

    // Read the fields of one entry, skipping comments; a cut entry ends the
    // file.
    void checkEntry(std::int32_t entry)
    {
        const std::size_t first = next_;
        std::array<FieldLine, fieldsPerEntry> fields{};
        for (std::size_t read = 0; read < fieldsPerEntry; ++read) {
            while (next_ < lines_.size() && isCommentLine(lines_[next_]))
                ++next_;
            if (next_ == lines_.size()) {
                noteCutEntry(entry, first, read);
                return;
            }
            fields[read] = {&lines_[next_], static_cast<std::int32_t>(next_ + 1)};
            ++next_;
        }
        checkFields(entry, fields);
    }

    // Comments and empty lines after the last entry are a mistake of their
    // own; anything else is an entry cut short.
    void noteCutEntry(std::int32_t entry, std::size_t first, std::size_t fieldsRead)
    {
        const bool onlyBlankOrComments =
            std::all_of(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end(),
                        [](const Text& line) { return line.empty() || isCommentLine(line); });
        const auto line = static_cast<std::int32_t>(first + 1);
        if (onlyBlankOrComments && entry > 1)
            note(ConfigurationFault::linesAfterLastEntry, line, 0, 0);
        else
            note(ConfigurationFault::entryCutShort, nameLine(first), entry, static_cast<std::int64_t>(fieldsRead));
    }

    // The line of the entry's name, the first after `first` that is no
    // comment; the first line when every one from there is a comment.
    std::int32_t nameLine(std::size_t first) const
    {
        const auto name = std::find_if(lines_.begin() + static_cast<std::ptrdiff_t>(first), lines_.end(),
                                       [](const Text& line) { return !isCommentLine(line); });
        const std::size_t index = name == lines_.end() ? first : static_cast<std::size_t>(name - lines_.begin());
        return static_cast<std::int32_t>(index + 1);
    }

    void checkFields(std::int32_t entry, const std::array<FieldLine, fieldsPerEntry>& fields)
    {
        ListingType type;
        type.name = *fields.front().text;
        type.marker = *fields.back().text;
        bool numbersRead = true;
        for (std::size_t index = 0; index < numberFields.size(); ++index)
            numbersRead = readNumber(entry, fields[index + 1], index + 2, type.*numberFields[index]) && numbersRead;
        const std::int32_t nameLine = fields.front().line;
        if (entry > highestChoosableType)
            note(ConfigurationFault::beyondMenu, nameLine, entry, 0);
        if (std::ranges::any_of(type.name,
                                [](char c) { return c != lineFeed && std::iscntrl(static_cast<unsigned char>(c)); }))
            note(ConfigurationFault::controlBytesInName, nameLine, entry, 0);
        if (numbersRead) {
            checkValues(entry, fields, type);
            result_.types.push_back(std::move(type));
        }
    }

    // Read a number field as the loader does; false when the load fails on it.
    bool readNumber(std::int32_t entry, const FieldLine& field, std::size_t position, std::int16_t& value)
    {
        const auto count = static_cast<std::int64_t>(position);
        try {
            value = numberFieldValue(*field.text);
        } catch (const Failure& failure) {
            note(failure.code == ErrorCode::overflow ? ConfigurationFault::numberOverflows
                                                     : ConfigurationFault::numberMismatch,
                 field.line, entry, count);
            return false;
        }
        if (std::ranges::none_of(*field.text, [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            note(ConfigurationFault::noNumber, field.line, entry, count);
        return true;
    }

    void checkValues(std::int32_t entry, const std::array<FieldLine, fieldsPerEntry>& fields, const ListingType& type)
    {
        for (std::size_t index = 0; index < columnLimits.size(); ++index)
            if (type.*columnLimits[index].field < columnLimits[index].lowest)
                note(columnLimits[index].fault, fields[index + 1].line, entry, static_cast<std::int64_t>(index + 2));
        const auto markerSize = static_cast<std::int64_t>(type.marker.size());
        const std::int32_t markerLine = fields.back().line;
        if (type.markerLength > 0 && (type.markerLength < markerSize || type.marker.empty()))
            note(ConfigurationFault::markerNeverMatches, markerLine, entry, type.markerLength);
        else if (type.markerLength > markerSize)
            note(ConfigurationFault::markerOnlyAtLineEnd, markerLine, entry, type.markerLength);
    }
};

} // namespace

bool failsTheLoad(ConfigurationFault fault)
{
    switch (fault) {
    case ConfigurationFault::lineTooLong:
    case ConfigurationFault::entryCutShort:
    case ConfigurationFault::linesAfterLastEntry:
    case ConfigurationFault::numberOverflows:
    case ConfigurationFault::numberMismatch:
        return true;
    default:
        return false;
    }
}

ConfigurationLines readConfigurationLines(TextFile& files, FileHandle configuration)
{
    ConfigurationLines read;
    try {
        while (!files.atEnd(configuration))
            read.lines.emplace_back(files.readLine(configuration));
    } catch (const Failure& failure) {
        read.readFailure = failure.code;
    }
    files.closeFile(configuration);
    return read;
}

ConfigurationCheck checkConfiguration(const ConfigurationLines& configuration)
{
    return Checker(configuration).run();
}
