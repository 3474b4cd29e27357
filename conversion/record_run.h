#pragma once

#include <string_view>

#include "services/files/text_file.h"

// Consecutive lines copied unchanged that end in CR LF lie one after another
// in the reader's buffer just as the file written takes them, so a run of
// them is written with one copy.
class RecordRun {
public:
    explicit RecordRun(TextFile::Writer& output) : output_(output) {}

    void add(std::string_view line, std::string_view ending)
    {
        if (ending != TextFile::Writer::lineEnd) {
            write();
            output_.writeLine(line);
            return;
        }
        if (line.data() != end_) {
            write();
            start_ = line.data();
        }
        end_ = ending.data() + ending.size();
    }

    void write()
    {
        if (start_ != end_)
            output_.writeLines({start_, static_cast<std::size_t>(end_ - start_)});
        start_ = end_ = nullptr;
    }

private:
    TextFile::Writer& output_;
    const char* start_ = nullptr;
    const char* end_ = nullptr;
};
