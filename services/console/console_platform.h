#pragma once

#include "services/console/screen.h"
#include "services/text/text.h"

// The system's time of day as the clock reports it.
struct TimeOfDay {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    int hundredths = 0;
};

// The machine under the console: its keyboard queue, clock, bell, display and
// exit. The console passes its screen to every call that may show it; how
// often the display really follows is the platform's business.
//
// Keys come in typing order as texts: one byte for an ordinary key, code 0
// followed by the keyboard code for an extended key.
class ConsolePlatform {
public:
    virtual ~ConsolePlatform() = default;

    // The oldest waiting key, or the empty text when none waits. Never waits.
    virtual Text pollKey(const Screen& screen) = 0;

    // Show the screen and block until a key arrives; return it.
    virtual Text waitForKey(const Screen& screen) = 0;

    virtual TimeOfDay timeOfDay() = 0;

    // Whether work that polls as it goes (the progress panel) should bring
    // the screen up to date and look at the keys now: the display may soon
    // show it, or something waits to be handled. Asked only every
    // linesPerUpdateCheck() lines, so it may cost a clock read.
    virtual bool updateDue() { return true; }
    virtual int linesPerUpdateCheck() const { return 1; }

    virtual void soundBell() = 0;

    // Show the screen for the last time and end the program with the status.
    [[noreturn]] virtual void endProgram(const Screen& screen, int status) = 0;
};
