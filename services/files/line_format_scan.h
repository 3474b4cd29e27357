#pragma once

#include <span>

// The first byte in [from, to) that the line format gives a rule of its own:
// CR, LF, 0 or the end mark 26; to when there is none. Takes the widest of
// the scans below.
const char* nextLineFormatByte(const char* from, const char* to);

// The scans this machine can run, each with the same answer as
// nextLineFormatByte, widest last; listed so that the tests hold every one of
// them to the rule, not only the one this machine takes.
using LineFormatScan = const char* (*)(const char* from, const char* to);
std::span<const LineFormatScan> lineFormatScans();
