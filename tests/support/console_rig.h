#pragma once

#include <string>

#include "services/console/console.h"
#include "services/flow/screen_call.h"
#include "support/scripted_platform.h"

// A console as the screens find it: cleared in white on black, the clock at
// 10:00:00, and a shutdown screen that counts its calls and ends the program.
struct ConsoleRig {
    ScriptedPlatform platform;
    Console console{platform};
    int shutdownCalls = 0;
    ScreenCall showShutdownScreen = [this] {
        ++shutdownCalls;
        console.endProgram();
    };

    ConsoleRig();
    ConsoleRig(const ConsoleRig&) = delete;
    ConsoleRig& operator=(const ConsoleRig&) = delete;

    // A row with its trailing blanks removed.
    std::string row(int number) const;
    // One hexadecimal digit per cell: its foreground colour.
    std::string colours(int row, int first, int count) const;
};
