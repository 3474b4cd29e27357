#include "cli/command_line.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "cli/batch_conversion.h"
#include "cli/check_command.h"
#include "cli/command_fault.h"
#include "cli/shown_text.h"
#include "cli/stop_signals.h"
#include "cli/suggest_command.h"

namespace {

constexpr const char* versionText = "zorlx " ZORLX_VERSION;

const char* const description =
    "Convert a bulletin board's file listing into a cleaned copy beside it with the extension BBS.\n"
    "Without arguments zorlx starts its full-screen program, which needs a terminal of 80x25.";

std::string usageError(const CLI::App*, const CLI::Error& error)
{
    return usageText(error.what());
}

// A word on the command line that names no command or option, said as
// GNU tools say it.
int refuseUnknownWord(const std::string& word)
{
    const std::string what = word.starts_with('-') ? "unknown option '" + word + "'" : "unknown command '" + word + "'";
    std::cerr << usageText(what);
    return exitBadUsage;
}

// "zorlx help [COMMAND]": the help of the program or of the command named.
int showHelp(CLI::App& app, const std::vector<std::string>& words)
{
    const CLI::App* shown = &app;
    std::string name = "zorlx";
    if (!words.empty()) {
        const auto commands =
            app.get_subcommands([&](const CLI::App* command) { return command->get_name() == words.front(); });
        if (commands.empty() || words.size() > 1)
            return refuseUnknownWord(words.size() > 1 && !commands.empty() ? words[1] : words.front());
        shown = commands.front();
        name = "zorlx " + words.front();
    }
    std::cout << app.get_formatter()->make_help(shown, name, CLI::AppFormatMode::Normal) << std::flush;
    return exitConverted;
}

// The first word of the command line that the parser took for no option or
// command; the words after "help" name what to help with.
std::optional<std::string> unknownWord(CLI::App& app)
{
    if (app.got_subcommand("help"))
        return std::nullopt;
    std::vector<std::string> words = app.remaining();
    for (CLI::App* command : app.get_subcommands())
        for (std::string& word : command->remaining())
            words.push_back(std::move(word));
    return words.empty() ? std::nullopt : std::optional(words.front());
}

void addTypeOptions(CLI::App& command, std::optional<std::string>& type, TypeFiles& typeFiles)
{
    command.add_option("-t,--type", type,
                       "the listing type: its number or its name, ignoring case; auto works out each listing's "
                       "layout from its lines")
        ->type_name("N|NAME|auto")
        ->check([](const std::string& value) { return value.empty() ? std::string("an empty type") : std::string(); });
    command
        .add_option("-c,--config", typeFiles.configuration,
                    "the configuration file (default: " + std::string(configurationName) +
                        ", which may be missing when a types file is there)")
        ->type_name("FILE")
        ->each([&typeFiles](const std::string&) { typeFiles.configurationGiven = true; });
    command.add_option("--types", typeFiles.types, "the types file, whose types follow the configuration's (default: " +
                                             std::string(typesFileName) + " beside the configuration, if there)")
        ->type_name("FILE");
}

// The status, or 1 when the results could not all be written (a full disk, a
// closed pipe): a script must not take a lost result for a success.
int withOutputWritten(int status)
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return status;
    writeMessage(stderr, std::string("standard output: ") + std::strerror(errno));
    return status == exitConverted ? exitFailed : status;
}

CommandOutput standardOutput()
{
    return {stdout, stderr, ::isatty(STDERR_FILENO) == 1, localeIsUtf8()};
}

CLI::App* addConvertCommand(CLI::App& app, ConvertOptions& options)
{
    CLI::App* command = app.add_subcommand("convert", "convert listings with a type, as the program does");
    command->allow_extras();
    addTypeOptions(*command, options.type, options.typeFiles);
    command->add_flag("-q,--quiet", options.quiet, "draw no progress line");
    command->add_flag("--json", options.json, "one JSON object per listing instead of a line of text");
    command->add_flag("--force", options.force,
                      "put a result in place even when it looks broken (LF line ends, no text, no file record, "
                      "far fewer records than the FILES.BBS it replaces)");
    command->add_option("LISTING", options.listings, "the listings to convert")->required();
    return command;
}

void addCheckCommand(CLI::App& app, CheckOptions& options)
{
    CLI::App* command = app.add_subcommand(
        "check", "explain the configuration file and, with listings, what a conversion would make of them");
    command->allow_extras();
    addTypeOptions(*command, options.type, options.typeFiles);
    command->add_option("LISTING", options.listings, "listings to try the type on, writing nothing");
    command->add_flag("--suggest", options.suggest,
                      "work out each listing's layout and print it as a type to save in the types file");
}

// Only a conversion has files to close on a signal: the checker writes
// nothing and may die of one the usual way.
int runChosenCommand(bool converting, const ConvertOptions& convert, const CheckOptions& check)
{
    ignoreWriteSignals();
    try {
        if (!converting)
            return check.suggest ? runSuggest(check.listings, standardOutput()) : runCheck(check, standardOutput());
        catchStopSignals();
        catchFaultSignals();
        return runConvert(convert, standardOutput());
    } catch (const std::exception& fault) {
        writeMessage(stderr, std::string("unexpected failure: ") + fault.what());
        return exitFailed;
    }
}

} // namespace

int runCommandLine(int argc, char** argv)
{
    CLI::App app(description, "zorlx");
    app.set_version_flag("--version", versionText);
    app.failure_message(usageError);
    // Words that name nothing are refused here rather than by the parser, so
    // that the message names them.
    app.require_subcommand(0, 1);
    app.allow_extras();
    app.footer("Exit status: 0 when every listing converted (check: would convert), 1 when one failed,\n"
               "2 for bad usage; a signal that stops the run ends zorlx by that signal (a shell shows 128 + it).");
    ConvertOptions convert;
    const CLI::App* convertCommand = addConvertCommand(app, convert);
    CheckOptions check;
    addCheckCommand(app, check);
    app.add_subcommand("help", "show this help")->allow_extras();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A word that names nothing is what is wrong first, even where a
        // listing is missing as well.
        if (const std::optional<std::string> word = unknownWord(app))
            return refuseUnknownWord(*word);
        const int status = app.exit(error, std::cout, std::cerr);
        return status == 0 ? exitConverted : exitBadUsage;
    }
    if (const std::optional<std::string> word = unknownWord(app))
        return refuseUnknownWord(*word);
    if (app.get_subcommands().empty()) {
        std::cerr << usageText("a command is required: convert or check");
        return exitBadUsage;
    }
    if (app.got_subcommand("help"))
        return withOutputWritten(showHelp(app, app.get_subcommand("help")->remaining()));
    return withOutputWritten(runChosenCommand(convertCommand->parsed(), convert, check));
}
