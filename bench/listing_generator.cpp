#include "listing_generator.h"

#include <array>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// A small generator whose sequence is fixed by its seed alone, unlike the
// standard distributions, whose results differ between libraries.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A number from 0 to count - 1.
    unsigned below(unsigned count) { return static_cast<unsigned>(next() % count); }

    bool perMille(unsigned chance) { return below(1000) < chance; }

    template <std::size_t size>
    std::string_view pick(const std::array<std::string_view, size>& choices)
    {
        return choices[below(size)];
    }

private:
    std::uint64_t state_;
};

constexpr std::array stems{"TERM"sv,  "DIAL"sv,  "FAX"sv,    "XFER"sv,  "MODEM"sv, "QWKMAIL"sv, "DISKCAT"sv, "FMT"sv,
                           "CACHE"sv, "SCAN"sv,  "UNDEL"sv,  "DIRSORT"sv, "ASHELL"sv, "SFX"sv,   "TXTPACK"sv, "CHESS"sv,
                           "TREK"sv,  "MAZE"sv,  "CARDS"sv,  "GOLF"sv,  "VGAVIEW"sv, "PICCONV"sv, "PAINT"sv, "FONTED"sv,
                           "ASMTUT"sv, "PASUNIT"sv, "BASLIB"sv, "SERLIB"sv, "DEBUG"sv, "MAKE"sv, "FAQ"sv, "NEWS"sv,
                           "X"sv,     "4DOS"sv,  "PK"sv,     "LHA"sv,   "ZIP-FIX"sv, "DOOR_KIT"sv, "BBSLIST"sv, "NODELIST"sv};

constexpr std::array extensions{"ZIP"sv, "ARJ"sv, "LZH"sv, "ARC"sv, "EXE"sv, "COM"sv, "TXT"sv, "DOC"sv,
                                "GIF"sv, "ZOO"sv, "PAK"sv, "C"sv,   "H"sv,   "BAS"sv, "PAS"sv, "GZ"sv};

constexpr std::array words{
    "terminal"sv,  "program"sv,   "with"sv,     "script"sv,   "language"sv, "dialing"sv,   "directory"sv, "manager"sv,
    "fax"sv,       "send"sv,      "and"sv,      "receive"sv,  "utility"sv,  "file"sv,      "transfer"sv,  "protocol"sv,
    "driver"sv,    "offline"sv,   "mail"sv,     "reader"sv,   "disk"sv,     "cataloguer"sv, "fast"sv,     "floppy"sv,
    "formatter"sv, "cache"sv,     "recover"sv,  "deleted"sv,  "files"sv,    "archive"sv,   "shell"sv,     "menus"sv,
    "converter"sv, "chess"sv,     "opening"sv,  "book"sv,     "space"sv,    "trading"sv,   "game"sv,      "3D"sv,
    "maze"sv,      "image"sv,     "viewer"sv,   "for"sv,      "VGA"sv,      "EGA"sv,       "paint"sv,     "font"sv,
    "editor"sv,    "the"sv,       "a"sv,        "new"sv,      "version"sv,  "v1.2"sv,      "v2.01b"sv,    "(C)"sv,
    "1993"sv,      "shareware"sv, "freeware"sv, "needs"sv,    "640K"sv,     "EMS"sv,       "mouse"sv,     "source"sv,
    "included"sv,  "Pascal"sv,    "BASIC"sv,    "ASM"sv,      "door"sv,     "sysop"sv,     "callers"sv,   "nodes"sv,
    "--"sv,        "&"sv,         "r\x82sum\x82"sv, "\xAE" "beta" "\xAF"sv, "caf\x82"sv, "w/docs"sv, "..."sv, "etc."sv};

constexpr std::array titles{"Communications"sv, "Disk utilities"sv, "Archivers"sv,   "Games"sv,
                            "Graphics"sv,       "Programming"sv,    "Text files"sv,  "New uploads"sv,
                            "Door programs"sv,  "Nodelists"sv,      "Sysop tools"sv, "Music & sound"sv,
                            "Windows 3.x"sv,    "OS/2"sv,           "Editors"sv,     "Miscellaneous"sv};

constexpr std::array pageHeaders{"                    Files available for download"sv,
                                 "                    ============================"sv,
                                 "\fThe Board's File Listing                                      Page"sv,
                                 "  Updated nightly.  Call (555) 123-4567, 300-14400 bps, 24 hours."sv};

constexpr std::array separators{
    "-------------------------------------------------------------------------------"sv,
    "==============================================================================="sv,
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"sv,
    "  ................................................"sv,
    "****************************************"sv};

// How an area header reads: its number and title between these texts. The
// capitals of the last style do not match the marker: such a line is junk to
// the converter.
struct HeaderStyle {
    std::string_view before;
    std::string_view between;
    std::string_view after;
    unsigned weight; // how often, against the other styles
};

constexpr std::array headerStyles{
    HeaderStyle{"  File Area ", " : ", "", 10},
    HeaderStyle{"File Area ", " - ", "", 5},
    HeaderStyle{"\xCD\xCD\xCD\xCD File Area ", ": ", " \xCD\xCD\xCD\xCD", 4},
    HeaderStyle{"  FILE AREA ", " : ", "", 1},
};
constexpr unsigned headerStyleWeights = [] {
    unsigned sum = 0;
    for (const HeaderStyle& style : headerStyles)
        sum += style.weight;
    return sum;
}();

// What sets the two layouts apart.
struct LayoutShape {
    std::string_view recordIndent; // before the name field
    bool sizeAndDate;              // between the extension and the description
    bool fileAreas;                // area headers hold the marker
    bool droppedLines;             // lines a converter drops, between the records
    std::size_t descriptionColumn;
    std::string_view caption;
    std::string_view captionRule;
};

constexpr std::string_view standardCaption = " Filename      Size    Date      Description";
constexpr std::string_view standardRule = " ------------  ------  --------  ----------------------------------------";

constexpr std::array<LayoutShape, 3> layoutShapes{{
    {" ", true, true, true, 34, standardCaption, standardRule},
    {"", false, false, true, 14, "Filename     Description", "------------ ----------------------------------------"},
    {" ", true, true, false, 34, standardCaption, standardRule},
}};

constexpr std::size_t longestDescription = 46;
constexpr std::size_t outputChunk = 1 << 20;

// Collects lines into large writes and keeps the output at exactly the size
// asked for: once a line would leave no room for one more line end, it and
// everything after it is left out, and a line of dashes fills the rest.
class SizedOutput {
public:
    SizedOutput(std::FILE* out, std::uint64_t bytes) : out_(out), remaining_(bytes) { buffer_.reserve(2 * outputChunk); }

    bool full() const { return full_; }

    void add(std::string_view line)
    {
        if (full_ || remaining_ < line.size() + 4) {
            full_ = true;
            return;
        }
        append(line);
        if (buffer_.size() >= outputChunk)
            flush();
    }

    bool finish()
    {
        append(std::string(remaining_ - 2, '-'));
        flush();
        return ok_;
    }

private:
    void append(std::string_view line)
    {
        buffer_.append(line);
        buffer_.append("\r\n");
        remaining_ -= line.size() + 2;
    }

    void flush()
    {
        ok_ = ok_ && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) == buffer_.size();
        buffer_.clear();
    }

    std::FILE* out_;
    std::uint64_t remaining_;
    std::string buffer_;
    bool full_ = false;
    bool ok_ = true;
};

// Composes the listing an area at a time, one reused line in hand.
class ListingComposer {
public:
    ListingComposer(const LayoutShape& shape, std::uint64_t seed, SizedOutput& output)
        : shape_(shape), random_(seed), output_(output)
    {
    }

    void run()
    {
        if (shape_.droppedLines) {
            emit(pageHeaders[0]);
            emit(pageHeaders[1]);
        }
        for (int area = 1; !output_.full(); ++area) {
            if (shape_.droppedLines)
                writeArea(area);
            else
                writeBareArea(area);
        }
    }

private:
    void emit(std::string_view line) { output_.add(line); }

    void writeArea(int area)
    {
        emit("");
        emit(areaHeader(area));
        emit("");
        emit(shape_.caption);
        emit(shape_.captionRule);
        const unsigned records = 24 + random_.below(21);
        unsigned long total = 0;
        for (unsigned record = 0; record < records && !output_.full(); ++record) {
            total += writeRecord();
            while (random_.perMille(100))
                emit(wrappedLine());
            if (random_.perMille(6))
                writePageBreak();
        }
        line_.assign("  ").append(std::to_string(records)).append(" files in this area, ");
        emit(line_.append(std::to_string(total)).append(" bytes"));
        if (random_.perMille(200))
            emit(random_.pick(separators));
    }

    // An area of nothing but its header and its file records.
    void writeBareArea(int area)
    {
        emit(areaHeader(area));
        for (unsigned records = 24 + random_.below(21); records > 0 && !output_.full(); --records)
            writeRecord();
    }

    // In the standard layout the header holds the marker, in one of the
    // styles of headerStyles.
    const std::string& areaHeader(int area)
    {
        const std::string_view title = random_.pick(titles);
        if (!shape_.fileAreas)
            return line_.assign("  --- ").append(title).append(" ---");
        unsigned draw = random_.below(headerStyleWeights);
        const HeaderStyle* style = headerStyles.data();
        while (draw >= style->weight)
            draw -= style++->weight;
        line_.assign(style->before).append(std::to_string(area)).append(style->between).append(title);
        return line_.append(style->after);
    }

    // A file record; returns the size it shows.
    unsigned writeRecord()
    {
        const unsigned size = random_.perMille(300) ? 100 + random_.below(9900) : 1000 + random_.below(999000);
        line_.assign(shape_.recordIndent);
        appendName();
        line_ += '.';
        const std::string_view extension = random_.pick(extensions);
        line_.append(extension);
        if (random_.perMille(15)) { // nothing behind the extension
            emit(line_);
            return size;
        }
        line_.append(3 - extension.size(), ' ');
        if (shape_.sizeAndDate) {
            const std::string digits = std::to_string(size);
            line_.append(2 + 6 - digits.size(), ' ').append(digits).append("  ");
            appendTwoDigits(1 + random_.below(12)).append("-");
            appendTwoDigits(1 + random_.below(28)).append("-9");
            line_ += static_cast<char>('0' + random_.below(6));
            if (random_.perMille(25)) { // no description
                emit(line_);
                return size;
            }
        }
        line_.resize(shape_.descriptionColumn - 1, ' ');
        if (random_.perMille(50))
            line_.append(1 + random_.below(3), ' ');
        appendDescription();
        if (random_.perMille(5))
            line_.append(" see File Area 2 for older versions");
        if (random_.perMille(20))
            line_.append(1 + random_.below(4), ' ');
        emit(line_);
        return size;
    }

    void appendName()
    {
        std::string_view stem = random_.pick(stems);
        const std::size_t start = line_.size();
        line_.append(stem);
        for (unsigned digits = random_.below(3); digits > 0; --digits)
            line_ += static_cast<char>('0' + random_.below(10));
        line_.resize(start + 8, ' ');
    }

    std::string& appendTwoDigits(unsigned value)
    {
        line_ += static_cast<char>('0' + value / 10);
        line_ += static_cast<char>('0' + value % 10);
        return line_;
    }

    void appendDescription()
    {
        const std::size_t start = line_.size();
        for (unsigned count = 1 + random_.below(8); count > 0; --count) {
            const std::string_view word = random_.pick(words);
            if (line_.size() - start + word.size() + 1 > longestDescription)
                break;
            if (line_.size() > start)
                line_ += ' ';
            line_.append(word);
        }
    }

    // A description carried on to the next line, under the description column.
    const std::string& wrappedLine()
    {
        line_.assign(shape_.descriptionColumn - 1, ' ');
        if (random_.perMille(500))
            line_.append("| ");
        appendDescription();
        return line_;
    }

    void writePageBreak()
    {
        emit("");
        emit(random_.pick(pageHeaders));
        emit("");
        emit(shape_.caption);
        emit(shape_.captionRule);
    }

    const LayoutShape& shape_;
    Random random_;
    SizedOutput& output_;
    std::string line_;
};

} // namespace

bool writeListing(std::FILE* out, ListingLayout layout, std::uint64_t bytes, std::uint64_t seed)
{
    if (bytes < 2)
        return false;
    SizedOutput output(out, bytes);
    ListingComposer(layoutShapes[static_cast<std::size_t>(layout)], seed, output).run();
    return output.finish();
}
