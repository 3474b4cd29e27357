#include "support/scripted_platform.h"

void ScriptedPlatform::type(std::string_view keys)
{
    for (char key : keys)
        script_.push_back({Text(1, key), 0});
}

void ScriptedPlatform::typeExtended(int keyboardCode)
{
    script_.push_back({Text{'\0', static_cast<char>(keyboardCode)}, 0});
}

void ScriptedPlatform::typeAfterPolls(int polls, std::string_view key)
{
    script_.push_back({Text(key), polls_ + polls});
}

void ScriptedPlatform::setTime(int hours, int minutes, int seconds, int hundredths)
{
    time_ = {hours, minutes, seconds, hundredths};
}

Text ScriptedPlatform::pollKey(const Screen&)
{
    ++polls_;
    if (onPoll)
        onPoll();
    if (script_.empty() || script_.front().visibleFromPoll > polls_)
        return {};
    Text key = script_.front().key;
    script_.pop_front();
    return key;
}

Text ScriptedPlatform::waitForKey(const Screen&)
{
    if (script_.empty())
        throw KeyScriptExhausted{};
    Text key = script_.front().key;
    script_.pop_front();
    return key;
}

void ScriptedPlatform::endProgram(const Screen& screen, int status)
{
    beforeLeaving();
    throw ProgramEnded{screen, status};
}
