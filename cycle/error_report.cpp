#include "cycle/error_report.h"

#include <string_view>

#include "services/flow/failure_messages.h"
#include "cycle/shutdown_screen.h"
#include "services/console/colours.h"
#include "services/text/number_text.h"

namespace {

constexpr std::string_view codeLabel = "Error code:";

} // namespace

void reportFailure(Program& program, ErrorCode code)
{
    Console& console = program.console;
    console.clearViewport();
    console.setColour(white);
    for (std::string_view line : failureMessage(code))
        console.writeText(line, LineEnd::follows);
    console.writeText(codeLabel);
    console.writeText(printedForm(static_cast<std::int16_t>(code)), LineEnd::follows);
    program.errorFlag = 1;
    console.waitForKey();
    showShutdownScreen(program);
}
