// copy_floor LISTING INTERMEDIATE_BYTES CONVERTED_BYTES TMP BBS
// The data motion of a conversion in one process and nothing else, the tight
// floor of the whole-conversion comparison: read LISTING twice in 64 KiB
// reads (area count, extraction), writing INTERMEDIATE_BYTES of it to TMP
// during the second read, read TMP back while writing CONVERTED_BYTES to a
// new file renamed over BBS at the end, then delete TMP.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::size_t bufferSize = 64 * 1024;
constexpr std::align_val_t pageAlignment{4096};

[[noreturn]] void fail(const char* what, const std::string& name)
{
    std::fprintf(stderr, "copy_floor: %s %s: %s\n", what, name.c_str(), std::strerror(errno));
    std::exit(1);
}

int openFile(const std::string& name, int flags)
{
    const int descriptor = ::open(name.c_str(), flags | O_CLOEXEC, 0666);
    if (descriptor < 0)
        fail("cannot open", name);
    return descriptor;
}

void writeAll(int descriptor, const char* bytes, std::size_t count, const std::string& name)
{
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written <= 0)
            fail("cannot write", name);
        bytes += written;
        count -= static_cast<std::size_t>(written);
    }
}

// Read the file of name whole; while reading, write up to `bytes` of what
// was read to `out` (when it is open).
void readWriting(const std::string& name, char* buffer, int out, std::size_t bytes, const std::string& outName)
{
    const int in = openFile(name, O_RDONLY);
    ssize_t received;
    while ((received = ::read(in, buffer, bufferSize)) > 0) {
        const std::size_t taken = std::min(bytes, static_cast<std::size_t>(received));
        if (out >= 0 && taken > 0)
            writeAll(out, buffer, taken, outName);
        bytes -= taken;
    }
    if (received < 0)
        fail("cannot read", name);
    ::close(in);
    // What the read file had too little of.
    for (; out >= 0 && bytes > 0; bytes -= std::min(bytes, bufferSize))
        writeAll(out, buffer, std::min(bytes, bufferSize), outName);
}

std::size_t count(const char* text)
{
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (end == text || *end != '\0') {
        std::fputs("usage: copy_floor LISTING INTERMEDIATE_BYTES CONVERTED_BYTES TMP BBS\n", stderr);
        std::exit(2);
    }
    return value;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6)
        count("");
    const std::string listing = argv[1], intermediate = argv[4], converted = argv[5];
    const std::size_t intermediateBytes = count(argv[2]), convertedBytes = count(argv[3]);
    char* buffer = static_cast<char*>(::operator new(bufferSize, pageAlignment));

    readWriting(listing, buffer, -1, 0, "");
    const int tmp = openFile(intermediate, O_WRONLY | O_CREAT | O_TRUNC);
    readWriting(listing, buffer, tmp, intermediateBytes, intermediate);
    ::close(tmp);
    const std::string fresh = converted + ".new";
    const int bbs = openFile(fresh, O_WRONLY | O_CREAT | O_TRUNC);
    readWriting(intermediate, buffer, bbs, convertedBytes, fresh);
    if (::close(bbs) != 0 || ::rename(fresh.c_str(), converted.c_str()) != 0)
        fail("cannot complete", converted);
    if (::unlink(intermediate.c_str()) != 0)
        fail("cannot delete", intermediate);
    ::operator delete(buffer, pageAlignment);
    return 0;
}
