#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/rich_layout.h"
#include "conversion/listing_type.h"
#include "conversion/type_table_loader.h"
#include "services/files/text_file.h"

// The types file: richer listing types in TOML, one [[type]] table each, in
// the order the menu numbers them after the configuration's types:
//
//   [[type]]
//   name = "Master list"              # shown in the menu; required
//   name_column = 1                   # the name word starts at this column; 0 or left out: the line's first word
//   extension = "optional"            # or "required": NAME.EXT only, never NAME
//   long_names = false                # true: parts longer than 8.3 and more than one dot
//   fields = ["size", "date", { text = "*", optional = true }]
//                                     # left out of the converted listing, in order, separated by blanks:
//                                     # "size", "date", "time", "count" ([12]), "word", or { text = "..." };
//                                     # { kind = "...", optional = true } for a field a record may lack
//   description_column = 32           # the description starts here; 0 or left out: after the last field
//   ignore = ["Total of", "Filename"] # lines starting so (after blanks and box bars) are never kept
//
//   [type.continuation]               # lines right after a record that carry on its description:
//   indent = 31                       #   indented by at least so many blanks, or
//   prefix = "|"                      #   starting with this text,
//   column = 32                       #   at this column (0 or left out: after any blanks);
//   after = "|"                       #   their text follows this text in them (left out: the indent or prefix)
//   written = "  | "                  #   what the converted line starts with (left out: 13 blanks)
//
//   [[type.header]]                   # one table per way an area header is recognised:
//   form = "start"                    #   "start", "anywhere", "followed-by" (with text = "..."),
//   text = "Library "                 #   "between-rules", "bracketed" (with rules = "-=", left out: - = ─ ═),
//                                     #   "box" (a line inside a one-line box)
//
// Texts are UTF-8 in the file and code page 437 in the listing.

// What is wrong at a line of the types file (0: the file as a whole), and
// what to write instead.
struct TypesFileFault {
    std::int32_t line = 0;
    std::string message;
};

// The types a types file declares, each with its layout, and its faults. A
// file with faults is not used; the types read whole are kept for the
// checker to show.
struct TypesFile {
    std::vector<ListingType> types;
    std::vector<TypesFileFault> faults;
};

// Read the types file's text.
TypesFile parseTypesFile(std::string_view text);

// Read the types file of that name through the file service; a failure to
// read it is raised.
TypesFile readTypesFile(TextFile& files, std::string_view name);

// Add the types to the table after those it holds, numbered on, telling each
// number and name as it is added.
void appendTypes(TypeTable& table, const std::vector<ListingType>& types, const EntryNamed& entryNamed);

// The types of the types file of that name, when there is one, added to the
// table as the type menu adds them; a file with a fault fails with
// typeMismatch (zorlx check tells the fault).
void loadTypesFile(TextFile& files, std::string_view name, TypeTable& table, const EntryNamed& entryNamed);

// The types file's name beside the configuration file of that name.
std::string typesFileBeside(std::string_view configuration);

// The name the types file gives a field kind other than text.
std::string_view fieldKindName(FieldKind kind);

// Whether the types file can hold the text: every byte one that a string of
// it can spell (no control character, no byte 0).
bool typesFileCanHold(std::string_view bytes);

// A type as its [[type]] table in the types file, which reads back as the
// same type.
std::string typeDeclaration(std::string_view name, const RichLayout& layout);
