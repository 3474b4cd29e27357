// The number parser, the rounding and the text forms of numbers.
//
// Input: 8 bytes taken as a double's bits, 4 as a single's, 4 as a long's,
// then a text for the parser.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "services/text/number_parse.h"
#include "services/text/number_text.h"
#include "services/text/rounding.h"
#include "support/failure_code.h"

namespace {

template <typename Number>
Number numberFromBits(FuzzInput& input)
{
    unsigned char bits[sizeof(Number)] = {};
    std::string_view taken = input.take(sizeof(Number));
    std::memcpy(bits, taken.data(), taken.size());
    Number number;
    std::memcpy(&number, bits, sizeof(Number));
    return number;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The shape of a real's text form: a sign or blank, then digits with at most
// one point, or one digit, optionally a point and more digits, and an
// exponent of the letter, a sign and two or three digits. Counts its digits.
bool hasRealShape(std::string_view text, char exponentLetter, int keptDigits)
{
    if (text.size() < 2 || (text[0] != ' ' && text[0] != '-'))
        return false;
    text.remove_prefix(1);
    const std::size_t letter = text.find(exponentLetter);
    std::string_view mantissa = text.substr(0, letter);
    int digits = 0;
    int points = 0;
    for (char c : mantissa) {
        digits += isDigit(c);
        points += c == '.';
        if (!isDigit(c) && c != '.')
            return false;
    }
    if (digits == 0 || digits > keptDigits || points > 1)
        return false;
    if (letter == std::string_view::npos)
        return true;
    std::string_view power = text.substr(letter + 1);
    bool powerDigits = power.size() >= 3 && power.size() <= 4 &&
                       std::all_of(power.begin() + 1, power.end(), isDigit);
    return powerDigits && (power[0] == '+' || power[0] == '-') && isDigit(mantissa[0]) &&
           (mantissa.size() == 1 || mantissa[1] == '.');
}

// A single's text form reads back as a single with the same text form.
void checkSingleText(float value)
{
    if (!std::isfinite(value))
        return;
    const Text text = numberText(value);
    require(hasRealShape(text, 'E', 7), "a single's text form has at most 7 digits in its shape");
    require(printedForm(value) == text + " ", "the printed form of a single is its text form and a blank");
    const auto readBack = static_cast<float>(parseNumber(text));
    require(numberText(readBack) == text, "a single's text form reads back to the same text form");
    require(std::signbit(readBack) == (text[0] == '-'), "the text form keeps the sign");
}

// A double keeps its first 16 digits, cut off rather than rounded: its text
// form reads back as a double no larger in magnitude and less than a unit of
// the 16th digit below it.
void checkDoubleText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return;
    const Text text = numberText(value);
    require(hasRealShape(text, 'D', 16), "a double's text form has at most 16 digits in its shape");
    const long double magnitude = std::fabs(value);
    const long double readBack = std::fabs(parseNumber(text));
    const long double sixteenthDigit = std::pow(10.0L, std::floor(std::log10(magnitude)) - 15);
    require(readBack <= magnitude && magnitude - readBack < 2 * sixteenthDigit,
            "a double's text form reads back within its 16th digit");
}

// Integers read back exactly; the "%" and "&" suffixes take them when they
// fit 16 and 32 bits.
void checkIntegerText(std::int32_t value)
{
    const Text text = numberText(value);
    const std::string digits = std::to_string(value < 0 ? -static_cast<std::int64_t>(value) : value);
    require(text == (value < 0 ? "-" : " ") + digits, "an integer's text form is its sign and digits");
    require(printedForm(value) == text + " ", "the printed form of a long is its text form and a blank");
    require(parseNumber(text) == value, "a long's text form reads back exactly");
    require(parseNumber(text + "&") == value, "a long takes the & suffix");
    const bool fitsInteger = value >= INT16_MIN && value <= INT16_MAX;
    const std::optional<ErrorCode> percent = failureOf([&] { parseNumber(text + "%"); });
    require(percent == (fitsInteger ? std::nullopt : std::optional{ErrorCode::typeMismatch}),
            "the % suffix takes exactly the 16-bit integers");
    if (fitsInteger)
        require(numberText(static_cast<std::int16_t>(value)) == text, "an integer's text form is a long's");
}

// Nearest, halves to even, within 16 bits; an independent rounding to compare.
void checkRounding(double value)
{
    const std::optional<ErrorCode> failure = failureOf([&] { roundToInteger(value); });
    if (std::isnan(value)) {
        require(failure == ErrorCode::overflow, "rounding nothing fails with 6");
        return;
    }
    const double below = std::floor(value);
    const double fraction = value - below;
    const bool belowIsEven = std::fmod(below, 2) == 0;
    const double nearest = fraction < 0.5 || (fraction == 0.5 && belowIsEven) ? below : below + 1;
    if (nearest < INT16_MIN || nearest > INT16_MAX) {
        require(failure == ErrorCode::overflow, "rounding outside 16 bits fails with 6");
        return;
    }
    require(!failure && roundToInteger(value) == nearest, "rounding goes to the nearest, halves to even");
}

bool failsOnlyAsDocumented(std::optional<ErrorCode> failure)
{
    return !failure || failure == ErrorCode::overflow || failure == ErrorCode::typeMismatch;
}

// Any text parses to a finite value or fails with 6 or 13; leading blanks
// and what follows a stop change nothing.
void checkParse(std::string_view text)
{
    double value = 0;
    const std::optional<ErrorCode> failure = failureOf([&] { value = parseNumber(text); });
    require(failsOnlyAsDocumented(failure), "parsing fails only with 6 or 13");
    if (failure == ErrorCode::typeMismatch)
        require(text.find_first_of("%&") != std::string_view::npos, "13 comes only from a % or & suffix");
    if (!failure)
        require(std::isfinite(value), "a parsed value is finite");

    const std::string padded = " \t\n" + std::string(text);
    const std::string stopped = std::string(text) + ";1";
    for (const std::string& variant : {padded, stopped}) {
        double variantValue = 0;
        const std::optional<ErrorCode> variantFailure = failureOf([&] { variantValue = parseNumber(variant); });
        require(variantFailure == failure, "leading blanks and text after a stop fail alike");
        require(failure || std::memcmp(&variantValue, &value, sizeof value) == 0,
                "leading blanks and text after a stop read alike");
    }
    if (!failure)
        require(failsOnlyAsDocumented(failureOf([&] { roundToInteger(value); })), "rounding fails only with 6");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const auto doubleValue = numberFromBits<double>(input);
    const auto singleValue = numberFromBits<float>(input);
    const auto longValue = numberFromBits<std::int32_t>(input);
    checkDoubleText(doubleValue);
    checkRounding(doubleValue);
    checkSingleText(singleValue);
    checkRounding(singleValue);
    checkIntegerText(longValue);
    checkParse(input.rest());
    return 0;
}
