#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "conversion/listing_type.h"
#include "services/files/text_file.h"

// Where the types come from: the configuration file, ZORLX.CFG unless one is
// given, and the types file, the one given or the one beside the
// configuration when it is there.
struct TypeFiles {
    std::string configuration{configurationName};
    bool configurationGiven = false;
    std::optional<std::string> types;
};

// Load the configuration file into the table. A failure is a CommandFault
// naming the file, and the line for a fault inside it.
void loadConfiguration(TextFile& files, std::string_view name, TypeTable& table);

// The files the types are read from, looked up once.
struct TypeSources {
    std::string configuration;
    // The types file alone holds the types: no configuration was given, a
    // types file is there, and the default configuration is not.
    bool typesFileAlone = false;
    std::string types; // empty when none is given and none is beside the configuration
};

// Look the files up; a name that cannot be resolved is raised.
TypeSources typeSourcesOf(const TypeFiles& typeFiles);

// What the types were read from, to name in a message.
std::string typesSource(const TypeSources& sources);

// The configuration's types, then the types file's, numbered on; the types
// file's alone when the sources say so. A fault of the types file is a
// CommandFault with a line for each, FILE:LINE: what is wrong and what to
// write instead.
void loadTypes(TextFile& files, const TypeSources& sources, TypeTable& table);

// The number of the type --type names: a number up to the count, or a name
// compared ignoring case. Without --type, the only type of the table. Anything
// else is a CommandFault of bad usage naming `source`.
int chosenType(const TypeTable& table, const std::optional<std::string>& type, std::string_view source);
