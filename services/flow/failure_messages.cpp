#include "services/flow/failure_messages.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

struct FailureMessage {
    std::int16_t code;
    std::array<std::string_view, 3> lines; // unused lines stay empty
    std::int16_t sharedCode = 0;           // a second code with the same lines
};

constexpr std::array<FailureMessage, 53> messages = {{
    {1, {"A 'NEXT without FOR' error has occured."}},
    {2, {"A 'Syntax error' has occured."}},
    {3, {"A 'RETURN without GOSUB' error has occured."}},
    {4, {"An 'Out of DATA' error has occured."}},
    {5, {"An 'Illegal function call' has occured."}},
    {6, {"An 'Overflow' error has occured."}},
    {7, {"An 'Out of memory' error has occured."}},
    {8, {"A 'Label not defined' error has occured."}},
    {9, {"A 'Subscript out of range' error has occured."}},
    {10, {"A 'Duplicate Definition' error has occured."}},
    {11, {"A 'Division be zero' error has occured."}},
    {12, {"An 'Illegal in direct mode' error has occured."}},
    {13, {"A 'Type mismatch' error has occured."}},
    {14, {"An 'Out of string space' error has occured."}},
    {16, {"A 'String formula to complex' error has occured."}},
    {17, {"A 'Cannot continue' error has occured."}},
    {18, {"A 'Function not defined' error has occured."}},
    {19, {"A 'No RESUME' error has occured."}},
    {20, {"A 'RESUME without error' error has occured."}},
    {24, {"A 'Device timeout' error has occured."}},
    {25, {"A 'Device Fault' error has occured."}},
    {26, {"A 'FOR without NEXT' error has occured."}},
    {27,
     {"You have tried to print something.  This error has occured because the",
      "printer was out of paper.  Please fill the printer with paper and try", "again.  Thank-you."}},
    {29, {"A 'WHILE without WEND' error has occured."}},
    {30, {"A 'WEND without WHILE' error has occured."}},
    {33, {"A 'Duplicate label' error has occured."}},
    {35, {"A 'Subprogram not defined' error has occured."}},
    {37, {"A 'Argument-count mismatch' error has occured."}},
    {38, {"A 'Array not defined' error has occured."}},
    {40, {"A 'Variable required' error has occured."}},
    {50, {"A 'FIELD overflow' error has occured."}},
    {51, {"A 'Internal error' has occured."}},
    {52, {"A 'Bad file name or number' error has occured."}},
    {53, {"A 'File not Found' error has occured."}},
    {54, {"A 'Bad file mode' error has occured."}},
    {55, {"A 'File already open' error has occured."}},
    {56, {"A 'FIELD statement active' error has occured."}},
    {57, {"A 'Device I/O error' has occured."}},
    {58, {"A 'File already exists' error has occured."}},
    {59, {"A 'Bad record length' error has occured."}},
    {61,
     {"I'm sorry, but nothing can be saved because the disk is FULL.  Either",
      "delete information off of the disk, or put in a new disk.  Thank-you."},
     67},
    {62, {"A 'Input past end' error has occured."}},
    {63, {"A 'Bad record number' error has occured."}},
    {64, {"A 'Bad file name' error has occured."}},
    {68,
     {"You have tried to use a device is not available.  Connect the devise",
      "and try again.  This error most commonly happens when the printer is", "not hooked up."}},
    {69, {"A 'Communication-buffer overflow' error has occured."}},
    {70, {"A 'Permission denied' error has occured."}},
    {71, {"Please insert a DISK and try again"}},
    {72, {"A 'Disk-media error' has occured."}},
    {73, {"A 'Feature unavailable' error has occured."}},
    {74, {"A 'Rename across disks' error has occured."}},
    {75, {"A 'Path/file access error' has occured."}},
    {76, {"An error has occured.  The PATH specified was not found."}},
}};

constexpr std::array<std::string_view, 1> defaultMessage = {
    "Please notify the writer of this program, so that he can make corrections.",
};

constexpr bool covers(const FailureMessage& message, std::int16_t code)
{
    return message.code == code || (message.sharedCode != 0 && message.sharedCode == code);
}

constexpr bool eachCodeOnce()
{
    for (std::size_t first = 0; first < messages.size(); ++first)
        for (std::size_t later = first + 1; later < messages.size(); ++later)
            if (covers(messages[later], messages[first].code) || covers(messages[later], messages[first].sharedCode))
                return false;
    return true;
}
static_assert(eachCodeOnce(), "a failure code has two messages");

std::size_t lineCount(const FailureMessage& message)
{
    return static_cast<std::size_t>(
        std::ranges::count_if(message.lines, [](std::string_view line) { return !line.empty(); }));
}

} // namespace

std::span<const std::string_view> failureMessage(ErrorCode code)
{
    auto number = static_cast<std::int16_t>(code);
    auto found =
        std::ranges::find_if(messages, [number](const FailureMessage& message) { return covers(message, number); });
    if (found == messages.end())
        return defaultMessage;
    return std::span(found->lines).first(lineCount(*found));
}

std::string failureMessageLine(ErrorCode code)
{
    std::string line;
    for (std::string_view part : failureMessage(code))
        line.append(line.empty() ? "" : " ").append(part);
    return line;
}
