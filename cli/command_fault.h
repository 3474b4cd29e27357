#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "services/flow/error_code.h"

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

// "NAME: message (code N)", the message being the error report's for the code.
std::string failureText(std::string_view name, ErrorCode code);

// Write "zorlx: " and the message, each line of it on a line of its own.
void writeMessage(std::FILE* stream, std::string_view message);
