#include "cli/progress_line.h"

#include <cinttypes>

#include "cli/shown_text.h"
#include "cli/stop_signals.h"

namespace {

constexpr auto redrawInterval = std::chrono::milliseconds(100);
constexpr std::string_view eraseToEnd = "\r\x1b[K";

// Which pass the counters show: the reformatting pass reads the intermediate
// file back; before it the listing is read, twice for a type with areas.
const char* passOf(const ConversionCounters& counters, bool withAreas)
{
    if (counters.recordsConverted != 0)
        return "reformatting";
    if (withAreas && counters.progressTotal == 0 && counters.areasDone == 0)
        return "counting areas";
    return "extracting";
}

} // namespace

ProgressLine::ProgressLine(std::FILE* stream, bool shown) : stream_(stream), shown_(shown)
{
}

void ProgressLine::begin(std::string_view listing, const ListingType& type)
{
    listing_ = terminalSafe(listing, localeIsUtf8());
    withAreas_ = type.markerLength != 0;
    start_ = Clock::now();
    lastDrawn_ = start_;
}

void ProgressLine::update(const ConversionCounters& counters)
{
    if (!shown_)
        return;
    const Clock::time_point now = Clock::now();
    if (now - lastDrawn_ < redrawInterval)
        return;
    lastDrawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    std::string share = "--";
    if (counters.progressTotal != 0)
        share =
            std::to_string(static_cast<int>(100 * static_cast<float>(counters.areasDone) /
                                            static_cast<float>(counters.progressTotal))) +
            "%";
    std::fprintf(stream_, "%.*s%s: %s, %" PRId64 " lines read, areas %s, %.1f s", static_cast<int>(eraseToEnd.size()),
                 eraseToEnd.data(), listing_.c_str(), passOf(counters, withAreas_), counters.recordsRead, share.c_str(),
                 seconds);
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressLine::clear()
{
    if (!drawn_)
        return;
    std::fprintf(stream_, "%.*s", static_cast<int>(eraseToEnd.size()), eraseToEnd.data());
    std::fflush(stream_);
    drawn_ = false;
}

int BatchProgress::check(int)
{
    leaveOnStopSignal();
    line_.update(counters_);
    return linesPerLook;
}
