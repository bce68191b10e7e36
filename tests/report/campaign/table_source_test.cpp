// The table sources' parts on their own: the bounded reading of a table's
// text, and where a runs.csv is cut into pieces for the workers.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support.hpp"
#include "table_file.hpp"
#include "table_source.hpp"

namespace {

// Where records of a CSV text end, from at: after each line break outside
// quotes (a doubled quote closes and opens again), as the record reader sees them.
std::vector<std::size_t> recordEnds(std::string_view text, std::size_t at) {
    std::vector<std::size_t> ends;
    bool quoted = false;
    for (std::size_t k = at; k < text.size(); ++k) {
        if (text[k] == '"') quoted = !quoted;
        if (text[k] == '\n' && !quoted) ends.push_back(k + 1);
    }
    return ends;
}

// The pieces a cutter that knows every record's end makes: each ends at the
// first record's end at or past its size from its start.
std::vector<std::size_t> expectedPieces(std::string_view text, std::size_t at, std::size_t size) {
    std::vector<std::size_t> pieces;
    std::size_t next = at + size;
    for (const std::size_t end : recordEnds(text, at))
        if (end >= next) {
            pieces.push_back(end);
            next = end + size;
        }
    if (pieces.empty() || pieces.back() < text.size()) pieces.push_back(text.size());
    return pieces;
}

}  // namespace

// Records whose quoted cells hold commas, doubled quotes and line breaks,
// most of each record inside its quotes, some quotes at a line's start: the
// pieces end exactly where a cutter that knows every record's end ends them
// (so many pieces, each starting a record), whatever the piece size.
TEST(RunsPieces, PiecesEndAtTheRecordEndsPastTheirSize) {
    std::string text = "campaign,instance,reason\n";
    for (int i = 0; i < 400; ++i) {
        const std::string n = std::to_string(i);
        text += "\"a,\"\"b\"\"\",x" + n + ",\"parse error\nat line " + n + ",\n\"\"quoted\"\"\nend\"\n";
        if (i % 7 == 0) text += "plain,y" + n + ",\n";
        if (i % 11 == 0) text += "\n";  // a blank line between records
    }
    const std::size_t header = text.find('\n') + 1;
    for (const std::size_t size : {std::size_t{1}, std::size_t{40}, std::size_t{1000}, std::size_t{5000}}) {
        const std::vector<std::size_t> pieces = runsPieceEnds(text, header, size);
        const std::vector<std::size_t> expected = expectedPieces(text, header, size);
        ASSERT_EQ(pieces.size(), expected.size()) << "pieces of " << size << " bytes";
        EXPECT_EQ(pieces, expected) << "pieces of " << size << " bytes";
        // Parallel reading: a piece of a few kilobytes over a text of some ten.
        if (size == 1000) {
            EXPECT_GT(pieces.size(), text.size() / 2000);
        }
    }
}

// The bound on a table's line, set small: a longer line (or a device that
// never ends one) is an error naming the file and the line, not memory spent;
// a table within it reads whole, less its byte order mark, plain or from a
// directory's refusal.
TEST(TableText, ALineOverTheBoundIsRefused) {
    TempDir dir;
    writeFile(dir / "long.csv", "hash,a\n01,1\n" + std::string(3000, 'x') + "\n02,2\n");
    writeFile(dir / "fits.csv", "\xEF\xBB\xBFhash,a\n01,1\n" + std::string(900, 'x') + "\n");
    struct Case {
        std::string path;
        bool headerOnly;
        std::string error;  // empty: read
    } cases[] = {
        {dir / "long.csv", false, dir / "long.csv" + ": line 3 is longer than 1024 bytes; not read as a table"},
        {dir / "long.csv", true, ""},  // its header's line is short
        {dir / "fits.csv", false, ""},
        {"/dev/zero", false, "/dev/zero: line 1 is longer than 1024 bytes; not read as a table"},
        {"/dev/zero", true, "/dev/zero: line 1 is longer than 1024 bytes; not read as a table"},
        {dir.path(), false, dir.path() + ": is a directory, not a table"},
        {dir / "absent.csv", false, "cannot read " + dir / "absent.csv" + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string content, error;
        EXPECT_EQ(readTableText(c.path, content, error, c.headerOnly, 1024), c.error.empty()) << c.path;
        EXPECT_EQ(error, c.error) << c.path;
        if (!c.error.empty()) {
            EXPECT_EQ(content.size(), 0u) << c.path;
        }
    }
    std::string content, error;
    ASSERT_TRUE(readTableText(dir / "fits.csv", content, error, false, 1024)) << error;
    EXPECT_EQ(content, "hash,a\n01,1\n" + std::string(900, 'x') + "\n");
}
