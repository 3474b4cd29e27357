#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/text/text.h"

// Turns the bytes a terminal sends for typed keys into the keys of the
// keyboard queue: an ordinary key as its code, an extended key as code 0
// followed by its keyboard code. It understands the escape sequences of the
// common terminals (xterm and its modifier parameters, VT220, the Linux
// console, rxvt, screen and tmux) and any sequence taught with addSequence.
//
// Time comes from the caller, so that a lone Escape is told from the start
// of a sequence the same way in tests as on a terminal: an Escape that no
// byte follows within escapeTimeout is the Escape key; one that a byte
// follows in time starts a sequence or an Alt combination, never both.
class KeyDecoder {
public:
    using Time = std::chrono::milliseconds; // since any fixed origin

    static constexpr Time escapeTimeout{25};

    // With utf8 the non-ASCII bytes are read as UTF-8 characters; without it
    // they are ignored.
    explicit KeyDecoder(bool utf8);

    // Take a sequence as the given key from now on (a terminal description's
    // own key strings). Sequences that do not start with Escape are ignored.
    void addSequence(std::string_view bytes, Text key);

    // Bytes that arrived at the given time, in order.
    void feed(std::string_view bytes, Time now);

    // Finish a sequence that has waited escapeTimeout for its next byte.
    void expire(Time now);

    // When expire will finish the sequence in hand; nothing when none waits.
    std::optional<Time> deadline() const;

    bool hasKey() const { return !keys_.empty(); }

    // The oldest decoded key, or the empty text when none is decoded.
    Text takeKey();

private:
    struct TaughtSequence {
        std::string bytes;
        Text key;
    };

    void feedByte(std::uint8_t byte);
    void startKey(std::uint8_t byte);
    void continueCharacter(std::uint8_t byte);
    void continueEscape(std::uint8_t byte);
    bool finishTaughtSequence();
    void finishEscape();
    void finishTimedOutEscape();
    void emit(Text key);
    void emitExtended(int keyboardCode);
    void emitAlt(std::uint8_t byte);

    bool utf8_;
    std::vector<TaughtSequence> taught_;
    std::string pending_;         // an unfinished escape sequence or UTF-8 character
    bool dropCharacter_ = false;  // the pending UTF-8 character came with Alt
    std::size_t characterLength_ = 0;
    Time lastByte_{};
    std::deque<Text> keys_;
};
