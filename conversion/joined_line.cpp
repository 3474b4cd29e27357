#include "conversion/joined_line.h"

#include "services/error_code.h"

std::string_view joinInto(Text& buffer, std::initializer_list<std::string_view> parts)
{
    std::size_t length = 0;
    for (std::string_view part : parts)
        length += part.size();
    if (length > maxTextLength)
        raiseFailure(ErrorCode::illegalFunctionCall);
    buffer.clear();
    for (std::string_view part : parts)
        buffer.append(part);
    return buffer;
}
