#include "conversion/rich_extraction.h"

#include <algorithm>

void writeRecordLine(TextFile::Writer& output, std::string_view name, std::string_view description)
{
    checkJoinedLength({name, nameSeparator, description});
    const std::size_t length = name.size() + nameSeparator.size() + description.size();
    char* const room = output.lineRoom(length);
    if (room == nullptr) {
        output.writeLine({name, nameSeparator, description});
        return;
    }
    char* const separator = std::copy(name.begin(), name.end(), room);
    char* const descriptionRoom = std::copy(nameSeparator.begin(), nameSeparator.end(), separator);
    std::copy(description.begin(), description.end(), descriptionRoom);
    output.writeLineInRoom(length);
}
