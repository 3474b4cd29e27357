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
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

int foregroundAt(const Screen& screen, int row, int column)
{
    return foregroundOf(screen.at(row, column).attribute);
}
