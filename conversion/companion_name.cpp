#include "conversion/companion_name.h"

#include "services/flow/error_code.h"
#include "services/text/text_rules.h"

Text companionName(std::string_view path, std::string_view extension)
{
    // The extension is the last component's: a dot in a directory's name
    // would put the companions in the parent directory, beside files that
    // have nothing to do with the listing. The last character never counts.
    const std::size_t componentStart = path.find_last_of("\\/") + 1; // 0 when there is no separator
    const std::size_t dot = path.size() < 2 ? std::string_view::npos : path.rfind('.', path.size() - 2);
    if (dot == std::string_view::npos || dot < componentStart)
        raiseFailure(ErrorCode::illegalFunctionCall, FailureReason::noExtension, std::string(path));
    return joinTexts(leftPart(path, static_cast<int>(dot + 1)), extension);
}
