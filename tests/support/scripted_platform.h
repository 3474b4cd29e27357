#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "services/console/console_platform.h"

// Thrown by ScriptedPlatform::endProgram in place of leaving the process.
struct ProgramEnded {
    Screen finalScreen;
    int status = 0;
};

// Thrown when the program waits for a key the script does not hold, so that a
// test that forgot a key fails instead of hanging.
struct KeyScriptExhausted {};

// A console platform for tests: keys come from a script, the clock is set by
// the test, the bell is counted and the end of the program is an exception.
class ScriptedPlatform : public ConsolePlatform {
public:
    // Queue ordinary keys, one per byte.
    void type(std::string_view keys);
    // Queue an extended key: code 0 and the keyboard code.
    void typeExtended(int keyboardCode);
    // Queue a key that pollKey sees only from its polls-th further call on;
    // a wait for a key takes it at once.
    void typeAfterPolls(int polls, std::string_view key);

    void setTime(int hours, int minutes, int seconds, int hundredths = 0);
    void setTime(const TimeOfDay& time) { time_ = time; }
    // Called at every pollKey, before the key is looked for: lets a test move
    // the clock as the passes run.
    std::function<void()> onPoll;
    // Called by endProgram before it throws, as the program's owner closes
    // its files on the way out.
    std::function<void()> beforeLeaving = [] {};

    // Whether updateDue says yes at its n-th ask, counted from 1: at every
    // ask when not set, as if the panel were drawn for every line.
    std::function<bool(long ask)> dueAtAsk;

    int bellCount() const { return bells_; }
    int pollCount() const { return polls_; }
    long updateAsks() const { return updateAsks_; }
    std::size_t keysLeft() const { return script_.size(); }
    const TimeOfDay& time() const { return time_; }

    Text pollKey(const Screen& screen) override;
    Text waitForKey(const Screen& screen) override;
    bool updateDue() override { return !dueAtAsk || dueAtAsk(++updateAsks_); }
    TimeOfDay timeOfDay() override { return time_; }
    void soundBell() override { ++bells_; }
    [[noreturn]] void endProgram(const Screen& screen, int status) override;

private:
    struct ScriptedKey {
        Text key;
        long visibleFromPoll;
    };
    std::deque<ScriptedKey> script_;
    TimeOfDay time_{};
    long polls_ = 0;
    long updateAsks_ = 0;
    int bells_ = 0;
};
