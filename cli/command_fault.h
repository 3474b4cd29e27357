#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Exit statuses of the commands.
inline constexpr int exitConverted = 0;
inline constexpr int exitFailed = 1;
inline constexpr int exitBadUsage = 2;

// What ends a command before its work: a message for the user and the exit
// status that goes with it.
struct CommandFault {
    int status;
    std::string message;
};

// Write "zorlx: " and the message, each line of it on a line of its own,
// safe for a terminal (see terminalSafe).
void writeMessage(std::FILE* stream, std::string_view message);

// GNU form of a usage error: what is wrong, and where to read more.
std::string usageText(std::string_view what);
