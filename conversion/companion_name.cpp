#include "conversion/companion_name.h"

#include "services/text/text_rules.h"

Text companionName(std::string_view path, std::string_view extension)
{
    // The scan starts one before the last character, so a trailing "." never
    // counts; running off the front makes midPart fail with start 0.
    for (int position = static_cast<int>(path.size()) - 1;; --position) {
        if (midPart(path, position, 1) == ".")
            return joinTexts(leftPart(path, position), extension);
    }
}
