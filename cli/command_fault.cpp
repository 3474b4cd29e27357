#include "cli/command_fault.h"

#include <algorithm>
#include <array>

#include "services/flow/failure_messages.h"

namespace {

// The messages of the causes, by FailureCause.
constexpr std::array<std::string_view, 3> causeMessages = {
    "",
    "the listing changed while it was read; try again when the board has finished writing it",
    "too many open files",
};

std::string failureLine(std::string_view name, std::string_view message, ErrorCode code)
{
    return std::string(name) + ": " + std::string(message) + " (code " + std::to_string(static_cast<int>(code)) +
           ")";
}

} // namespace

std::string failureText(std::string_view name, ErrorCode code)
{
    return failureLine(name, failureMessageLine(code), code);
}

std::string failureText(std::string_view name, const Failure& failure)
{
    if (failure.cause == FailureCause::unstated)
        return failureText(name, failure.code);
    return failureLine(name, causeMessages[static_cast<std::size_t>(failure.cause)], failure.code);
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
