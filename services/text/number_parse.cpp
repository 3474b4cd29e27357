#include "services/text/number_parse.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

#include "services/flow/error_code.h"
#include "services/text/text_rules.h"

namespace {

// Digits beyond these only scale the value; 18 digits always fit the 64-bit
// mantissa the reals are computed with.
constexpr int significantDigitLimit = 18;

// Far beyond the range of any real; keeps the exponent sum from overflowing.
constexpr int exponentLimit = 100000;

// Hexadecimal and octal values up to the first are 16-bit patterns; above it
// they keep their value, up to the second.
constexpr std::uint64_t largestShortBased = 0xFFFF;
constexpr std::uint64_t largestBased = 0xFFFFFFFF;

// What was read: the value, computed with a 64-bit mantissa, and what the
// type suffixes look at.
struct ReadNumber {
    long double value;
    bool digitsRead;
    bool writtenWhole; // no point and no exponent
};

// A type suffix that demands a whole number within a range.
struct WholeSuffix {
    char mark;
    long double lowest;
    long double highest;
};

constexpr WholeSuffix wholeSuffixes[] = {
    {'%', std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()},
    {'&', std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()},
};

bool isLeadingSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// Inside a number a carriage return is passed over as well.
bool isInsideSpace(char c)
{
    return isLeadingSpace(c) || c == '\r';
}

// The value of c as a digit of base, if it is one.
std::optional<int> digitValue(char c, int base)
{
    const char u = upperCaseByte(c);
    const int value = u >= '0' && u <= '9' ? u - '0' : u >= 'A' && u <= 'F' ? u - 'A' + 10 : base;
    return value < base ? std::optional<int>{value} : std::nullopt;
}

// The reading position in a decimal number: once the number has begun, the
// blanks allowed inside it are passed over.
struct DecimalCursor {
    std::string_view rest;
    bool begun = false;

    std::optional<char> next()
    {
        while (begun && !rest.empty() && isInsideSpace(rest.front())) {
            rest.remove_prefix(1);
        }
        return rest.empty() ? std::nullopt : std::optional<char>{rest.front()};
    }

    // Take the next character when it is one of the given (upper-case) ones.
    std::optional<char> takeAnyOf(std::string_view wanted)
    {
        const auto c = next();
        if (!c || wanted.find(upperCaseByte(*c)) == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(1);
        begun = true;
        return upperCaseByte(*c);
    }

    std::optional<int> takeDigit()
    {
        const auto c = next();
        const auto digit = c ? digitValue(*c, 10) : std::nullopt;
        if (digit) {
            rest.remove_prefix(1);
            begun = true;
        }
        return digit;
    }
};

// The significant digits read so far and the power of ten they stand at.
struct Mantissa {
    std::uint64_t digits = 0;
    int significant = 0;
    int power = 0;
    bool digitsRead = false;
};

void addDigit(Mantissa& mantissa, int digit, bool behindPoint)
{
    mantissa.digitsRead = true;
    if (mantissa.significant == 0 && digit == 0) {
        // A leading zero counts only for the place of the digits behind it.
        mantissa.power -= behindPoint ? 1 : 0;
        return;
    }
    if (mantissa.significant < significantDigitLimit) {
        mantissa.digits = mantissa.digits * 10 + static_cast<std::uint64_t>(digit);
        ++mantissa.significant;
        mantissa.power -= behindPoint ? 1 : 0;
        return;
    }
    // A digit beyond the limit is dropped; in front of the point it still
    // moves the kept digits up one place.
    mantissa.power += behindPoint ? 0 : 1;
}

// digits × 10^power with a 64-bit mantissa.
long double scaled(std::uint64_t digits, int power)
{
    if (digits == 0) {
        return 0;
    }
    const long double factor = std::pow(10.0L, std::abs(power));
    return power < 0 ? static_cast<long double>(digits) / factor : static_cast<long double>(digits) * factor;
}

int readExponent(DecimalCursor& cursor)
{
    const bool negative = cursor.takeAnyOf("+-") == '-';
    int exponent = 0;
    for (auto digit = cursor.takeDigit(); digit; digit = cursor.takeDigit()) {
        exponent = std::min(exponent * 10 + *digit, exponentLimit);
    }
    return negative ? -exponent : exponent;
}

// A decimal number: sign, digits, point and digits, exponent. The cursor is
// left where the reading stopped.
ReadNumber readDecimal(DecimalCursor& cursor)
{
    const bool negative = cursor.takeAnyOf("+-") == '-';
    Mantissa mantissa;
    for (auto digit = cursor.takeDigit(); digit; digit = cursor.takeDigit()) {
        addDigit(mantissa, *digit, false);
    }
    const bool point = cursor.takeAnyOf(".").has_value();
    for (auto digit = point ? cursor.takeDigit() : std::nullopt; digit; digit = cursor.takeDigit()) {
        addDigit(mantissa, *digit, true);
    }
    const bool exponentWritten = cursor.takeAnyOf("ED").has_value();
    const int exponent = exponentWritten ? readExponent(cursor) : 0;
    const long double magnitude = scaled(mantissa.digits, mantissa.power + exponent);
    return {negative ? -magnitude : magnitude, mantissa.digitsRead, !point && !exponentWritten};
}

std::optional<int> frontDigit(std::string_view rest, int base)
{
    return rest.empty() ? std::nullopt : digitValue(rest.front(), base);
}

// "&H" hexadecimal, "&O" or "&" octal; rest starts behind the "&" and is left
// behind the digits. Blanks end the digits.
ReadNumber readBased(std::string_view& rest)
{
    const char marker = rest.empty() ? '\0' : upperCaseByte(rest.front());
    const int base = marker == 'H' ? 16 : 8;
    if (marker == 'H' || marker == 'O') {
        rest.remove_prefix(1);
    }
    std::uint64_t value = 0;
    bool digitsRead = false;
    for (auto digit = frontDigit(rest, base); digit; digit = frontDigit(rest, base)) {
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(*digit);
        // Wider values are not written in the program's texts; they fail
        // rather than lose their high digits.
        if (value > largestBased) {
            raiseFailure(ErrorCode::overflow);
        }
        digitsRead = true;
        rest.remove_prefix(1);
    }
    // Up to four hexadecimal digits' worth is a 16-bit pattern: &HFFFF is -1.
    const long double result = value <= largestShortBased ? static_cast<std::int16_t>(value) : static_cast<long double>(value);
    return {result, digitsRead, true};
}

// Fail when a "%" or "&" suffix follows something that is no whole number in
// its range; every other character, "#" and "!" included, is accepted.
void checkSuffix(std::optional<char> suffix, const ReadNumber& number)
{
    for (const WholeSuffix& whole : wholeSuffixes) {
        const bool fits = number.digitsRead && number.writtenWhole && number.value >= whole.lowest &&
                          number.value <= whole.highest;
        if (suffix == whole.mark && !fits) {
            raiseFailure(ErrorCode::typeMismatch);
        }
    }
}

} // namespace

double parseNumber(std::string_view text)
{
    while (!text.empty() && isLeadingSpace(text.front())) {
        text.remove_prefix(1);
    }
    ReadNumber number{};
    std::optional<char> suffix;
    if (!text.empty() && text.front() == '&') {
        text.remove_prefix(1);
        number = readBased(text);
        suffix = text.empty() ? std::nullopt : std::optional<char>{text.front()};
    } else {
        DecimalCursor cursor{text};
        number = readDecimal(cursor);
        suffix = cursor.next();
    }
    checkSuffix(suffix, number);
    if (std::fabs(number.value) > std::numeric_limits<double>::max()) {
        raiseFailure(ErrorCode::overflow);
    }
    return static_cast<double>(number.value);
}
