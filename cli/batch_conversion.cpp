#include "cli/batch_conversion.h"

#include <chrono>
#include <string_view>

#include "cli/command_fault.h"
#include "cli/conversion_result.h"
#include "cli/failure_text.h"
#include "cli/progress_line.h"
#include "cli/result_findings.h"
#include "cli/shown_text.h"
#include "cli/stop_signals.h"
#include "conversion/converted_records.h"
#include "conversion/layout_inference.h"
#include "conversion/listing_conversion.h"
#include "conversion/listing_survey.h"
#include "conversion/rich_layout.h"
#include "services/flow/signal_end.h"

namespace {

void writeResult(const CommandOutput& output, const std::string& line)
{
    std::fprintf(output.results, "%s\n", terminalSafe(line, output.utf8Locale).c_str());
    std::fflush(output.results);
}

// Raised to keep a result from its place; the findings say why.
struct Refused {};

// The warning of a type's marker that no line holds, which keeps no result
// from its place: a listing may have no areas.
std::vector<std::string> markerWarnings(const ConversionCounters& counters, const ListingType& type)
{
    if (type.layout) {
        if (!type.layout->headers.empty() && counters.areasFound == 0)
            return {"no line is an area header by the type's rules"};
        return {};
    }
    if (type.markerLength != 0 && counters.areasFound == 0)
        return {"no line holds the type's area marker \"" + type.marker + "\""};
    return {};
}

class BatchRun {
public:
    // With no type, each listing's layout is worked out from it.
    BatchRun(TextFile& files, const ListingType* type, const ConvertOptions& options, const CommandOutput& output)
        : files_(files), chosen_(type), options_(options), output_(output),
          progress_(output.messages, output.messagesOnTerminal && !options.quiet)
    {
    }

    // The exit status of converting every listing; a stop signal ends the
    // process by that signal once the files are cleaned up.
    int convertAll()
    {
        int status = exitConverted;
        try {
            for (const std::string& listing : options_.listings) {
                leaveOnStopSignal();
                if (!convert(listing))
                    status = exitFailed;
            }
            leaveOnStopSignal();
        } catch (const Stopped& stopped) {
            progress_.clear();
            files_.closeAllFiles();
            endBySignal(stopped.signal);
        }
        return status;
    }

private:
    TextFile& files_;
    const ListingType* chosen_;
    const ConvertOptions& options_;
    const CommandOutput& output_;
    ProgressLine progress_;

    // Convert one listing; false when it failed or was refused. A failure
    // is caught here, once per listing, and the files it left are cleaned up,
    // a result kept from its place with them.
    bool convert(const std::string& listing)
    {
        using Clock = std::chrono::steady_clock;
        ConversionResult result;
        result.listing = listing;
        const Clock::time_point start = Clock::now();
        ListingType inferred;
        try {
            const ListingType& type = chosen_ != nullptr ? *chosen_ : (inferred = inferredType(files_, listing));
            progress_.begin(listing, type);
            ConversionFiles opened = openConversionFiles(files_, listing);
            result.converted = hostPathOf(opened.names.converted);
            noteFindings(result, listingFindings(surveyListing(files_, opened.pass.input)));
            const std::optional<std::int64_t> before = recordsInConvertedListing(files_, opened.names.converted);
            BatchProgress progress(progress_, result.counters);
            runPasses(type, result.counters, files_, opened, listing, progress, [&](const ConversionCounters& counters) {
                noteFindings(result, recordFindings(counters.recordsWritten, before, type, *result.converted));
            });
            const std::vector<std::string> marker = markerWarnings(result.counters, type);
            result.warnings.insert(result.warnings.end(), marker.begin(), marker.end());
        } catch (const Failure& failure) {
            result.status = ListingStatus::failed;
            const std::string text =
                chosen_ != nullptr ? listingFailureText(failure, listing, *chosen_) : listingFailureText(failure, listing);
            result.failure = ListingFailure{failure.code, text};
        } catch (const Refused&) {
            result.status = ListingStatus::refused;
        }
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        progress_.clear();
        if (result.status != ListingStatus::converted)
            files_.closeAllFiles();
        report(result);
        return result.status == ListingStatus::converted;
    }

    // Add the findings to the result's warnings; unless forced, keep the
    // result from its place.
    void noteFindings(ConversionResult& result, const std::vector<std::string>& findings) const
    {
        result.warnings.insert(result.warnings.end(), findings.begin(), findings.end());
        if (!findings.empty() && !options_.force)
            throw Refused{};
    }

    // The result line or object, and the messages: the failure, or the
    // warnings and what became of the converted listing.
    void report(const ConversionResult& result) const
    {
        if (options_.json)
            writeResult(output_, resultJson(result));
        else if (result.status == ListingStatus::converted)
            writeResult(output_, resultLine(result));
        if (result.failure) {
            writeMessage(output_.messages, result.failure->message);
            return;
        }
        const bool refused = result.status == ListingStatus::refused;
        for (const std::string& warning : result.warnings)
            writeMessage(output_.messages, result.listing + (refused ? ": " : ": warning: ") + warning);
        if (refused)
            writeMessage(output_.messages, result.listing + ": not converted: " + refusalText(*result.converted));
    }
};

} // namespace

int runConvert(const ConvertOptions& options, const CommandOutput& output)
{
    TextFile files(NameSpelling::asGiven);
    TypeTable table;
    try {
        if (options.type && isInferredType(*options.type))
            return BatchRun(files, nullptr, options, output).convertAll();
        const TypeSources sources = typeSourcesOf(options.typeFiles);
        loadTypes(files, sources, table);
        const ListingType& type = table.entry(chosenType(table, options.type, typesSource(sources)));
        return BatchRun(files, &type, options, output).convertAll();
    } catch (const CommandFault& fault) {
        writeMessage(output.messages, fault.message);
        return fault.status;
    } catch (const Failure& failure) { // the configuration's name cannot be resolved
        const std::string& name = options.typeFiles.configuration;
        writeMessage(output.messages, configurationFailureText(failure, name, name));
        return exitFailed;
    }
}
