// Reading and writing a listing of 100,000 lines through the text-file buffers
// at several buffer sizes, to choose the size every open file uses; and a whole
// pass (read the listing, write a copy) through the service at that size.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "services/files/file_buffer.h"
#include "services/files/line_reader.h"
#include "services/files/line_writer.h"
#include "services/files/text_file.h"

namespace {

constexpr int listingLines = 100000;

// A listing line: file name, size, date and description.
std::string listingLine(int number)
{
    char line[100];
    std::snprintf(line, sizeof line, "FILE%04d.ZIP  %7d  %02d-%02d-94  Utility number %d for the board", number % 10000,
                  number * 37 % 1000000, number % 12 + 1, number % 28 + 1, number);
    return line;
}

// A scratch directory, made the current directory, holding the listing.
class Scratch {
public:
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zorlx-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
        std::filesystem::current_path(path_);
        std::string listing;
        for (int number = 0; number < listingLines; ++number) {
            lines_.push_back(listingLine(number));
            listing += lines_.back() + "\r\n";
        }
        std::FILE* file = std::fopen("FILES.LST", "wb");
        std::fwrite(listing.data(), 1, listing.size(), file);
        std::fclose(file);
        bytes_ = static_cast<std::int64_t>(listing.size());
    }
    ~Scratch() { std::filesystem::remove_all(path_); }

    const std::vector<std::string>& lines() const { return lines_; }
    std::int64_t bytes() const { return bytes_; }

private:
    std::filesystem::path path_;
    std::vector<std::string> lines_;
    std::int64_t bytes_ = 0;
};

Scratch& scratch()
{
    static Scratch made;
    return made;
}

void countListing(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * listingLines);
    state.SetBytesProcessed(state.iterations() * scratch().bytes());
}

void BM_ReadListing(benchmark::State& state)
{
    auto bufferSize = static_cast<std::size_t>(state.range(0));
    scratch();
    for (auto _ : state) {
        int descriptor = ::open("FILES.LST", O_RDONLY);
        LineReader reader(descriptor, bufferSize);
        std::size_t bytes = 0;
        while (!reader.atEnd())
            bytes += reader.readLine().size();
        benchmark::DoNotOptimize(bytes);
        ::close(descriptor);
    }
    countListing(state);
}

void BM_WriteListing(benchmark::State& state)
{
    auto bufferSize = static_cast<std::size_t>(state.range(0));
    const std::vector<std::string>& lines = scratch().lines();
    for (auto _ : state) {
        int descriptor = ::open("FILES.TMP", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        LineWriter writer(descriptor, bufferSize);
        for (const std::string& line : lines)
            writer.writeLine(line);
        benchmark::DoNotOptimize(writer.writeWaiting());
        ::close(descriptor);
    }
    countListing(state);
}

void bufferSizes(benchmark::internal::Benchmark* benchmark)
{
    for (std::int64_t size : {512, 4096, 16384, 65536, 262144, 1048576})
        benchmark->Arg(size);
    benchmark->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_ReadListing)->Apply(bufferSizes);
BENCHMARK(BM_WriteListing)->Apply(bufferSizes);

// A pass as the program runs it, atEnd before every line.
void BM_CopyListingThroughTextFile(benchmark::State& state)
{
    scratch();
    TextFile files;
    for (auto _ : state) {
        FileHandle input = files.openForReading("FILES.LST");
        FileHandle output = files.openForWriting("FILES.BBS");
        while (!files.atEnd(input))
            files.writeLine(output, files.readLine(input));
        files.closeFile(input);
        files.closeFile(output);
    }
    state.SetLabel("buffer " + std::to_string(fileBufferSize));
    countListing(state);
}
BENCHMARK(BM_CopyListingThroughTextFile)->Unit(benchmark::kMillisecond);

} // namespace
