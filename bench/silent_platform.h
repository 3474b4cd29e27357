#pragma once

#include <cstdlib>

#include "services/console/console_platform.h"

// A platform that shows nothing and has no keys: what the console costs on
// its own. Like the terminal it is asked every 32 lines whether an update is
// due, and it says yes to one ask in 128: every 4,096 lines, far more often
// than the terminal's clock tick of 4 ms at the passes' speed.
class SilentPlatform : public ConsolePlatform {
public:
    bool updateDue() override { return ++updateAsks_ % 128 == 0; }
    int linesPerUpdateCheck() const override { return 32; }
    Text pollKey(const Screen&) override { return {}; }
    Text waitForKey(const Screen&) override { return {}; }
    TimeOfDay timeOfDay() override { return {}; }
    void soundBell() override {}
    [[noreturn]] void endProgram(const Screen&, int status) override { std::exit(status); }

private:
    long updateAsks_ = 0;
};
