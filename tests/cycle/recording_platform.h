#pragma once

#include <vector>

#include "support/scripted_platform.h"

// A scripted platform that keeps the screen as it stood at every wait for a
// key (where a user stops to look) and at every poll of the keyboard (once per
// progress update while the passes run).
class RecordingPlatform : public ScriptedPlatform {
public:
    std::vector<Screen> waits;
    std::vector<Screen> polls;

    Text waitForKey(const Screen& screen) override
    {
        waits.push_back(screen);
        return ScriptedPlatform::waitForKey(screen);
    }

    Text pollKey(const Screen& screen) override
    {
        polls.push_back(screen);
        return ScriptedPlatform::pollKey(screen);
    }
};
