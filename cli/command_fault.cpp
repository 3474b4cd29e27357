#include "cli/command_fault.h"

#include <algorithm>

#include "services/flow/failure_messages.h"

std::string failureText(std::string_view name, ErrorCode code)
{
    return std::string(name) + ": " + failureMessageLine(code) + " (code " + std::to_string(static_cast<int>(code)) +
           ")";
}

void writeMessage(std::FILE* stream, std::string_view message)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        const std::string_view line = message.substr(start, end - start);
        std::fprintf(stream, "zorlx: %.*s\n", static_cast<int>(line.size()), line.data());
        if (end == message.size())
            return;
        start = end + 1;
    }
}
