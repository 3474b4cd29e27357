#include "conversion/companion_name.h"

#include "services/text_rules.h"

void replaceExtension(CycleState& state)
{
    state.companionName = state.enteredPath;
    // The scan starts one before the last character, so a trailing "." never
    // counts; running off the front makes midPart fail with start 0.
    for (int position = static_cast<int>(state.companionName.size()) - 1;; --position) {
        if (midPart(state.companionName, position, 1) == ".") {
            state.companionName = joinTexts(leftPart(state.companionName, position), state.companionExtension);
            return;
        }
    }
}
