// make_listing --layout standard|plain|records --bytes N [--seed S] OUT
// Write a generated board listing of exactly N bytes to OUT (see
// listing_generator.h); the same arguments give the same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "listing_generator.h"

namespace {

struct Arguments {
    ListingLayout layout = ListingLayout::standard;
    std::uint64_t bytes = 0;
    std::uint64_t seed = 1;
    const char* out = nullptr;
};

[[noreturn]] void usage()
{
    std::fputs("usage: make_listing --layout standard|plain|records --bytes N [--seed S] OUT\n", stderr);
    std::exit(2);
}

ListingLayout layoutNamed(std::string_view name)
{
    constexpr std::pair<std::string_view, ListingLayout> layouts[] = {
        {"standard", ListingLayout::standard}, {"plain", ListingLayout::plain}, {"records", ListingLayout::records}};
    for (const auto& [layoutName, layout] : layouts)
        if (name == layoutName)
            return layout;
    usage();
}

std::uint64_t number(const char* text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0')
        usage();
    return value;
}

Arguments parse(int argc, char** argv)
{
    Arguments arguments;
    for (int index = 1; index < argc; ++index) {
        const std::string_view option = argv[index];
        const bool hasValue = index + 1 < argc;
        if (option == "--layout" && hasValue) {
            arguments.layout = layoutNamed(argv[++index]);
        } else if (option == "--bytes" && hasValue) {
            arguments.bytes = number(argv[++index]);
        } else if (option == "--seed" && hasValue) {
            arguments.seed = number(argv[++index]);
        } else if (arguments.out == nullptr && !option.starts_with("--")) {
            arguments.out = argv[index];
        } else {
            usage();
        }
    }
    if (arguments.out == nullptr || arguments.bytes < 2)
        usage();
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = parse(argc, argv);
    std::FILE* out = std::fopen(arguments.out, "wb");
    if (out == nullptr) {
        std::perror(arguments.out);
        return 1;
    }
    const bool written = writeListing(out, arguments.layout, arguments.bytes, arguments.seed);
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "make_listing: writing %s failed\n", arguments.out);
        return 1;
    }
    return 0;
}
