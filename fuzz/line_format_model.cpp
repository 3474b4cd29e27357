#include "line_format_model.h"

namespace {

constexpr char carriageReturn = 13;
constexpr char lineFeed = 10;
constexpr char endOfFileMark = 26;

void appendOrdinary(std::string& line, char byte)
{
    if (byte != 0)
        line += byte;
}

} // namespace

std::vector<std::string> linesOf(std::string_view bytes)
{
    bytes = bytes.substr(0, bytes.find(endOfFileMark));
    std::vector<std::string> lines;
    std::size_t next = 0;
    while (next < bytes.size()) {
        std::string line;
        while (next < bytes.size()) {
            const char byte = bytes[next++];
            if (byte == carriageReturn) {
                if (next < bytes.size() && bytes[next] == lineFeed)
                    ++next;
                break;
            }
            if (byte != lineFeed) {
                appendOrdinary(line, byte);
                continue;
            }
            line += byte;
            while (next < bytes.size() && bytes[next] == lineFeed)
                line += bytes[next++];
            if (next < bytes.size())
                appendOrdinary(line, bytes[next++]);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string writtenForm(const std::vector<std::string>& lines)
{
    std::string bytes;
    for (const std::string& line : lines)
        bytes += line + "\r\n";
    return bytes;
}
