// Bytes from a terminal, decoded into keys, typed at the path prompt, and the
// path it gives resolved as a DOS name, together with the raw bytes as a name.
//
// Input: a byte of flags (UTF-8 keys; two taught sequences), then chunks of
// terminal bytes, each a byte for the milliseconds since the last chunk, a
// byte for its length (1 to 8) and its bytes.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cycle/path_prompt.h"
#include "fuzz_input.h"
#include "services/files/dos_name.h"
#include "services/terminal/key_decoder.h"
#include "support/failure_code.h"
#include "support/scripted_platform.h"

namespace {

using std::chrono::milliseconds;

constexpr int promptRow = 14; // where the title screen leaves the cursor

struct ShutdownShown {};

bool isKey(const Text& key, bool utf8)
{
    if (key.size() == 2)
        return key[0] == '\0';
    return key.size() == 1 && key[0] != '\0' && (utf8 || static_cast<unsigned char>(key[0]) < 0x80);
}

std::vector<Text> decodedKeys(FuzzInput& input, bool utf8, bool taught)
{
    KeyDecoder decoder(utf8);
    if (taught) {
        decoder.addSequence("\x1b[11^", Text{'\0', 94});
        decoder.addSequence("\x1bOw", Text{'\0', 71});
    }
    milliseconds now{0};
    std::vector<Text> keys;
    auto collect = [&] {
        while (decoder.hasKey())
            keys.push_back(decoder.takeKey());
    };
    while (!input.empty()) {
        now += milliseconds(input.byte() % 64);
        const std::size_t length = 1 + input.byte() % 8;
        decoder.feed(input.take(length), now);
        collect();
        if (std::optional<milliseconds> deadline = decoder.deadline()) {
            require(*deadline > now && *deadline <= now + KeyDecoder::escapeTimeout,
                    "a sequence waits for its timeout");
            decoder.expire(now);
            collect();
        }
    }
    decoder.expire(now + KeyDecoder::escapeTimeout);
    collect();
    require(!decoder.deadline(), "nothing waits once the timeout has passed");
    for (const Text& key : keys)
        require(isKey(key, utf8), "every key is one non-zero byte, or code 0 and a keyboard code");
    return keys;
}

// The path typed with the keys, ended by Enter; nothing when ESC came first.
std::optional<Text> typedPath(const std::vector<Text>& keys)
{
    ScriptedPlatform platform;
    for (const Text& key : keys)
        platform.typeAfterPolls(0, key);
    platform.type("\r");
    Console console(platform);
    console.placeCursor(promptRow, 1);
    Text path;
    const std::optional<ErrorCode> failure = failureOf([&] {
        try {
            promptForPath(console, path, [] { throw ShutdownShown{}; });
        } catch (const ShutdownShown&) {
            path = "\x1b";
        }
    });
    require(!failure, "the prompt takes any keys without failing");
    if (path == "\x1b")
        return std::nullopt;
    require(console.cursorColumn() == 1, "the prompt ends at column 1 of a row");
    require(path.find_first_of("abcdefghijklmnopqrstuvwxyz") == Text::npos, "the path is upper-cased");
    return path;
}

// A name resolves or fails with 64 or 68; a resolved name names one place,
// and resolving it again gives itself.
void checkResolving(std::string_view name)
{
    std::optional<DosName> resolved;
    const std::optional<ErrorCode> failure = failureOf([&] { resolved = resolveDosName(name); });
    require(!failure || failure == ErrorCode::badFileName || failure == ErrorCode::deviceUnavailable,
            "resolving fails only with 64 or 68");
    if (failure)
        return;
    const std::string full = resolved->resolved();
    require(full.starts_with("C:\\"), "a resolved name starts at the drive's root");
    require(resolved->hostDirectory.starts_with("/") || resolved->hostDirectory.starts_with("./"),
            "the host directory is absolute or below the working directory");
    require(resolved->hostDirectory.ends_with('/'), "the host directory ends in a slash");
    if (resolved->entry.empty() || full.size() > 129)
        return;
    const std::optional<ErrorCode> again = failureOf([&] {
        require(resolveDosName(full).resolved() == full, "a resolved name resolves to itself");
    });
    require(!again, "a resolved name resolves again");
    require(matchesDosPattern(resolved->entry, resolved->entry), "an entry matches itself as a pattern");
    require(matchesDosPattern(resolved->entry, "*.*"), "every entry matches *.*");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    const std::uint8_t flags = input.byte();
    const std::vector<Text> keys = decodedKeys(input, (flags & 1) != 0, (flags & 2) != 0);
    if (const std::optional<Text> path = typedPath(keys))
        checkResolving(*path);
    checkResolving(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
