#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

// The bytes of a text file holding these lines, each ended by CR LF.
inline std::string crlfLines(std::initializer_list<std::string_view> lines)
{
    std::string bytes;
    for (std::string_view line : lines)
        bytes.append(line).append("\r\n");
    return bytes;
}

// The marks of the intermediate file, spelt out byte for byte.
inline const std::string ruleBytes(80, '\xCD');
inline const std::string flagByte = "\xFB";
