#pragma once

#include <string>
#include <string_view>
#include <vector>

// The line format of every text file, written straight from its rules a byte
// at a time, for the fuzz targets to hold the program's readers and writers
// against.

// The lines the bytes hold in the read form: a CR ends a line and takes a
// directly following LF with it; any other LF is part of the line, and so is
// the byte behind a run of LFs, even a CR; bytes 0 are dropped; byte 26 or
// the end of the bytes ends the file.
std::vector<std::string> linesOf(std::string_view bytes);

// The written form of the lines: each line's bytes followed by CR LF.
std::string writtenForm(const std::vector<std::string>& lines);
