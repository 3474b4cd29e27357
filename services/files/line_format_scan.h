#pragma once

// The first byte in [from, to) that the line format gives a rule of its own:
// CR, LF, 0 or the end mark 26; to when there is none.
const char* nextLineFormatByte(const char* from, const char* to);
