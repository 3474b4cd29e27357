#include "cli/command_fault.h"

#include "cli/shown_text.h"

void writeMessage(std::FILE* stream, std::string_view message)
{
    const std::string shown = terminalSafe(message, localeIsUtf8());
    std::fprintf(stream, "zorlx: %s\n", shown.c_str());
}
