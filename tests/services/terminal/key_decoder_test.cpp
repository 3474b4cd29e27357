#include "services/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Time = KeyDecoder::Time;

Text extended(int code)
{
    return Text{'\0', static_cast<char>(code)};
}

Text key(char code)
{
    return Text(1, code);
}

std::vector<Text> takeAll(KeyDecoder& decoder)
{
    std::vector<Text> keys;
    while (decoder.hasKey())
        keys.push_back(decoder.takeKey());
    return keys;
}

// The keys of bytes that arrive at once, with every pause finished.
std::vector<Text> decode(std::string_view bytes, bool utf8 = true)
{
    KeyDecoder decoder(utf8);
    decoder.feed(bytes, Time{0});
    decoder.expire(Time{1000});
    return takeAll(decoder);
}

struct SequenceCase {
    const char* name;
    std::string_view bytes;
    std::vector<Text> keys;
};

class KeySequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KeySequences, DecodeToTheQueueKeys)
{
    EXPECT_EQ(decode(GetParam().bytes), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, KeySequences,
    ::testing::Values(
        SequenceCase{"PrintableAsciiAsItself", "aZ1 ~", {key('a'), key('Z'), key('1'), key(' '), key('~')}},
        SequenceCase{"EnterTabAndCtrlLetters", "\r\t\x01\x1a\n", {key(13), key(9), key(1), key(26), key(10)}},
        SequenceCase{"BothBackspacesStayDistinct", "\x08\x7f", {key(8), key(127)}},
        SequenceCase{"CtrlSpaceIsAnExtendedKey", std::string_view("\0", 1), {extended(3)}},
        SequenceCase{"F1OfXtermScreenAndTmux", "\x1bOP", {extended(59)}},
        SequenceCase{"F1OfVt220AndRxvt", "\x1b[11~", {extended(59)}},
        SequenceCase{"F1OfTheLinuxConsole", "\x1b[[A", {extended(59)}},
        SequenceCase{"F5OfTheLinuxConsole", "\x1b[[E", {extended(63)}},
        SequenceCase{"FunctionKeysFiveToTwelve", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~",
                     {extended(63), extended(64), extended(68), extended(133), extended(134)}},
        SequenceCase{"CursorKeysInBothModes", "\x1b[A\x1b[B\x1b[D\x1b[C\x1bOA\x1bOD",
                     {extended(72), extended(80), extended(75), extended(77), extended(72), extended(75)}},
        SequenceCase{"HomeInEveryForm", "\x1b[H\x1bOH\x1b[1~\x1b[7~",
                     {extended(71), extended(71), extended(71), extended(71)}},
        SequenceCase{"EndInEveryForm", "\x1b[F\x1bOF\x1b[4~\x1b[8~",
                     {extended(79), extended(79), extended(79), extended(79)}},
        SequenceCase{"PageInsertAndDeleteKeys", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
                     {extended(73), extended(81), extended(82), extended(83)}},
        SequenceCase{"AltLettersGiveTheirKeyboardCode", "\x1bx\x1bX\x1b" "a\x1bq\x1bm",
                     {extended(45), extended(45), extended(30), extended(16), extended(50)}},
        SequenceCase{"AltDigitsAndPunctuation", "\x1b" "1\x1b" "0\x1b-\x1b=\x1b[",
                     {extended(120), extended(129), extended(130), extended(131), extended(26)}},
        SequenceCase{"AltWithBackspaceEnterAndTab", "\x1b\x7f\x1b\r\x1b\t",
                     {extended(14), extended(28), extended(165)}},
        SequenceCase{"XtermModifierParameters", "\x1b[1;5A\x1b[1;3A\x1b[1;2P\x1b[15;5~\x1b[3;3~\x1b[24;2~",
                     {extended(141), extended(152), extended(84), extended(98), extended(163), extended(136)}},
        SequenceCase{"AnEscapeBeforeASequenceIsAlt", "\x1b\x1b[A\x1b\x1bOP", {extended(152), extended(104)}},
        SequenceCase{"RxvtModifierFinals", "\x1b[11^\x1b[2$\x1b[a\x1bOd",
                     {extended(94), extended(82), extended(72), extended(115)}},
        SequenceCase{"ShiftTab", "\x1b[Z", {extended(15)}},
        SequenceCase{"Utf8CharactersOfTheCodePage", "\xC3\xA9\xC3\x9C\xE2\x96\x91",
                     {key('\x82'), key('\x9A'), key('\xB0')}},
        SequenceCase{"Utf8CharactersOutsideTheCodePageAreIgnored", "a\xE2\x82\xAC\xE2\x98\xBA" "b",
                     {key('a'), key('b')}},
        SequenceCase{"AltWithANonAsciiCharacterIsIgnored", "\x1b\xC3\xA9z", {key('z')}},
        SequenceCase{"UnknownSequencesAreSwallowed", "\x1b[<0;3;4M\x1b[I\x1b[?1;2c\x1b[99~a", {key('a')}},
        SequenceCase{"KeysKeepTheirOrder", "\x1bOPa\x1b[A\r", {extended(59), key('a'), extended(72), key(13)}}),
    [](const ::testing::TestParamInfo<SequenceCase>& info) { return std::string(info.param.name); });

TEST(KeyDecoder, ALoneEscapeIsTheEscapeKeyOnceTheTimeoutHasPassed)
{
    KeyDecoder decoder(true);
    decoder.feed("\x1b", Time{100});
    EXPECT_EQ(decoder.deadline(), Time{125});
    decoder.expire(Time{124});
    EXPECT_FALSE(decoder.hasKey());
    decoder.expire(Time{125});
    EXPECT_EQ(takeAll(decoder), std::vector<Text>{key(27)});
    EXPECT_EQ(decoder.deadline(), std::nullopt);
}

TEST(KeyDecoder, AnAltKeyIsNeverTakenForEscapeAndAKey)
{
    KeyDecoder decoder(true);
    decoder.feed("\x1b", Time{0});
    decoder.feed("x", Time{24});
    decoder.expire(Time{500});
    EXPECT_EQ(takeAll(decoder), std::vector<Text>{extended(45)});
}

TEST(KeyDecoder, AKeyAfterTheTimeoutFollowsAnEscapeKey)
{
    KeyDecoder decoder(true);
    decoder.feed("\x1b", Time{0});
    decoder.feed("x", Time{30});
    EXPECT_EQ(takeAll(decoder), (std::vector<Text>{key(27), key('x')}));
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey)
{
    KeyDecoder decoder(true);
    decoder.feed("\x1b[", Time{0});
    decoder.feed("1;5", Time{10});
    decoder.feed("A", Time{20});
    EXPECT_EQ(takeAll(decoder), std::vector<Text>{extended(141)});
}

TEST(KeyDecoder, UnfinishedEscapesEndAsAltKeysOrEscape)
{
    EXPECT_EQ(decode("\x1b\x1b"), std::vector<Text>{extended(1)}); // Alt+Escape
    EXPECT_EQ(decode("\x1b["), std::vector<Text>{extended(26)});   // Alt+[
    EXPECT_EQ(decode("\x1bO"), std::vector<Text>{extended(24)});   // Alt+O
    EXPECT_EQ(decode("\x1b[1;"), std::vector<Text>{});
    EXPECT_EQ(decode("\x1b\x1b\x1b"), (std::vector<Text>{extended(1), key(27)}));
}

TEST(KeyDecoder, AnUnfinishedUtf8CharacterIsDropped)
{
    KeyDecoder decoder(true);
    decoder.feed("\xC3", Time{0});
    decoder.expire(Time{25});
    decoder.feed("a", Time{30});
    EXPECT_EQ(takeAll(decoder), std::vector<Text>{key('a')});
    EXPECT_EQ(decode("\xC3z"), std::vector<Text>{key('z')});
}

TEST(KeyDecoder, WithoutUtf8NonAsciiBytesAreIgnored)
{
    EXPECT_EQ(decode("\xC3\xA9" "a\xE9", false), std::vector<Text>{key('a')});
}

TEST(KeyDecoder, TaughtSequencesComeFirstAndTheirPrefixesStillWork)
{
    KeyDecoder decoder(true);
    decoder.addSequence("\x1bz9", extended(59));
    decoder.addSequence("\x1b[A", extended(80));
    decoder.addSequence("\x7f", extended(83)); // not an escape sequence: ignored
    decoder.feed("\x1bz9\x1b[A\x1bza\x7f", Time{0});
    EXPECT_EQ(takeAll(decoder), (std::vector<Text>{extended(59), extended(80), extended(44), key('a'), key(127)}));
}

TEST(KeyDecoder, TakingFromAnEmptyQueueGivesTheEmptyText)
{
    KeyDecoder decoder(true);
    EXPECT_FALSE(decoder.hasKey());
    EXPECT_EQ(decoder.takeKey(), Text());
}

} // namespace
