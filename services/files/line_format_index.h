#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

// The marks of one word: one bit for each of 64 bytes.
inline constexpr std::size_t marksPerWord = 64;

// Marks each byte of [bytes, bytes + count) that the line format gives a rule
// of its own (CR, LF, 0 and the end mark 26): bit i % 64 of marks[i / 64] for
// the byte at i, every other bit 0. All of the count / 64 + 1 words of marks
// are written.
void markLineFormatBytes(const char* bytes, std::size_t count, std::uint64_t* marks);

// The markings this machine can run, each with the same marks as
// markLineFormatBytes, widest last; listed so that the tests hold every one
// of them to the rule, not only the one this machine takes.
using LineFormatMarking = void (*)(const char* bytes, std::size_t count, std::uint64_t* marks);
std::span<const LineFormatMarking> lineFormatMarkings();

// Where the line-format bytes of a buffer lie, marked in one pass over the
// buffer when it is filled, so that finding a line's end takes a look at a
// word or two of marks instead of a scan of the line's bytes.
class LineFormatIndex {
public:
    explicit LineFormatIndex(std::size_t bufferSize)
        // A word more than the marks take, for the look at the word after
        // the last.
        : marks_(std::make_unique<std::uint64_t[]>(bufferSize / marksPerWord + 2))
    {
    }

    // Mark the count bytes now in the buffer, and the place after the last
    // one, where every search stops.
    void mark(const char* bytes, std::size_t count)
    {
        markLineFormatBytes(bytes, count, marks_.get());
        marks_[count / marksPerWord] |= std::uint64_t{1} << (count % marksPerWord);
    }

    // The place of the first line-format byte at or after from, or the
    // count of bytes marked when there is none. A line nearly always ends in
    // the word of marks it starts in or the next one; both are looked at
    // without a branch, since which one holds the end cannot be guessed.
    std::size_t nextFrom(std::size_t from) const
    {
        std::size_t word = from / marksPerWord;
        const std::uint64_t first = marks_[word] & ~std::uint64_t{0} << (from % marksPerWord);
        const std::uint64_t second = marks_[word + 1];
        if (first == 0 && second == 0)
            return fartherFrom(word + 2);
        // countr_zero gives 64 for a word without marks.
        return word * marksPerWord + static_cast<std::size_t>(std::countr_zero(first)) +
               static_cast<std::size_t>(first == 0 ? std::countr_zero(second) : 0);
    }

private:
    std::size_t fartherFrom(std::size_t word) const
    {
        while (marks_[word] == 0)
            ++word;
        return word * marksPerWord + static_cast<std::size_t>(std::countr_zero(marks_[word]));
    }

    std::unique_ptr<std::uint64_t[]> marks_;
};
