#include "conversion/marker_scanner.h"

#include "services/flow/error_code.h"
#include "services/text/text_rules.h"

namespace {

// The marker is compared with the markerLength characters from every
// position of the line, a cut near the end being shorter. So a length equal to
// the marker's finds it anywhere, a greater one only at the line's end (where
// the cut is as short as the marker), and a smaller one never.
bool comparedAnywhere(const ListingType& type)
{
    return type.markerLength >= 0 && static_cast<std::size_t>(type.markerLength) == type.marker.size();
}

} // namespace

bool containsMarker(std::string_view line, const ListingType& type)
{
    if (line.empty())
        return false;
    if (type.markerLength < 0) // a cut of negative length
        raiseFailure(ErrorCode::illegalFunctionCall);
    const std::string_view marker = type.marker;
    if (comparedAnywhere(type))
        return holdsText(line, marker);
    return static_cast<std::size_t>(type.markerLength) > marker.size() && !marker.empty() && line.ends_with(marker);
}

MarkerScanner::MarkerScanner(const ListingType& type)
    : type_(type), searchesBuffer_(comparedAnywhere(type) && !type.marker.empty())
{
}

// Search the buffer from the line's start on, for this line and the ones
// after it; a line collected outside the buffer is searched on its own.
bool MarkerScanner::holdsSearching(std::string_view line, TextFile::BufferAhead ahead)
{
    if (!searchesBuffer_ || ahead.bytes.empty())
        return containsMarker(line, type_);
    const std::size_t found = findText(ahead.bytes, type_.marker);
    fill_ = ahead.fill;
    foundLeft_ = found == std::string_view::npos ? 0 : ahead.bytes.size() - found;
    foundEndLeft_ = found == std::string_view::npos ? 0 : foundLeft_ - type_.marker.size();
    return holds(line, ahead);
}
