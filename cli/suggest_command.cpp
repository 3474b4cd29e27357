#include "cli/suggest_command.h"

#include "cli/command_fault.h"
#include "cli/failure_text.h"
#include "cli/result_findings.h"
#include "conversion/listing_survey.h"
#include "conversion/layout_inference.h"
#include "services/flow/error_code.h"

namespace {

// The name a suggested type of the listing is declared under.
std::string suggestedTypeName(std::string_view listing)
{
    const std::size_t slash = listing.rfind('/');
    return "Layout of " + std::string(listing.substr(slash == std::string_view::npos ? 0 : slash + 1));
}

// What would keep a conversion of the listing from its place (line ends of
// LF alone, bytes 0) makes its layout worth little: said before it.
void warnOfListing(TextFile& files, const std::string& listing, const CommandOutput& output)
{
    const FileHandle file = files.openForReading(listing);
    const ListingSurvey survey = surveyListing(files, file);
    files.closeFile(file);
    for (const std::string& finding : listingFindings(survey))
        writeMessage(output.messages, listing + ": warning: " + finding);
}

} // namespace

int runSuggest(const std::vector<std::string>& listings, const CommandOutput& output)
{
    if (listings.empty()) {
        std::fputs(usageText("check --suggest needs a LISTING").c_str(), output.messages);
        return exitBadUsage;
    }
    TextFile files;
    int status = exitConverted;
    bool first = true;
    for (const std::string& listing : listings) {
        try {
            warnOfListing(files, listing, output);
            const std::string declaration =
                suggestedDeclaration(suggestedTypeName(listing), inferListingLayout(files, listing));
            std::fputs(first ? "" : "\n", output.results);
            std::fputs(declaration.c_str(), output.results);
            first = false;
        } catch (const Failure& failure) {
            files.closeAllFiles();
            writeMessage(output.messages, listingFailureText(failure, listing));
            status = exitFailed;
        }
    }
    return status;
}
