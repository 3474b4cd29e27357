#include "cli/command_fault.h"

#include "services/flow/failure_messages.h"

std::string failureText(std::string_view name, ErrorCode code)
{
    return std::string(name) + ": " + failureMessageLine(code) + " (code " + std::to_string(static_cast<int>(code)) +
           ")";
}

void writeMessage(std::FILE* stream, std::string_view message)
{
    std::fprintf(stream, "zorlx: %.*s\n", static_cast<int>(message.size()), message.data());
}
