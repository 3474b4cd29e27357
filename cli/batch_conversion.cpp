#include "cli/batch_conversion.h"

#include <chrono>
#include <string_view>

#include "cli/command_fault.h"
#include "cli/conversion_result.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "conversion/listing_conversion.h"
#include "services/files/dos_name.h"
#include "services/flow/signal_end.h"

namespace {

void writeResult(const CommandOutput& output, const std::string& line)
{
    std::fprintf(output.results, "%s\n", line.c_str());
    std::fflush(output.results);
}

// The file the name stands for, as the host spells its path.
std::string hostPathOf(std::string_view name)
{
    std::string path = resolveDosName(name).hostPath();
    return path.starts_with("./") ? path.substr(2) : path;
}

// Whether the converted listing holds area blocks and nothing else: every
// block is three lines read back and counted twice in areasDone.
bool noFileRecordWritten(const ConversionCounters& counters)
{
    return 2 * counters.recordsConverted <= 3 * static_cast<std::int64_t>(counters.areasDone);
}

void warnAboutEmptyResults(const CommandOutput& output, const ConversionResult& result, const ListingType& type)
{
    if (type.markerLength != 0 && result.counters.areasFound == 0)
        writeMessage(output.messages,
                     result.listing + ": warning: no line holds the type's area marker \"" + type.marker + "\"");
    if (noFileRecordWritten(result.counters))
        writeMessage(output.messages, result.listing +
                                          ": warning: no file record found (no line has its dot at column " +
                                          std::to_string(type.dotColumn) + ")");
}

class BatchRun {
public:
    BatchRun(TextFile& files, const ListingType& type, const ConvertOptions& options, const CommandOutput& output)
        : files_(files), type_(type), options_(options), output_(output),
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
    const ListingType& type_;
    const ConvertOptions& options_;
    const CommandOutput& output_;
    ProgressLine progress_;

    // Convert one listing; false when it failed. A failure is caught here,
    // once per listing, and the files it left are cleaned up.
    bool convert(const std::string& listing)
    {
        using Clock = std::chrono::steady_clock;
        ConversionResult result{listing, {}, {}, 0};
        const Clock::time_point start = Clock::now();
        progress_.begin(listing, type_);
        try {
            ConversionFiles opened = openConversionFiles(files_, listing);
            BatchProgress progress(progress_, result.counters);
            runPasses(type_, result.counters, files_, opened, listing, progress);
            result.converted = hostPathOf(opened.names.converted);
        } catch (const Failure& failure) {
            progress_.clear();
            files_.closeAllFiles();
            writeMessage(output_.messages, failureText(listing, failure.code));
            return false;
        }
        result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        progress_.clear();
        writeResult(output_, options_.json ? resultJson(result) : resultLine(result));
        warnAboutEmptyResults(output_, result, type_);
        return true;
    }
};

} // namespace

int runConvert(const ConvertOptions& options, const CommandOutput& output)
{
    TextFile files;
    TypeTable table;
    try {
        loadConfiguration(files, options.configuration, table);
        const ListingType& type = table.entry(chosenType(table, options.type, options.configuration));
        return BatchRun(files, type, options, output).convertAll();
    } catch (const CommandFault& fault) {
        writeMessage(output.messages, fault.message);
        return fault.status;
    }
}
