#include "cli/check_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "cli/command_fault.h"
#include "cli/failure_text.h"
#include "cli/layout_description.h"
#include "cli/result_findings.h"
#include "cli/shown_text.h"
#include "conversion/companion_name.h"
#include "conversion/converted_records.h"
#include "conversion/configuration_check.h"
#include "conversion/layout_inference.h"
#include "conversion/listing_dry_run.h"
#include "conversion/types_file.h"

namespace {

constexpr std::size_t examplesPerKind = 5;

void writeLine(const CommandOutput& output, const std::string& line)
{
    std::fprintf(output.results, "%s\n", terminalSafe(line, output.utf8Locale).c_str());
}

// How much of a line an example shows.
constexpr std::size_t longestShownLine = 120;

// Text of a file between quotes, as the terminal shows code page 437 (see
// cp437Shown); a long line is cut, with its length behind it.
std::string quoted(std::string_view text, bool utf8Locale)
{
    const std::string shown = "\"" + cp437Shown(text.substr(0, longestShownLine), utf8Locale);
    if (text.size() > longestShownLine)
        return shown + "...\" (" + std::to_string(text.size()) + " bytes)";
    return shown + "\"";
}

std::string fieldName(std::int64_t position)
{
    static constexpr std::array<const char*, 6> names = {
        "name", "dot column", "name column", "description column", "marker length", "marker",
    };
    return names.at(static_cast<std::size_t>(position - 1));
}

std::string entryText(const ConfigurationFinding& finding)
{
    return "type " + std::to_string(finding.entry);
}

// The finding in plain words.
std::string explanation(const ConfigurationFinding& f)
{
    const std::string count = std::to_string(f.count);
    switch (f.fault) {
    case ConfigurationFault::lineFeedsInLine:
        return "this line holds " + count +
               " line feeds that end no line: lines must end in CR LF, so each LF "
               "alone is read as part of one long line";
    case ConfigurationFault::lineTooLong:
        return "this line is longer than 32,767 bytes and cannot be read";
    case ConfigurationFault::entryCutShort:
        if (f.count == 0)
            return "the file ends before the name of " + entryText(f) + ": every line from here on is a comment";
        return "the file ends inside " + entryText(f) + ", which begins here, after " + count +
               " of its 6 lines (name, dot column, name column, description column, marker length, marker)";
    case ConfigurationFault::linesAfterLastEntry:
        return "comment or empty lines after the last type: nothing may follow the last type's marker line";
    case ConfigurationFault::numberOverflows:
        return "the " + fieldName(f.count) + " of " + entryText(f) + " lies outside -32768 to 32767";
    case ConfigurationFault::numberMismatch:
        return "the " + fieldName(f.count) + " of " + entryText(f) +
               " does not read as a number (a type suffix that does not fit it)";
    case ConfigurationFault::noNumber:
        return "the " + fieldName(f.count) + " of " + entryText(f) + " holds no number and reads as 0";
    case ConfigurationFault::dotColumnBelow2:
        return "the dot column of " + entryText(f) + " is below 2: a conversion with it fails on its first line";
    case ConfigurationFault::nameColumnBelow1:
        return "the name column of " + entryText(f) +
               " is below 1: a conversion with it fails on its first file record";
    case ConfigurationFault::descriptionColumnBelow1:
        return "the description column of " + entryText(f) +
               " is below 1: a conversion with it fails on its first file record";
    case ConfigurationFault::negativeMarkerLength:
        return "the marker length of " + entryText(f) +
               " is negative: a conversion with it fails on the listing's first non-empty line";
    case ConfigurationFault::markerNeverMatches:
        return "the marker length of " + entryText(f) + " (" + count +
               ") is shorter than its marker text, or the marker is empty: no line can ever be an area header";
    case ConfigurationFault::markerOnlyAtLineEnd:
        return "the marker length of " + entryText(f) + " (" + count +
               ") is longer than its marker text: only a line that ends with the marker is an area header";
    case ConfigurationFault::beyondMenu:
        return entryText(f) + " is numbered above 9: the menu cannot choose it (zorlx convert --type can)";
    case ConfigurationFault::controlBytesInName:
        return "the name of " + entryText(f) + " holds control bytes";
    }
    return {};
}

// What the type reads as: its layout, or its columns and area marker.
std::string typeDescription(const ListingType& type, bool utf8Locale)
{
    if (type.layout)
        return layoutDescription(*type.layout);
    std::string description = "dot at column " + std::to_string(type.dotColumn) + ", name from column " +
                              std::to_string(type.nameColumn) + ", description from column " +
                              std::to_string(type.descriptionColumn) + ", ";
    description += type.markerLength == 0
                       ? std::string("no file areas")
                       : "area marker " + quoted(type.marker, utf8Locale) + " over " +
                             std::to_string(type.markerLength) + " characters";
    return description;
}

std::string typeLine(int number, const ListingType& type, bool utf8Locale)
{
    const std::string line =
        std::to_string(number) + "  " + quoted(type.name, utf8Locale) + ": " + typeDescription(type, utf8Locale);
    return number > highestChoosableType ? line + " (not at the menu)" : line;
}

// Write the faults of the types file (none when there is none) and its types,
// numbered on after the configuration's; whether the file can be used. Its
// types are added to the table when it can.
bool reportTypesFile(TextFile& files, const std::string& name, const CommandOutput& output, TypeTable& table,
                     int configurationTypes)
{
    if (name.empty())
        return true;
    TypesFile file;
    try {
        file = readTypesFile(files, name);
    } catch (const Failure& failure) {
        files.closeAllFiles();
        writeLine(output, failureText(failure, name));
        return false;
    }
    for (const TypesFileFault& fault : file.faults)
        writeLine(output, name + ":" + std::to_string(fault.line) + ": " + fault.message);
    const auto typeCount = static_cast<std::int64_t>(file.types.size());
    std::string summary = name + ": " + counted(typeCount, "type", "types");
    if (!file.faults.empty())
        summary += " read whole, but a file with faults is not used: the type menu fails with code 13";
    else if (typeCount != 0 && configurationTypes == 0)
        summary += ", numbered from 1:";
    else if (typeCount != 0)
        summary += ", numbered on after " + counted(configurationTypes, "type", "types") + " of the configuration:";
    writeLine(output, summary);
    for (std::size_t index = 0; index < file.types.size(); ++index)
        writeLine(output, "  " + typeLine(configurationTypes + static_cast<int>(index + 1), file.types[index],
                                          output.utf8Locale));
    if (file.faults.empty())
        appendTypes(table, file.types, [](std::int32_t, std::string_view) {});
    return file.faults.empty();
}

// Write the findings and the types; whether the type menu would load the file.
bool reportConfiguration(TextFile& files, const TypeSources& sources, const CommandOutput& output, TypeTable& table)
{
    const std::string& name = sources.configuration;
    const std::string& types = sources.types;
    if (sources.typesFileAlone) {
        writeLine(output, name + ": not there, so a conversion takes the types of " + types +
                              " alone (the interactive program needs " + name + ")");
        return reportTypesFile(files, types, output, table, 0);
    }
    const ConfigurationCheck check = checkConfiguration(readConfigurationLines(files, files.openForReading(name)));
    for (const ConfigurationFinding& finding : check.findings)
        writeLine(output, name + ":" + std::to_string(finding.line) + ": " + explanation(finding));
    bool loads = true;
    try {
        loadConfiguration(files, name, table);
    } catch (const CommandFault& fault) {
        writeLine(output, name + ": the type menu cannot load this file: " + fault.message);
        loads = false;
    }
    const auto typeCount = static_cast<std::int64_t>(check.types.size());
    writeLine(output, name + ": " + counted(typeCount, "type", "types") +
                          (typeCount == 0 ? "" : ", as the menu numbers them:"));
    for (std::size_t index = 0; index < check.types.size(); ++index)
        writeLine(output, "  " + typeLine(static_cast<int>(index + 1), check.types[index], output.utf8Locale));
    return reportTypesFile(files, types, output, table, static_cast<int>(check.types.size())) && loads;
}

struct KindWords {
    const char* singular;
    const char* plural;
    const char* heading;
};
constexpr std::array<KindWords, dryRunKindCount> kindWords = {{
    {"file record", "file records", "file records, each beside the line it becomes"},
    {"area header", "area headers", "area headers"},
    {"dropped line", "dropped lines", "dropped lines"},
    {"continuation line", "continuation lines", "continuation lines, each beside the line it becomes"},
}};

// The kinds a dry run under the type can find: continuations only under a
// type of the types file.
std::size_t kindsOf(const ListingType& type)
{
    return type.layout ? dryRunKindCount : lineKindCount;
}

void reportLineEnds(const CommandOutput& output, const ListingDryRun& run)
{
    std::string line = "  line ends: ";
    if (run.lineFeeds != 0)
        line += counted(run.lineFeeds, "LF", "LFs") + " alone, which " + (run.lineFeeds == 1 ? "ends" : "end") +
                " no line (CR LF ends one), so the file reads as ";
    else
        line += "CR LF; ";
    line += counted(run.lines, "line", "lines");
    if (run.lineFeeds != 0)
        line += " where an LF alone would end " + counted(run.linesIfLineFeedsEnded(), "line", "lines");
    writeLine(output, line);
}

void reportExamples(const CommandOutput& output, const ListingDryRun& run)
{
    for (std::size_t kind = 0; kind < dryRunKindCount; ++kind) {
        if (run.examples[kind].empty())
            continue;
        writeLine(output, std::string("  first ") + kindWords[kind].heading + ":");
        for (const ExampleLine& example : run.examples[kind]) {
            std::string line = "    " + std::to_string(example.number) + ": " + quoted(example.text, output.utf8Locale);
            if (kind == static_cast<std::size_t>(LineKind::fileRecord) || kind == continuationKind)
                line += " -> " + quoted(example.becomes, output.utf8Locale);
            writeLine(output, line);
        }
    }
}

// "3 dropped lines look", "1 dropped line looks".
std::string linesThat(std::int64_t count, const std::string& what, const std::string& verb)
{
    return counted(count, what, what + "s") + " " + (count == 1 ? verb + "s" : verb);
}

void reportGroup(const CommandOutput& output, const MeasuredGroup& group, const std::string& heading)
{
    if (group.count == 0)
        return;
    writeLine(output, "    " + heading + ":");
    for (const auto& [number, text] : group.first)
        writeLine(output, "      " + std::to_string(number) + ": " + quoted(text, output.utf8Locale));
}

// Dropped lines that look like records, by the column of their dot: a group
// for each column, or, when the dots stand in more than two columns (names
// not padded to one), one group telling how many stand in each.
void reportRecordLike(const CommandOutput& output, const ListingMeasure& measure, const ListingType& type)
{
    constexpr std::size_t columnsShownApart = 2;
    const std::string typeColumn =
        type.layout ? std::string() : " (the type's dot column is " + std::to_string(type.dotColumn) + ")";
    const auto& byColumn = measure.recordLikeByDotColumn;
    if (byColumn.size() <= columnsShownApart) {
        for (const auto& [column, group] : byColumn)
            reportGroup(output, group,
                        linesThat(group.count, "dropped line", "look") + " like a file record with the dot at column " +
                            std::to_string(column) + typeColumn);
        return;
    }
    MeasuredGroup all;
    std::string columns;
    for (const auto& [column, group] : byColumn) {
        all.count += group.count;
        all.first.insert(all.first.end(), group.first.begin(), group.first.end());
        columns += (columns.empty() ? "" : ", ") + std::to_string(column) + " (" + std::to_string(group.count) + ")";
    }
    std::ranges::sort(all.first);
    all.first.resize(std::min(all.first.size(), examplesPerKind));
    reportGroup(output, all,
                linesThat(all.count, "dropped line", "look") + " like file records with the dot at columns " + columns +
                    typeColumn + ": their names are not padded to one dot column, as a type of the types file "
                                 "takes them");
}

// What the type loses and lets through, by groups of lines alike.
void reportMeasure(const CommandOutput& output, const ListingMeasure& measure, const ListingType& type)
{
    const bool loses = !measure.recordLikeByDotColumn.empty() || measure.recordLikeWithoutExtension.count != 0 ||
                       measure.continuationsDropped.count != 0 || measure.headerLike.count != 0;
    if (loses)
        writeLine(output, "  what the type loses:");
    reportRecordLike(output, measure, type);
    reportGroup(output, measure.recordLikeWithoutExtension,
                linesThat(measure.recordLikeWithoutExtension.count, "dropped line", "look") +
                    " like a file record whose name has no extension");
    reportGroup(output, measure.continuationsDropped,
                linesThat(measure.continuationsDropped.count, "dropped line", "look") +
                    " like the continuation of a record's description (indented, or starting with | or +, right "
                    "after the record)");
    reportGroup(output, measure.headerLike,
                linesThat(measure.headerLike.count, "dropped line", "look") +
                    " like an area header (a title between rules, in a box, in brackets, or before a path: line)");
    if (measure.badNames.count != 0)
        writeLine(output, "  what the type lets through:");
    reportGroup(output, measure.badNames,
                linesThat(measure.badNames.count, "file record", "have") + " a name that cannot be a file name");
    if (!loses && measure.badNames.count == 0)
        writeLine(output, "  no dropped line looks like a record, a continuation or an area header, and every record's name can be a file name");
}

void reportFailure(const CommandOutput& output, const std::string& listing, const ListingType& type,
                   const DryRunFailure& failure)
{
    const std::string where = failure.line == 0
                                  ? std::string("opening it")
                                  : (failure.whileReading ? "reading line " : "line ") + std::to_string(failure.line);
    writeLine(output, "  a conversion fails " + where + ": " + listingFailureText(failure, listing, type));
}

// Write what would keep a conversion's result from its place; whether
// anything would.
bool reportFindings(TextFile& files, const std::string& listing, const ListingType& type, const ListingDryRun& run,
                    const CommandOutput& output)
{
    std::vector<std::string> findings = listingFindings(run.survey);
    std::string converted;
    if (!run.failure) {
        converted = companionName(listing, "BBS");
        const auto records = run.counts[static_cast<std::size_t>(LineKind::fileRecord)];
        const std::vector<std::string> more =
            recordFindings(records, recordsInConvertedListing(files, converted), type, converted);
        findings.insert(findings.end(), more.begin(), more.end());
    }
    for (const std::string& finding : findings)
        writeLine(output, "  " + finding);
    if (!findings.empty() && !run.failure)
        writeLine(output, "  a conversion would not convert it: " + refusalText(converted));
    return !findings.empty();
}

// Write the dry run of one listing with the type `chosen`, as the heading
// names it; whether its conversion would succeed.
bool reportDryRun(TextFile& files, const std::string& listing, const ListingType& chosen,
                  const std::string& named, const CommandOutput& output)
{
    const ListingDryRun run = dryRunListing(files, listing, chosen, examplesPerKind);
    writeLine(output, listing + " with type " + named + ":");
    if (run.lines != 0 || !run.failure)
        reportLineEnds(output, run);
    std::string counts = "  ";
    for (std::size_t kind = 0; kind < kindsOf(chosen); ++kind)
        counts += (kind == 0 ? "" : ", ") + counted(run.counts[kind], kindWords[kind].singular, kindWords[kind].plural);
    writeLine(output, counts);
    reportExamples(output, run);
    if (run.lines != 0 && (!run.failure || run.failure->line == 0)) // every line read
        reportMeasure(output, run.measure, chosen);
    const bool refused = reportFindings(files, listing, chosen, run, output);
    if (run.failure)
        reportFailure(output, listing, chosen, *run.failure);
    return !run.failure && !refused;
}

// Each listing tried with the layout worked out from it, as `zorlx convert
// --type auto` converts it: no configuration is read.
int checkInferred(const std::vector<std::string>& listings, const CommandOutput& output)
{
    if (listings.empty()) {
        std::fputs(usageText("check --type auto needs a LISTING").c_str(), output.messages);
        return exitBadUsage;
    }
    TextFile files(NameSpelling::asGiven);
    int status = exitConverted;
    for (const std::string& listing : listings) {
        try {
            if (!reportDryRun(files, listing, inferredType(files, listing), "auto", output))
                status = exitFailed;
        } catch (const Failure& failure) { // the inference cannot read the listing
            files.closeAllFiles();
            writeMessage(output.messages, listingFailureText(failure, listing));
            status = exitFailed;
        }
    }
    return status;
}

} // namespace

int runCheck(const CheckOptions& options, const CommandOutput& output)
{
    if (options.type && isInferredType(*options.type))
        return checkInferred(options.listings, output);
    TextFile files(NameSpelling::asGiven);
    TypeTable table;
    try {
        const TypeSources sources = typeSourcesOf(options.typeFiles);
        if (!reportConfiguration(files, sources, output, table))
            return exitFailed;
        if (options.listings.empty() && !options.type)
            return exitConverted;
        const int type = chosenType(table, options.type, typesSource(sources));
        const ListingType& chosen = table.entry(type);
        const std::string named = std::to_string(type) + " " + quoted(chosen.name, output.utf8Locale);
        int status = exitConverted;
        for (const std::string& listing : options.listings)
            if (!reportDryRun(files, listing, chosen, named, output))
                status = exitFailed;
        return status;
    } catch (const CommandFault& fault) {
        writeMessage(output.messages, fault.message);
        return fault.status;
    } catch (const Failure& failure) { // the configuration file cannot be opened
        const std::string& name = options.typeFiles.configuration;
        writeMessage(output.messages, configurationFailureText(failure, name, name));
        return exitFailed;
    }
}
