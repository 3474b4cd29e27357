#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A count with its noun: "1 type", "2 types".
std::string counted(std::int64_t count, const std::string& singular, const std::string& plural);

// Bytes made safe to write to a terminal, as ls and less show names: every
// byte that a terminal would take as a control (C0, DEL, and C1 as a raw byte
// 0x80-0x9F or, in UTF-8, as U+0080-U+009F) is written as \xNN, each byte of
// it. In a UTF-8 locale a byte that is no part of a well-formed character is
// written so too; other bytes are kept.
std::string terminalSafe(std::string_view bytes, bool utf8Locale);

// Text in code page 437 (a listing's line, a type's name or marker) as a
// terminal shows it: in a UTF-8 locale each byte as the character it stands
// for, the control bytes below 32 and DEL as \xNN; elsewhere as terminalSafe.
std::string cp437Shown(std::string_view text, bool utf8Locale);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) encodes text in UTF-8;
// found out once.
bool localeIsUtf8();
