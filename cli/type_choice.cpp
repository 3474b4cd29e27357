#include "cli/type_choice.h"

#include <algorithm>
#include <charconv>

#include "cli/command_fault.h"
#include "cli/failure_text.h"
#include "cli/shown_text.h"
#include "conversion/type_table_loader.h"
#include "conversion/types_file.h"
#include "services/files/dos_name.h"
#include "services/text/text_rules.h"

namespace {

// The number the text spells, when it spells nothing else.
std::optional<int> wholeNumber(std::string_view text)
{
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return number;
}

int typeNamed(const TypeTable& table, std::string_view name)
{
    const Text wanted = upperCase(name);
    for (int number = 1; number <= table.typeCount; ++number)
        if (upperCase(table.entry(number).name) == wanted)
            return number;
    return 0;
}

CommandFault badType(std::string_view type, std::string_view source, const TypeTable& table)
{
    return {exitBadUsage, "--type " + std::string(type) + ": no such type in " + std::string(source) + " (" +
                              counted(table.typeCount, "type", "types") + ", numbered from 1; `zorlx check` lists them)"};
}

} // namespace

void loadConfiguration(TextFile& files, std::string_view name, TypeTable& table)
{
    ConfigurationPlace place;
    try {
        loadTypeTable(
            files, files.openForReading(name), table, [](std::int32_t, std::string_view) {}, place);
    } catch (const Failure& failure) {
        files.closeAllFiles();
        const std::string where =
            place.line == 0 ? std::string(name) : std::string(name) + ":" + std::to_string(place.line);
        throw CommandFault{exitFailed, configurationFailureText(failure, name, where)};
    }
}

TypeSources typeSourcesOf(const TypeFiles& typeFiles)
{
    TypeSources sources{typeFiles.configuration, false, typeFiles.types.value_or("")};
    if (!typeFiles.types) {
        std::string beside = typesFileBeside(typeFiles.configuration);
        if (filePresent(beside))
            sources.types = std::move(beside);
    }
    sources.typesFileAlone =
        !typeFiles.configurationGiven && !sources.types.empty() && !filePresent(typeFiles.configuration);
    return sources;
}

std::string typesSource(const TypeSources& sources)
{
    if (sources.typesFileAlone)
        return sources.types;
    return sources.types.empty() ? sources.configuration : sources.configuration + " and " + sources.types;
}

void loadTypes(TextFile& files, const TypeSources& sources, TypeTable& table)
{
    if (!sources.typesFileAlone)
        loadConfiguration(files, sources.configuration, table);
    const std::string& name = sources.types;
    if (name.empty())
        return;
    TypesFile file;
    try {
        file = readTypesFile(files, name);
    } catch (const Failure& failure) {
        files.closeAllFiles();
        throw CommandFault{exitFailed, failureText(failure, name)};
    }
    if (!file.faults.empty()) {
        std::string message;
        for (const TypesFileFault& fault : file.faults)
            message += (message.empty() ? "" : "\n") + name + ":" + std::to_string(fault.line) + ": " + fault.message;
        throw CommandFault{exitFailed, message};
    }
    appendTypes(table, file.types, [](std::int32_t, std::string_view) {});
}

int chosenType(const TypeTable& table, const std::optional<std::string>& type, std::string_view source)
{
    if (!type) {
        if (table.typeCount == 1)
            return 1;
        throw CommandFault{exitBadUsage, std::string(source) + " holds " + std::to_string(table.typeCount) +
                                             " types: choose one with --type (`zorlx check` lists them)"};
    }
    const std::optional<int> number = wholeNumber(*type);
    const int chosen = number ? *number : typeNamed(table, *type);
    if (chosen < 1 || chosen > table.typeCount)
        throw badType(*type, source, table);
    return chosen;
}
