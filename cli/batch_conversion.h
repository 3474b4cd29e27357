#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/type_choice.h"

struct ConvertOptions {
    std::optional<std::string> type;
    TypeFiles typeFiles;
    bool quiet = false;
    bool json = false;
    bool force = false; // put a result in place whatever its findings

    std::vector<std::string> listings;
};

// Where a command writes: its results, its messages, whether a progress
// line may be drawn on the messages' stream (a terminal), and whether text is
// shown as UTF-8 (see terminalSafe).
struct CommandOutput {
    std::FILE* results;
    std::FILE* messages;
    bool messagesOnTerminal;
    bool utf8Locale = false;
};

// Convert each listing in turn with the chosen type, as the interactive
// cycle does; a listing that fails is reported and the run goes on. The exit
// status: 0 all converted, 1 a listing failed, 2 bad usage. A signal that
// stops the run ends the process by that signal, after the clean-up.
int runConvert(const ConvertOptions& options, const CommandOutput& output);
