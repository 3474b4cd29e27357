#include "services/terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "services/terminal/cp437_glyphs.h"
#include "services/text/utf8.h"

namespace {

constexpr std::uint8_t escape = 27;
constexpr std::size_t longestSequence = 32;

enum Modifier : unsigned { shift = 1, alt = 2, ctrl = 4 };

enum class Key : std::uint8_t {
    home, up, pageUp, left, right, end, down, pageDown, insert, del,
    f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// The keyboard codes of the extended keys, alone and with each modifier.
struct KeyboardCodes {
    std::uint8_t plain, shifted, withCtrl, withAlt;
};
constexpr KeyboardCodes keyboardCodes[] = {
    {71, 71, 119, 151},  {72, 72, 141, 152},  {73, 73, 132, 153},  {75, 75, 115, 155},  {77, 77, 116, 157},
    {79, 79, 117, 159},  {80, 80, 145, 160},  {81, 81, 118, 161},  {82, 82, 146, 162},  {83, 83, 147, 163},
    {59, 84, 94, 104},   {60, 85, 95, 105},   {61, 86, 96, 106},   {62, 87, 97, 107},   {63, 88, 98, 108},
    {64, 89, 99, 109},   {65, 90, 100, 110},  {66, 91, 101, 111},  {67, 92, 102, 112},  {68, 93, 103, 113},
    {133, 135, 137, 139}, {134, 136, 138, 140},
};

constexpr int shiftTabCode = 15;
constexpr int ctrlAtCode = 3;
constexpr int altEscapeCode = 1;

// Keys named by the number of a sequence ending in "~" (VT220, Linux
// console, screen, tmux, rxvt).
struct NumberedKey {
    int number;
    Key key;
};
constexpr NumberedKey numberedKeys[] = {
    {1, Key::home},  {2, Key::insert}, {3, Key::del},   {4, Key::end},   {5, Key::pageUp}, {6, Key::pageDown},
    {7, Key::home},  {8, Key::end},    {11, Key::f1},   {12, Key::f2},   {13, Key::f3},    {14, Key::f4},
    {15, Key::f5},   {17, Key::f6},    {18, Key::f7},   {19, Key::f8},   {20, Key::f9},    {21, Key::f10},
    {23, Key::f11},  {24, Key::f12},
};

// Keys named by the final byte of a sequence; rxvt marks Shift and Ctrl on
// the cursor keys with lower-case finals.
struct LetterKey {
    char introducer;
    char final;
    Key key;
    unsigned modifiers;
};
constexpr LetterKey letterKeys[] = {
    {'[', 'A', Key::up, 0},    {'[', 'B', Key::down, 0},  {'[', 'C', Key::right, 0}, {'[', 'D', Key::left, 0},
    {'[', 'H', Key::home, 0},  {'[', 'F', Key::end, 0},   {'[', 'P', Key::f1, 0},    {'[', 'Q', Key::f2, 0},
    {'[', 'R', Key::f3, 0},    {'[', 'S', Key::f4, 0},    {'O', 'A', Key::up, 0},    {'O', 'B', Key::down, 0},
    {'O', 'C', Key::right, 0}, {'O', 'D', Key::left, 0},  {'O', 'H', Key::home, 0},  {'O', 'F', Key::end, 0},
    {'O', 'P', Key::f1, 0},    {'O', 'Q', Key::f2, 0},    {'O', 'R', Key::f3, 0},    {'O', 'S', Key::f4, 0},
    {'[', 'a', Key::up, shift}, {'[', 'b', Key::down, shift}, {'[', 'c', Key::right, shift},
    {'[', 'd', Key::left, shift}, {'O', 'a', Key::up, ctrl}, {'O', 'b', Key::down, ctrl},
    {'O', 'c', Key::right, ctrl}, {'O', 'd', Key::left, ctrl},
};

// The Linux console's F1-F5: Escape, "[[" and a letter.
constexpr std::string_view linuxFunctionFinals = "ABCDE";

// rxvt marks the modifiers of "~" sequences with the final byte instead.
struct ModifierFinal {
    char final;
    unsigned modifiers;
};
constexpr ModifierFinal modifierFinals[] = {{'~', 0}, {'$', shift}, {'^', ctrl}, {'@', ctrl | shift}};

// The keyboard code of Alt with an ordinary key, by the character the key
// types; 0 where Alt gives no key.
struct AltRow {
    std::string_view characters;
    std::uint8_t firstCode;
};
constexpr AltRow altRows[] = {
    {"qwertyuiop", 16},   {"QWERTYUIOP", 16},   {"asdfghjkl", 30},    {"ASDFGHJKL", 30},
    {"zxcvbnm", 44},      {"ZXCVBNM", 44},      {"1234567890-=", 120}, {"!@#$%^&*()_+", 120},
    {"[]", 26},           {"{}", 26},           {";'`", 39},          {":\"~", 39},
    {"\\", 43},           {"|", 43},            {",./", 51},          {"<>?", 51},
    {"\x08", 14},         {"\x7f", 14},         {"\t", 165},          {"\r", 28},
};
constexpr std::array<std::uint8_t, 128> altCodes = [] {
    std::array<std::uint8_t, 128> table{};
    for (const AltRow& row : altRows)
        for (std::size_t i = 0; i < row.characters.size(); ++i)
            table[static_cast<std::uint8_t>(row.characters[i])] = static_cast<std::uint8_t>(row.firstCode + i);
    return table;
}();

int codeFor(Key key, unsigned modifiers)
{
    const KeyboardCodes& codes = keyboardCodes[static_cast<std::size_t>(key)];
    if (modifiers & ctrl)
        return codes.withCtrl;
    if (modifiers & alt)
        return codes.withAlt;
    if (modifiers & shift)
        return codes.shifted;
    return codes.plain;
}

// The modifiers of an xterm modifier parameter: 1 plus the bits of Shift,
// Alt and Ctrl.
unsigned modifiersOfParameter(int parameter)
{
    return parameter >= 2 ? static_cast<unsigned>(parameter - 1) & (shift | alt | ctrl) : 0;
}

// The numbers of a parameter string such as "1;5"; nothing when it holds
// anything else (private markers, intermediates).
std::optional<std::vector<int>> parametersOf(std::string_view text)
{
    std::vector<int> numbers;
    while (!text.empty()) {
        auto separator = std::min(text.find(';'), text.size());
        int number = 1;
        std::string_view field = text.substr(0, separator);
        if (!field.empty()) {
            auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
            if (error != std::errc{} || end != field.data() + field.size())
                return std::nullopt;
        }
        numbers.push_back(number);
        text.remove_prefix(std::min(separator + 1, text.size()));
    }
    return numbers;
}

// The keyboard code of a complete CSI or SS3 sequence, 0 when it names no key.
int decodeSequence(char introducer, std::string_view parameterText, char final, unsigned modifiers)
{
    auto parameters = parametersOf(parameterText);
    if (!parameters)
        return 0;
    auto parameter = [&parameters](std::size_t index) {
        return index < parameters->size() ? (*parameters)[index] : 1;
    };
    if (introducer == '[' && final == 'Z')
        return shiftTabCode;
    auto modifierFinal = std::find_if(std::begin(modifierFinals), std::end(modifierFinals),
                                      [final](const ModifierFinal& entry) { return entry.final == final; });
    if (introducer == '[' && modifierFinal != std::end(modifierFinals)) {
        auto numbered = std::find_if(std::begin(numberedKeys), std::end(numberedKeys),
                                     [&](const NumberedKey& entry) { return entry.number == parameter(0); });
        if (numbered == std::end(numberedKeys))
            return 0;
        return codeFor(numbered->key, modifiers | modifierFinal->modifiers | modifiersOfParameter(parameter(1)));
    }
    auto letter = std::find_if(std::begin(letterKeys), std::end(letterKeys), [&](const LetterKey& entry) {
        return entry.introducer == introducer && entry.final == final;
    });
    if (letter == std::end(letterKeys))
        return 0;
    // xterm puts the modifier second ("1;5A"), older SS3 forms alone ("O5P").
    int modifierParameter = introducer == 'O' ? parameter(parameters->size() - 1) : parameter(1);
    return codeFor(letter->key, modifiers | letter->modifiers | modifiersOfParameter(modifierParameter));
}

bool isParameterOrIntermediate(std::uint8_t byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

bool isFinal(std::uint8_t byte)
{
    return byte >= 0x40 && byte <= 0x7E;
}

} // namespace

KeyDecoder::KeyDecoder(bool utf8) : utf8_(utf8) {}

void KeyDecoder::addSequence(std::string_view bytes, Text key)
{
    if (bytes.size() >= 2 && bytes[0] == static_cast<char>(escape))
        taught_.push_back({std::string(bytes), std::move(key)});
}

void KeyDecoder::feed(std::string_view bytes, Time now)
{
    expire(now);
    for (char byte : bytes) {
        lastByte_ = now;
        feedByte(static_cast<std::uint8_t>(byte));
    }
}

void KeyDecoder::expire(Time now)
{
    if (pending_.empty() || now - lastByte_ < escapeTimeout)
        return;
    if (pending_[0] == static_cast<char>(escape))
        finishTimedOutEscape();
    pending_.clear();
    dropCharacter_ = false;
}

std::optional<KeyDecoder::Time> KeyDecoder::deadline() const
{
    if (pending_.empty())
        return std::nullopt;
    return lastByte_ + escapeTimeout;
}

Text KeyDecoder::takeKey()
{
    if (keys_.empty())
        return {};
    Text key = std::move(keys_.front());
    keys_.pop_front();
    return key;
}

void KeyDecoder::feedByte(std::uint8_t byte)
{
    if (pending_.empty())
        startKey(byte);
    else if (pending_[0] == static_cast<char>(escape))
        continueEscape(byte);
    else
        continueCharacter(byte);
}

void KeyDecoder::startKey(std::uint8_t byte)
{
    if (byte == escape) {
        pending_.assign(1, static_cast<char>(escape));
    } else if (byte >= 0x80) {
        characterLength_ = utf8_ ? utf8Length(byte) : 0;
        if (characterLength_ != 0)
            pending_.assign(1, static_cast<char>(byte));
    } else if (byte == 0) {
        // Ctrl+@ (Ctrl+Space) sends byte 0, which the queue gives as an
        // extended key so that it cannot be taken for the start of one.
        emitExtended(ctrlAtCode);
    } else {
        emit(Text(1, static_cast<char>(byte)));
    }
}

void KeyDecoder::continueCharacter(std::uint8_t byte)
{
    if ((byte & 0xC0) != 0x80) {
        pending_.clear();
        dropCharacter_ = false;
        startKey(byte);
        return;
    }
    pending_.push_back(static_cast<char>(byte));
    if (pending_.size() < characterLength_)
        return;
    const Utf8Character character = decodeUtf8(pending_);
    auto code = character.length != 0 ? cp437ByteFor(character.code) : std::nullopt;
    if (code && !dropCharacter_)
        emit(Text(1, static_cast<char>(*code)));
    pending_.clear();
    dropCharacter_ = false;
}

void KeyDecoder::continueEscape(std::uint8_t byte)
{
    pending_.push_back(static_cast<char>(byte));
    if (finishTaughtSequence())
        return;
    bool taughtPrefix = std::any_of(taught_.begin(), taught_.end(), [this](const TaughtSequence& entry) {
        return entry.bytes.size() > pending_.size() && entry.bytes.starts_with(pending_);
    });
    if (taughtPrefix && pending_.size() < longestSequence)
        return;

    // An Escape before a key or a sequence is how terminals send Alt with it.
    std::size_t start = pending_.size() >= 2 && pending_[1] == static_cast<char>(escape) ? 1 : 0;
    std::string_view sequence = std::string_view(pending_).substr(start);
    if (sequence.size() == 1)
        return;
    auto introducer = static_cast<std::uint8_t>(sequence[1]);
    if (start == 1 && introducer == escape) {
        emitExtended(altEscapeCode);
        pending_.assign(1, static_cast<char>(escape));
        return;
    }
    if (introducer >= 0x80) {
        // Alt with a non-ASCII character has no key: swallow the character.
        pending_.clear();
        startKey(introducer);
        dropCharacter_ = !pending_.empty();
        return;
    }
    if (introducer != '[' && introducer != 'O') {
        std::string rest(sequence.substr(2));
        pending_.clear();
        emitAlt(introducer);
        for (char later : rest)
            feedByte(static_cast<std::uint8_t>(later));
        return;
    }
    if (sequence.size() == 2)
        return;
    if (introducer == '[' && sequence[2] == '[') {
        if (sequence.size() == 4) {
            auto index = linuxFunctionFinals.find(sequence[3]);
            if (index != std::string_view::npos)
                emitExtended(codeFor(static_cast<Key>(static_cast<int>(Key::f1) + static_cast<int>(index)), 0));
            pending_.clear();
        }
        return;
    }
    // rxvt ends Shift+key sequences with "$", elsewhere an intermediate byte.
    if (isFinal(byte) || (introducer == '[' && byte == '$')) {
        finishEscape();
    } else if (!isParameterOrIntermediate(byte) || pending_.size() >= longestSequence) {
        // Anything else breaks the sequence off; the byte starts afresh.
        pending_.clear();
        startKey(byte);
    }
}

bool KeyDecoder::finishTaughtSequence()
{
    auto match = std::find_if(taught_.begin(), taught_.end(),
                              [this](const TaughtSequence& entry) { return entry.bytes == pending_; });
    if (match == taught_.end())
        return false;
    emit(match->key);
    pending_.clear();
    return true;
}

void KeyDecoder::finishEscape()
{
    std::string_view sequence = pending_;
    unsigned modifiers = 0;
    if (sequence[1] == static_cast<char>(escape)) {
        modifiers = alt;
        sequence.remove_prefix(1);
    }
    int code = decodeSequence(sequence[1], sequence.substr(2, sequence.size() - 3), sequence.back(), modifiers);
    if (code != 0)
        emitExtended(code);
    pending_.clear();
}

void KeyDecoder::finishTimedOutEscape()
{
    std::string_view sequence = pending_;
    bool altPrefix = sequence.size() >= 2 && sequence[1] == static_cast<char>(escape);
    if (altPrefix)
        sequence.remove_prefix(1);
    if (sequence.size() == 1 && altPrefix)
        emitExtended(altEscapeCode);
    else if (sequence.size() == 1)
        emit(Text(1, static_cast<char>(escape)));
    else if (sequence.size() == 2)
        emitAlt(static_cast<std::uint8_t>(sequence[1]));
}

void KeyDecoder::emit(Text key)
{
    keys_.push_back(std::move(key));
}

void KeyDecoder::emitExtended(int keyboardCode)
{
    emit(Text{'\0', static_cast<char>(keyboardCode)});
}

void KeyDecoder::emitAlt(std::uint8_t byte)
{
    std::uint8_t code = byte < altCodes.size() ? altCodes[byte] : 0;
    if (code != 0)
        emitExtended(code);
}
