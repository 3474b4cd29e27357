#pragma once

#include <algorithm>
#include <string_view>
#include <utility>

#include "conversion/intermediate_lines.h"
#include "conversion/listing_passes.h"
#include "conversion/rich_lines.h"
#include "services/files/text_file.h"
#include "services/text/text.h"
#include "services/text/text_rules.h"

inline constexpr std::string_view nameSeparator = " ";

// A record's line of the intermediate file, as the converted listing holds
// it: its name, one blank, its description. Built in the room the lines have
// at their end (a file's writer, or a chunk held in memory), else written by
// its parts.
template <typename Lines>
void writeRecordLine(Lines& output, std::string_view name, std::string_view description)
{
    checkJoinedLength({name, nameSeparator, description});
    const std::size_t length = name.size() + nameSeparator.size() + description.size();
    char* const room = output.lineRoom(length);
    if (room == nullptr) {
        output.writeLine({name, nameSeparator, description});
        return;
    }
    char* const separator = std::copy(name.begin(), name.end(), room);
    char* const descriptionRoom = std::copy(nameSeparator.begin(), nameSeparator.end(), separator);
    std::copy(description.begin(), description.end(), descriptionRoom);
    output.writeLineInRoom(length);
}

// How the extraction writes the lines the rules decided, one after another,
// into the intermediate file: a record as the converted listing holds it, a
// continuation behind the continuation flag, an area header in its block. A
// record without a description is held: when the line after it carries on its
// description, that text is its description (a record of two lines, the
// second the description), not a continuation. Like the rules, it can go on
// from the state another left.
class RichExtraction {
public:
    struct State {
        bool holding = false;
        Text held; // the name of the record held, while holding

        friend bool operator==(const State& a, const State& b)
        {
            return a.holding == b.holding && (!a.holding || a.held == b.held);
        }
    };

    template <typename Lines>
    void write(const RichLine& line, Lines& output)
    {
        if (line.kind == RichLineKind::continuation && state_.holding && !line.kept.empty()) {
            writeHeld(output, line.kept);
            return;
        }
        writeHeld(output, {});
        switch (line.kind) {
        case RichLineKind::record:
            if (line.record.description.empty()) {
                state_.held.assign(line.record.name);
                state_.holding = true;
            } else {
                writeRecordLine(output, line.record.name, line.record.description);
            }
            break;
        case RichLineKind::continuation:
            if (!line.kept.empty()) {
                checkJoinedLength({continuationFlag(), line.kept});
                output.writeLine({continuationFlag(), line.kept});
            }
            break;
        case RichLineKind::areaHeader:
            writeAreaBlock(output, line.text);
            break;
        case RichLineKind::dropped:
            break;
        }
    }

    // The listing has ended: the record held, if any, is written.
    template <typename Lines>
    void finish(Lines& output)
    {
        writeHeld(output, {});
    }

    const State& state() const { return state_; }
    void resume(const State& state) { state_ = state; }

private:
    State state_;

    template <typename Lines>
    void writeHeld(Lines& output, std::string_view description)
    {
        if (std::exchange(state_.holding, false))
            writeRecordLine(output, state_.held, description);
    }
};
