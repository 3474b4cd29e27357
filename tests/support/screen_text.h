#pragma once

#include <string>

#include "services/console/screen.h"

// The 80 characters of a screen row, as bytes.
std::string rowText(const Screen& screen, int row);

// The characters of a row from column `first`, `count` of them.
std::string cellsText(const Screen& screen, int row, int first, int count);

// The row with trailing blanks removed, for comparing with short texts.
std::string trimmedRow(const Screen& screen, int row);

// The foreground colour of one cell.
int foregroundAt(const Screen& screen, int row, int column);
