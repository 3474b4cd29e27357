#include "cli/result_findings.h"

#include "conversion/converted_records.h"

std::vector<std::string> listingFindings(const ListingSurvey& survey)
{
    std::vector<std::string> findings;
    if (survey.lineEndsLfAlone())
        findings.emplace_back("line ends are LF alone; convert them to CR LF (for instance `sed -i 's/$/\\r/' FILE`)");
    if (survey.zeroBytes != 0)
        findings.emplace_back("this is no text listing: it holds NUL bytes (a program or an archive?); give the "
                              "board's listing itself");
    else if (survey.looksBinary())
        findings.push_back("this is no text listing: only " + std::to_string(survey.printableLines) + " of its first " +
                           std::to_string(survey.lines) +
                           " lines are text (a program or an archive?); give the board's listing itself");
    return findings;
}

namespace {

std::string noRecordText(const ListingType& type)
{
    // A type of the types file finds records by its layout, not by one dot column.
    const std::string why =
        type.layout ? std::string() : " (no line has its dot at column " + std::to_string(type.dotColumn) + ")";
    return "no file record found" + why +
           ": choose the type that fits the listing (`zorlx check` shows what a type makes of it)";
}

std::string fewerRecordsText(std::int64_t records, std::int64_t before, std::string_view converted)
{
    return std::to_string(records) + (records == 1 ? " file record" : " file records") + ", far fewer than the " +
           std::to_string(before) + " of the " + std::string(converted) + " it would replace (less than 1/" +
           std::to_string(fewerRecordsFactor) +
           "): check the type (`zorlx check`), or give --force if the listing did shrink that much";
}

} // namespace

std::vector<std::string> recordFindings(std::int64_t records, std::optional<std::int64_t> before,
                                        const ListingType& type, std::string_view converted)
{
    if (records == 0)
        return {noRecordText(type)};
    if (before && farFewerRecords(records, *before))
        return {fewerRecordsText(records, *before, converted)};
    return {};
}

std::string refusalText(std::string_view converted)
{
    return std::string(converted) + " is left as it was (--force puts the result in place)";
}
