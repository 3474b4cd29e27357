#include "support/screen_text.h"

std::string cellsText(const Screen& screen, int row, int first, int count)
{
    std::string text;
    for (int column = first; column < first + count && column <= screenColumns; ++column)
        text += static_cast<char>(screen.at(row, column).character);
    return text;
}

std::string rowText(const Screen& screen, int row)
{
    return cellsText(screen, row, 1, screenColumns);
}

std::string trimmedRow(const Screen& screen, int row)
{
    std::string text = rowText(screen, row);
    const std::size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? std::string() : text.substr(0, last + 1);
}

int foregroundAt(const Screen& screen, int row, int column)
{
    return foregroundOf(screen.at(row, column).attribute);
}
