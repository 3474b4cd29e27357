#include "services/text/text_rules.h"

#include <algorithm>
#include <cstring>

#include "services/flow/error_code.h"
#include "services/text/byte_block.h"

namespace {

void requireNonNegative(int count)
{
    if (count < 0)
        refuseCut();
}

} // namespace

void refuseCut()
{
    raiseFailure(ErrorCode::illegalFunctionCall);
}

std::string_view trimLeading(std::string_view text)
{
    std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

Text upperCase(std::string_view text)
{
    Text upper(text);
    for (char& byte : upper)
        byte = upperCaseByte(byte);
    return upper;
}

Text repeatChar(int count, int code)
{
    requireNonNegative(count);
    return Text(static_cast<std::size_t>(count), static_cast<char>(code & 0xFF));
}

Text repeatChar(int count, std::string_view text)
{
    requireNonNegative(count);
    if (text.empty())
        raiseFailure(ErrorCode::illegalFunctionCall);
    return Text(static_cast<std::size_t>(count), text.front());
}

Text charText(int code)
{
    if (code < 0 || code > 255)
        raiseFailure(ErrorCode::illegalFunctionCall);
    return Text(1, static_cast<char>(code));
}

namespace {

// The places in the block at start where a part of length last + 1 begins
// with first and ends with final.
std::uint32_t candidateStarts(const char* start, std::size_t last, char first, char final)
{
    return bitsOfMarks(bytesEqualTo(loadBlock(start), first) & bytesEqualTo(loadBlock(start + last), final));
}

} // namespace

// A block of places where the part may start is tested at once on its first
// and last characters; only the few places where both match are compared in
// full. The last block ends at the last place and may overlap the one before.
bool holdsText(std::string_view text, std::string_view part)
{
    return findText(text, part) != std::string_view::npos;
}

std::size_t findText(std::string_view text, std::string_view part)
{
    if (part.empty())
        return 0;
    if (part.size() > text.size())
        return std::string_view::npos;
    const std::size_t last = part.size() - 1;
    const std::size_t places = text.size() - last;
    if (places < byteBlockSize)
        return text.find(part);
    const char* const lastBlock = text.data() + places - byteBlockSize;
    for (const char* start = text.data();; start = std::min(start + byteBlockSize, lastBlock)) {
        for (std::uint32_t found = candidateStarts(start, last, part.front(), part.back()); found != 0;
             found &= found - 1) {
            const char* const place = start + std::countr_zero(found);
            if (std::memcmp(place, part.data(), part.size()) == 0)
                return static_cast<std::size_t>(place - text.data());
        }
        if (start == lastBlock)
            return std::string_view::npos;
    }
}

Text joinTexts(std::string_view a, std::string_view b)
{
    Text joined;
    joinInto(joined, {a, b});
    return joined;
}

std::string_view joinInto(Text& buffer, std::initializer_list<std::string_view> parts)
{
    checkJoinedLength(parts);
    buffer.clear();
    for (std::string_view part : parts)
        buffer.append(part);
    return buffer;
}
