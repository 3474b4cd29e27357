#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "conversion/listing_lines.h"
#include "conversion/listing_measure.h"
#include "conversion/listing_survey.h"
#include "conversion/listing_type.h"
#include "services/files/text_file.h"
#include "services/flow/error_code.h"

// The kinds of line a dry run counts, by their index: the passes' kinds, and
// the continuation lines that only a type of the types file keeps.
inline constexpr std::size_t continuationKind = lineKindCount;
inline constexpr std::size_t dryRunKindCount = lineKindCount + 1;

// A listing line shown as an example of its kind; a file record or a
// continuation with the line it becomes in the converted listing.
struct ExampleLine {
    std::int64_t number = 0;
    Text text;
    Text becomes;
};

// How and where a conversion of the listing would stop: at the open (line 0)
// or at a line, reading it or applying the type to it.
struct DryRunFailure : Failure {
    std::int64_t line = 0;
    bool whileReading = false;
};

struct ListingDryRun {
    std::int64_t lines = 0;              // as the passes read them: ended by CR (LF)
    std::int64_t linesWithLineFeeds = 0; // lines holding line feeds that end no line
    std::int64_t lineFeeds = 0;          // those line feeds, each a line end elsewhere
    bool lastLineEndsInLineFeed = false; // so that the LF ends the file's last line, and no further one begins
    std::array<std::int64_t, dryRunKindCount> counts{};
    std::array<std::vector<ExampleLine>, dryRunKindCount> examples;
    ListingSurvey survey;   // of the listing's first bytes
    ListingMeasure measure; // what the type loses and lets through
    std::optional<DryRunFailure> failure;

    // How many lines the file would have if an LF alone ended a line too.
    std::int64_t linesIfLineFeedsEnded() const { return lines + lineFeeds - (lastLineEndsInLineFeed ? 1 : 0); }
};

// Read the listing as a conversion would and tell what each line becomes,
// keeping the first `examplesPerKind` lines of each kind and of each group of
// the measure; writes nothing. A listing the conversion refuses once open
// (one without an extension, one the converted listing would replace, one
// with the intermediate file's name, one whose intermediate file cannot be
// created) fails at line 0, and its lines are read and told all the same.
ListingDryRun dryRunListing(TextFile& files, std::string_view listing, const ListingType& type,
                            std::size_t examplesPerKind);
