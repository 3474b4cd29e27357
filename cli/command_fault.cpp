#include "cli/command_fault.h"

#include <algorithm>

#include "cli/shown_text.h"

void writeMessage(std::FILE* stream, std::string_view message)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(message.find('\n', start), message.size());
        const std::string line = terminalSafe(message.substr(start, end - start), localeIsUtf8());
        std::fprintf(stream, "zorlx: %s\n", line.c_str());
        if (end == message.size())
            return;
        start = end + 1;
    }
}

std::string usageText(std::string_view what)
{
    return "zorlx: " + terminalSafe(what, localeIsUtf8()) + "\nTry 'zorlx --help' for more information.\n";
}
