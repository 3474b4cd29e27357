#include "conversion/types_file.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <optional>
#include <utility>

#include <toml++/toml.h>

#include "services/files/dos_name.h"
#include "services/flow/error_code.h"
#include "services/text/cp437.h"
#include "services/text/utf8.h"

namespace {

constexpr std::int64_t highestColumn = 32767;

const std::string manualHint = "see TYPES FILE in zorlx(1)";

struct Named {
    std::string_view name;
    int value;
};

constexpr std::array fieldKinds = {
    Named{"size", static_cast<int>(FieldKind::size)},   Named{"date", static_cast<int>(FieldKind::date)},
    Named{"time", static_cast<int>(FieldKind::time)},   Named{"count", static_cast<int>(FieldKind::count)},
    Named{"word", static_cast<int>(FieldKind::word)},
};

constexpr std::array headerForms = {
    Named{"start", static_cast<int>(HeaderForm::start)},
    Named{"anywhere", static_cast<int>(HeaderForm::anywhere)},
    Named{"between-rules", static_cast<int>(HeaderForm::betweenRules)},
    Named{"box", static_cast<int>(HeaderForm::box)},
    Named{"bracketed", static_cast<int>(HeaderForm::bracketed)},
    Named{"followed-by", static_cast<int>(HeaderForm::followedBy)},
};

constexpr std::array extensionRules = {Named{"optional", 0}, Named{"required", 1}};

template <std::size_t count>
std::string namesOf(const std::array<Named, count>& names)
{
    std::string list;
    for (const Named& named : names)
        list += (list.empty() ? "\"" : ", \"") + std::string(named.name) + "\"";
    return list;
}

template <std::size_t count>
std::string_view nameOf(const std::array<Named, count>& names, int value)
{
    return std::ranges::find(names, value, &Named::value)->name;
}

// The character of the UTF-8 at `at`, which toml++ has checked; `at` moves
// past it.
char32_t characterAt(std::string_view text, std::size_t& at)
{
    const Utf8Character character = decodeUtf8(text.substr(at));
    at += character.length == 0 ? 1 : character.length;
    return character.code;
}

// The TOML reader of Debian 12 (toml++ 3.3) takes some characters for
// unreachable when it asks whether they are blanks, as it does of characters
// in many places (U+00A1 to U+0499, which hold the accented letters of code
// page 437, U+2C5E to U+3057 and U+FB26 to U+FEFE): undefined behaviour. So
// it is handed the text with each of the first in a stand-in from the private
// use area, which it takes for no blank, and the texts read are given back
// their characters. The others, for which no listing byte stands, refuse the
// file, as does a character of the stand-ins' own range.

constexpr char32_t firstTroubled = 0xA1;
constexpr char32_t lastTroubled = 0x499;
constexpr char32_t firstStandIn = 0xE000 + firstTroubled;
constexpr char32_t lastStandIn = 0xE000 + lastTroubled;

bool untakeable(char32_t character)
{
    return (character >= 0x2C5E && character <= 0x3057) || (character >= 0xFB26 && character <= 0xFEFE) ||
           (character >= firstStandIn && character <= lastStandIn);
}

char32_t fromStandIn(char32_t character)
{
    return character >= firstStandIn && character <= lastStandIn ? character - 0xE000 : character;
}

struct StandIns {
    std::string text;
    std::optional<TypesFileFault> fault;
};

StandIns withStandIns(std::string_view text)
{
    StandIns result;
    std::int32_t line = 1;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        if (text[at] == '\n')
            ++line;
        const char32_t character = characterAt(text, at);
        if (untakeable(character)) {
            result.fault = TypesFileFault{line, "this line holds a character that no listing byte stands for, which "
                                                "the TOML reader cannot take: write the line without it"};
            return result;
        }
        if (character >= firstTroubled && character <= lastTroubled && at - start > 1)
            result.text += encodeUtf8(character + 0xE000);
        else
            result.text += text.substr(start, at - start);
    }
    return result;
}

std::int32_t lineOf(const toml::node& node)
{
    return static_cast<std::int32_t>(node.source().begin.line);
}

// The keys a table may hold.
using Keys = std::initializer_list<std::string_view>;

class TypesReader {
public:
    TypesFile read(const toml::table& file)
    {
        knownKeys(file, {"type"}, "the file");
        if (const toml::node* types = file.get("type")) {
            if (const toml::array* list = types->as_array(); list != nullptr && list->is_array_of_tables())
                for (const toml::node& type : *list)
                    readType(*type.as_table());
            else
                fault(*types, "type is not a list of tables: write [[type]] on the line that begins each type");
        }
        return std::move(result_);
    }

private:
    TypesFile result_;
    bool typeFaulty_ = false;

    void fault(const toml::node& node, std::string message)
    {
        result_.faults.push_back({lineOf(node), std::move(message)});
        typeFaulty_ = true;
    }

    void knownKeys(const toml::table& table, Keys keys, std::string_view holder)
    {
        std::string list;
        for (std::string_view key : keys)
            list += (list.empty() ? "" : ", ") + std::string(key);
        for (auto&& [key, value] : table)
            if (std::ranges::find(keys, key.str()) == keys.end())
                fault(value, "unknown key " + std::string(key.str()) + " in " + std::string(holder) + ": write one of " +
                                 list + " (" + manualHint + ")");
    }

    std::optional<std::int64_t> integer(const toml::node& node, std::string_view key, std::string_view meaning)
    {
        const std::optional<std::int64_t> value = node.value_exact<std::int64_t>();
        if (value && *value >= 0 && *value <= highestColumn)
            return value;
        fault(node, std::string(key) + " must be a whole number from 0 to 32767: write " + std::string(key) + " = " +
                        std::string(meaning));
        return std::nullopt;
    }

    std::optional<bool> boolean(const toml::node& node, std::string_view key)
    {
        if (const std::optional<bool> value = node.value_exact<bool>())
            return value;
        fault(node, std::string(key) + " must be true or false: write " + std::string(key) + " = true");
        return std::nullopt;
    }

    // A string, from UTF-8 to code page 437 bytes.
    std::optional<Text> text(const toml::node& node, std::string_view key)
    {
        const std::optional<std::string_view> value = node.value_exact<std::string_view>();
        if (!value) {
            fault(node, std::string(key) + " must be a text in quotes: write " + std::string(key) + " = \"...\"");
            return std::nullopt;
        }
        Text bytes;
        for (std::size_t at = 0; at < value->size();) {
            const char32_t character = fromStandIn(characterAt(*value, at));
            // A TAB stands between fields as a blank does.
            const std::optional<std::uint8_t> byte = character == '\t' ? '\t' : cp437ByteOf(character);
            if (!byte) {
                fault(node, std::string(key) + " holds a character that no listing byte stands for (" +
                                (character < 0x20 || character == 0x7F ? std::string("a control character")
                                                                       : encodeUtf8(character)) +
                                "): write only printable characters of code page 437");
                return std::nullopt;
            }
            bytes.push_back(static_cast<char>(*byte));
        }
        return bytes;
    }

    template <std::size_t count>
    std::optional<int> choice(const toml::node& node, std::string_view key, const std::array<Named, count>& names)
    {
        const std::optional<std::string_view> value = node.value_exact<std::string_view>();
        if (value)
            if (const auto found = std::ranges::find(names, *value, &Named::name); found != names.end())
                return found->value;
        fault(node, std::string(key) + " must be one of " + namesOf(names) + ": write " + std::string(key) +
                        " = \"" + std::string(names.front().name) + "\"");
        return std::nullopt;
    }

    template <typename Read>
    void eachInList(const toml::node& node, std::string_view key, std::string_view example, Read read)
    {
        const toml::array* list = node.as_array();
        if (list == nullptr) {
            fault(node, std::string(key) + " must be a list in brackets: write " + std::string(key) + " = " +
                            std::string(example));
            return;
        }
        for (const toml::node& element : *list)
            read(element);
    }

    void readType(const toml::table& table)
    {
        typeFaulty_ = false;
        knownKeys(table,
                  {"name", "name_column", "extension", "long_names", "fields", "description_column", "ignore",
                   "continuation", "header"},
                  "a [[type]]");
        ListingType type;
        RichLayout layout;
        if (const toml::node* name = table.get("name")) {
            if (std::optional<Text> value = text(*name, "name"); value && !value->empty())
                type.name = std::move(*value);
            else if (value)
                fault(*name, "name is empty: write the name the menu shows, name = \"Master list\"");
        } else {
            fault(table, "this type has no name: write name = \"...\", the name the menu shows");
        }
        readLayout(table, layout);
        if (!typeFaulty_) {
            type.layout = std::make_shared<const RichLayout>(std::move(layout));
            result_.types.push_back(std::move(type));
        }
    }

    void readLayout(const toml::table& table, RichLayout& layout)
    {
        if (const toml::node* node = table.get("name_column"))
            if (auto value = integer(*node, "name_column", "1 for a name at the line's start, 0 for its first word"))
                layout.name.column = static_cast<int>(*value);
        if (const toml::node* node = table.get("extension"))
            if (auto value = choice(*node, "extension", extensionRules))
                layout.name.extensionRequired = *value == 1;
        if (const toml::node* node = table.get("long_names"))
            if (auto value = boolean(*node, "long_names"))
                layout.name.longNames = *value;
        if (const toml::node* node = table.get("fields"))
            eachInList(*node, "fields", "[\"size\", \"date\"]",
                       [&](const toml::node& element) { readField(element, layout.fields); });
        if (const toml::node* node = table.get("description_column"))
            if (auto value = integer(*node, "description_column", "32, or 0 for the text after the last field"))
                layout.description.column = static_cast<int>(*value);
        if (const toml::node* node = table.get("ignore"))
            eachInList(*node, "ignore", "[\"Total of\"]", [&](const toml::node& element) {
                if (std::optional<Text> value = text(element, "each line of ignore"))
                    layout.ignored.push_back(std::move(*value));
            });
        if (const toml::node* node = table.get("continuation"))
            readContinuation(*node, layout.continuation);
        if (const toml::node* node = table.get("header"))
            readHeaders(*node, layout.headers);
    }

    void readField(const toml::node& node, std::vector<RecordField>& fields)
    {
        RecordField field;
        if (node.is_string()) {
            if (auto kind = choice(node, "a field", fieldKinds))
                field.kind = static_cast<FieldKind>(*kind);
            fields.push_back(std::move(field));
            return;
        }
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            fault(node, "a field must be a kind in quotes or a table: write \"size\" or { text = \"*\" }");
            return;
        }
        knownKeys(*table, {"kind", "text", "optional"}, "a field");
        const toml::node* kind = table->get("kind");
        const toml::node* exact = table->get("text");
        if ((kind == nullptr) == (exact == nullptr))
            fault(node, "a field has either a kind or a text: write { kind = \"size\" } or { text = \"*\" }");
        else if (kind != nullptr) {
            if (auto value = choice(*kind, "kind", fieldKinds))
                field.kind = static_cast<FieldKind>(*value);
        } else if (auto value = text(*exact, "text"); value && !value->empty()) {
            field.kind = FieldKind::text;
            field.text = std::move(*value);
        } else if (value) {
            fault(*exact, "a field's text is empty: write the text that stands there, text = \"*\"");
        }
        if (const toml::node* optional = table->get("optional"))
            if (auto value = boolean(*optional, "optional"))
                field.optional = *value;
        fields.push_back(std::move(field));
    }

    void readContinuation(const toml::node& node, ContinuationRule& rule)
    {
        const toml::table* table = node.as_table();
        if (table == nullptr) {
            fault(node, "continuation must be a table: write [type.continuation] on a line of its own");
            return;
        }
        knownKeys(*table, {"indent", "prefix", "column", "after", "written"}, "[type.continuation]");
        if (const toml::node* value = table->get("indent"))
            if (auto number = integer(*value, "indent", "31, the blanks a continuation line begins with"))
                rule.indent = static_cast<int>(*number);
        if (const toml::node* value = table->get("column"))
            if (auto number = integer(*value, "column", "32, where the prefix stands, or 0 for after any blanks"))
                rule.column = static_cast<int>(*number);
        for (auto [key, field] : {std::pair{"prefix", &ContinuationRule::prefix},
                                  std::pair{"after", &ContinuationRule::after},
                                  std::pair{"written", &ContinuationRule::written}})
            if (const toml::node* value = table->get(key))
                if (std::optional<Text> read = text(*value, key))
                    rule.*field = std::move(*read);
        if (!rule.any())
            fault(node, "a continuation needs an indent or a prefix: write indent = 31 or prefix = \"|\"");
    }

    void readHeaders(const toml::node& node, std::vector<HeaderRule>& headers)
    {
        const toml::array* list = node.as_array();
        if (list == nullptr || !list->is_array_of_tables()) {
            fault(node, "header must be a list of tables: write [[type.header]] on the line that begins each header");
            return;
        }
        for (const toml::node& element : *list)
            readHeader(*element.as_table(), headers);
    }

    void readHeader(const toml::table& table, std::vector<HeaderRule>& headers)
    {
        knownKeys(table, {"form", "text", "rules"}, "a [[type.header]]");
        HeaderRule rule;
        const toml::node* form = table.get("form");
        if (form == nullptr) {
            fault(table, "this header has no form: write form = one of " + namesOf(headerForms));
            return;
        }
        const std::optional<int> chosen = choice(*form, "form", headerForms);
        if (!chosen)
            return;
        rule.form = static_cast<HeaderForm>(*chosen);
        if (const toml::node* value = table.get("text"))
            if (std::optional<Text> read = text(*value, "text"))
                rule.text = std::move(*read);
        if (const toml::node* value = table.get("rules"))
            if (std::optional<Text> read = text(*value, "rules"))
                rule.rules = std::move(*read);
        const bool needsText =
            rule.form == HeaderForm::start || rule.form == HeaderForm::anywhere || rule.form == HeaderForm::followedBy;
        if (needsText && rule.text.empty())
            fault(table, "a header of the form \"" + std::string(nameOf(headerForms, *chosen)) +
                             "\" needs the text to look for: write text = \"File Area\"");
        if (rule.rules.empty())
            fault(table, "rules is empty: write the characters a rule line is made of, rules = \"-=\"");
        headers.push_back(std::move(rule));
    }
};

// A text in TOML's quotes, its code page 437 bytes in UTF-8.
std::string quoted(std::string_view bytes)
{
    std::string out = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else if (c == '\t')
            out += "\\t";
        else
            out += encodeUtf8(cp437Glyph(byte));
    }
    return out + "\"";
}

std::string fieldDeclaration(const RecordField& field)
{
    std::string kind = field.kind == FieldKind::text ? "text = " + quoted(field.text)
                                                     : "kind = \"" + std::string(fieldKindName(field.kind)) + "\"";
    if (!field.optional)
        return field.kind == FieldKind::text ? "{ " + kind + " }" : kind.substr(7);
    return "{ " + kind + ", optional = true }";
}

template <typename Each>
std::string listOf(std::size_t count, Each each)
{
    std::string list = "[";
    for (std::size_t index = 0; index < count; ++index)
        list += (index == 0 ? "" : ", ") + each(index);
    return list + "]";
}

} // namespace

TypesFile parseTypesFile(std::string_view text)
{
    const StandIns standIns = withStandIns(text);
    if (standIns.fault)
        return {{}, {*standIns.fault}};
    try {
        return TypesReader().read(toml::parse(standIns.text));
    } catch (const toml::parse_error& error) {
        return {{},
                {{static_cast<std::int32_t>(error.source().begin.line),
                  "this is not TOML: " + std::string(error.description()) + " (" + manualHint + ")"}}};
    }
}

TypesFile readTypesFile(TextFile& files, std::string_view name)
{
    // Lines end at CR as in every file the program reads, and an LF is kept
    // in the line: joined by LF, the lines are the file's text again.
    const FileHandle file = files.openForReading(name);
    TextFile::Reader input = files.reader(file);
    std::string text;
    while (!input.atEnd()) {
        text += input.readLine();
        text += '\n';
    }
    files.closeFile(file);
    return parseTypesFile(text);
}

void appendTypes(TypeTable& table, const std::vector<ListingType>& types, const EntryNamed& entryNamed)
{
    for (const ListingType& type : types) {
        const std::int32_t number = ++table.typeCount;
        if (table.entries.size() < static_cast<std::size_t>(number))
            table.entries.emplace_back();
        table.entry(number) = type;
        entryNamed(number, type.name);
    }
}

void loadTypesFile(TextFile& files, std::string_view name, TypeTable& table, const EntryNamed& entryNamed)
{
    // Without a types file, only the configuration's types are offered.
    if (!filePresent(name))
        return;
    const TypesFile file = readTypesFile(files, name);
    if (!file.faults.empty())
        raiseFailure(ErrorCode::typeMismatch);
    appendTypes(table, file.types, entryNamed);
}

std::string typesFileBeside(std::string_view configuration)
{
    const std::size_t slash = configuration.find_last_of("/\\");
    const std::string_view directory = slash == std::string_view::npos ? "" : configuration.substr(0, slash + 1);
    return std::string(directory) + std::string(typesFileName);
}

std::string_view fieldKindName(FieldKind kind)
{
    return nameOf(fieldKinds, static_cast<int>(kind));
}

bool typesFileCanHold(std::string_view bytes)
{
    return std::ranges::all_of(bytes, [](char c) {
        const auto byte = static_cast<std::uint8_t>(c);
        return c == '\t' || cp437ByteOf(cp437Glyph(byte)) == byte;
    });
}

std::string typeDeclaration(std::string_view name, const RichLayout& layout)
{
    std::string out = "[[type]]\nname = " + quoted(name) + "\n";
    out += "name_column = " + std::to_string(layout.name.column) + "\n";
    out += std::string("extension = \"") + (layout.name.extensionRequired ? "required" : "optional") + "\"\n";
    out += std::string("long_names = ") + (layout.name.longNames ? "true" : "false") + "\n";
    out += "fields = " +
           listOf(layout.fields.size(), [&](std::size_t index) { return fieldDeclaration(layout.fields[index]); }) +
           "\n";
    out += "description_column = " + std::to_string(layout.description.column) + "\n";
    out += "ignore = " +
           listOf(layout.ignored.size(), [&](std::size_t index) { return quoted(layout.ignored[index]); }) + "\n";
    const ContinuationRule& continuation = layout.continuation;
    if (continuation.any())
        out += "\n[type.continuation]\nindent = " + std::to_string(continuation.indent) +
               "\nprefix = " + quoted(continuation.prefix) + "\ncolumn = " + std::to_string(continuation.column) +
               "\nafter = " + quoted(continuation.after) + "\nwritten = " + quoted(continuation.written) + "\n";
    for (const HeaderRule& header : layout.headers)
        out += "\n[[type.header]]\nform = \"" + std::string(nameOf(headerForms, static_cast<int>(header.form))) +
               "\"\ntext = " + quoted(header.text) + "\nrules = " + quoted(header.rules) + "\n";
    return out;
}
