#pragma once

#include <cstddef>
#include <string_view>

#include "conversion/progress_hook.h"
#include "services/files/text_file.h"

// Read the lines ahead in one go, as far as visit(line, ending) takes them
// (see TextFile::Reader::readLinesInPlace) and no further than the next check
// of the progress, so that the progress sees what it would have seen line by
// line. count(n) adds n to the counters of lines read: each line is counted
// before visit handles it, as a line read on its own is, and a line visit
// leaves unread is taken off again.
template <typename Count, typename Visit>
void readLinesInBulk(TextFile::Reader& input, ProgressHook& progress, Count count, Visit visit)
{
    const auto most = static_cast<std::size_t>(progress.linesBeforeCheck());
    const std::size_t read = input.readLinesInPlace(most, [&](std::string_view line, std::string_view ending) {
        count(1);
        if (visit(line, ending))
            return true;
        count(-1);
        return false;
    });
    progress.passLines(static_cast<int>(read));
}
