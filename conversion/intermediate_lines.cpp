#include "conversion/intermediate_lines.h"

#include "services/text/text_rules.h"

namespace {
constexpr int ruleLength = 80;
constexpr int ruleCharacter = 205;
constexpr int areaFlagCharacter = 251;
constexpr int continuationFlagCharacter = 250;
} // namespace

const Text& ruleLine()
{
    static const Text rule = repeatChar(ruleLength, charText(ruleCharacter));
    return rule;
}

const Text& areaFlag()
{
    static const Text flag = charText(areaFlagCharacter);
    return flag;
}

const Text& continuationFlag()
{
    static const Text flag = charText(continuationFlagCharacter);
    return flag;
}
