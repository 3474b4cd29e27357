#pragma once

#include <cstdlib>

#include "services/console/console_platform.h"

// A platform that shows nothing and has no keys: what the console costs on
// its own.
class SilentPlatform : public ConsolePlatform {
public:
    Text pollKey(const Screen&) override { return {}; }
    Text waitForKey(const Screen&) override { return {}; }
    TimeOfDay timeOfDay() override { return {}; }
    void soundBell() override {}
    [[noreturn]] void endProgram(const Screen&, int status) override { std::exit(status); }
};
