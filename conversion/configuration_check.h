#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "conversion/listing_type.h"
#include "services/files/text_file.h"
#include "services/flow/error_code.h"

// What can be wrong in a configuration file, or can surprise its writer.
enum class ConfigurationFault {
    lineFeedsInLine,     // line feeds that end no line: the file reads as fewer lines
    lineTooLong,         // a line the file service cannot read
    entryCutShort,       // the file ends inside an entry
    linesAfterLastEntry, // comment or empty lines that begin an entry of their own
    numberOverflows,     // a number field outside -32,768 to 32,767
    numberMismatch,      // a number field with a type suffix that does not fit
    noNumber,            // a number field without digits, read as 0
    dotColumnBelow2,
    nameColumnBelow1,
    descriptionColumnBelow1,
    negativeMarkerLength,
    markerNeverMatches,  // marker length shorter than the marker, or no marker text
    markerOnlyAtLineEnd, // marker length longer than the marker
    beyondMenu,          // a type numbered above 9
    controlBytesInName,
};

struct ConfigurationFinding {
    ConfigurationFault fault;
    std::int32_t line = 0;  // where it stands; for a cut entry, its name's line
    std::int32_t entry = 0; // the entry it concerns; 0 for none
    std::int64_t count = 0; // line feeds, fields read or the field's position in its entry (1 to 6)
};

// Whether the type menu stops with a failure on this finding.
bool failsTheLoad(ConfigurationFault fault);

// The lines of a configuration file as the loader reads them, and how the
// reading ended when it did not reach the end.
struct ConfigurationLines {
    std::vector<Text> lines;
    std::optional<ErrorCode> readFailure;
};

// Read every line of the open file and close it.
ConfigurationLines readConfigurationLines(TextFile& files, FileHandle configuration);

// The findings on the file's lines, in line order, and the entries it holds
// complete, numbered as the menu numbers them.
struct ConfigurationCheck {
    std::vector<ConfigurationFinding> findings;
    std::vector<ListingType> types;
};

ConfigurationCheck checkConfiguration(const ConfigurationLines& configuration);
