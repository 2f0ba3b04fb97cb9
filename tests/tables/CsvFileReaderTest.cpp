/*
 * Checks how tdx::CsvFileReader turns text, streams, byte vectors and files into rows of cells.
 * Table-driven suites cover cell splitting, empty lines and byte-order marks, and single tests
 * cover reuse of the row, skipped rows, other delimiters, disposal and failures to open. The last
 * tests place line ends and multi-byte characters across the borders of the reader's input pieces.
 * Cell text is expected as UTF-8 whatever the encoding of the input.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/Errors.h"
#include "engine/text/TextEncoder.h"
#include "tables/CsvFileReader.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestEnv.h"
#include "tests/tables/TableTestUtil.h"

using tabletest::readRows;
using tabletest::Row;
using tabletest::Rows;
using tdx::EmptyLineBehavior;

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    Rows rows;
};

class ReaderParse : public testing::TestWithParam<ParseCase> {};

TEST_P(ReaderParse, ReadsCells) {
    EXPECT_EQ(readRows(GetParam().text), GetParam().rows);
}

// Quotes are special only at the start of a cell. In "ab"c"d the quoted part ends after ab, and
// the rest is plain text up to the tab, which gives abc"d. A line break inside quotes becomes one
// LF whatever its form, and it is added only when another line follows. So an unclosed "c, tab, d,
// CR LF, e, tab, f, CR LF gives one cell without a final LF, while "a followed by two LFs gives a
// and one LF, because the second line exists and is empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReaderParse,
    testing::Values(
        ParseCase{"EmptyCellBetweenDelimiters", "a\t\tb", {{"a", "", "b"}}},
        ParseCase{"TrailingDelimiterGivesEmptyCell", "a\t", {{"a", ""}}},
        ParseCase{"LoneDelimiter", "\t", {{"", ""}}},
        ParseCase{"CommaIsContent", "a,b\tc", {{"a,b", "c"}}},
        ParseCase{"DoubledQuoteInside", "\"a\"\"b\"\tc", {{"a\"b", "c"}}},
        ParseCase{"TwoQuotesAlone", "\"\"\tx", {{"", "x"}}},
        ParseCase{"QuotedThenTextJoins", "\"ab\"cd\te", {{"abcd", "e"}}},
        ParseCase{"TextAfterClosingQuoteKeepsQuotes", "\"ab\"c\"d\te", {{"abc\"d", "e"}}},
        ParseCase{"QuoteInsideUnquotedCell", "a\"b\tc\"", {{"a\"b", "c\""}}},
        ParseCase{"DelimiterInsideQuotes", "\"a\tb\"\tc", {{"a\tb", "c"}}},
        ParseCase{"QuotedLineBreakCrLf",
                  "h\r\n\"x\r\ny\"\tz\r\nnext\r\n",
                  {{"h"}, {"x\ny", "z"}, {"next"}}},
        ParseCase{"QuotedLineBreakCrAlone", "\"x\ry\"\tz", {{"x\ny", "z"}}},
        ParseCase{"QuotedEmptyLinesInside", "\"a\n\nb\"", {{"a\n\nb"}}},
        ParseCase{
            "UnclosedQuoteTakesRest", "a\tb\r\n\"c\td\r\ne\tf\r\n", {{"a", "b"}, {"c\td\ne\tf"}}},
        ParseCase{"UnclosedQuoteWithoutLineEnd", "\"abc", {{"abc"}}},
        ParseCase{"UnclosedQuoteBeforeEmptyLine", "\"a\n\n", {{"a\n"}}},
        ParseCase{"MixedLineEnds", "a\rb\nc\r\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        ParseCase{"LastLineEndStartsNoRow", "a\r\n", {{"a"}}},
        ParseCase{"SpacesAreNotAnEmptyLine", "  \n", {{"  "}}}, ParseCase{"EmptyText", "", {}},
        ParseCase{"MultiByteText",
                  "\xE6\x95\xB0\t\xF0\x9F\x98\x80",
                  {{"\xE6\x95\xB0", "\xF0\x9F\x98\x80"}}},
        ParseCase{
            "InvalidUtf8BecomesReplacement", "a\xFF\tb\xC3", {{"a\xEF\xBF\xBD", "b\xEF\xBF\xBD"}}}),
    quilltest::CaseName{});

struct EmptyLineCase {
    const char* name;
    EmptyLineBehavior mode;
    Rows rows;
};

class ReaderEmptyLine : public testing::TestWithParam<EmptyLineCase> {};

// The second of the three lines is empty. The modes turn it into a row with no cells, a row with
// one empty cell, no row at all, or the end of the data, in which case b is never returned.
TEST_P(ReaderEmptyLine, YieldsByMode) {
    EXPECT_EQ(readRows("a\r\n\r\nb\r\n", GetParam().mode), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ReaderEmptyLine,
    testing::Values(EmptyLineCase{"NoColumns", EmptyLineBehavior::NoColumns, {{"a"}, {}, {"b"}}},
                    EmptyLineCase{
                        "EmptyColumn", EmptyLineBehavior::EmptyColumn, {{"a"}, {""}, {"b"}}},
                    EmptyLineCase{"Ignore", EmptyLineBehavior::Ignore, {{"a"}, {"b"}}},
                    EmptyLineCase{"EndOfFile", EmptyLineBehavior::EndOfFile, {{"a"}}}),
    quilltest::CaseName{});

// The same row object takes five cells and then two, so cells left over from the longer row would
// show up in the comparison. Two reads past the end check that the end is reported again.
TEST(CsvFileReader, ReusedListShrinksAndEndStaysEnded) {
    tdx::CsvFileReader reader(std::make_unique<std::istringstream>("1\t2\t3\t4\t5\nx\ty\n"));
    Row row;
    ASSERT_TRUE(reader.ReadRow(row));
    EXPECT_EQ(row.size(), 5u);
    ASSERT_TRUE(reader.ReadRow(row));
    EXPECT_EQ(row, (Row{"x", "y"}));
    EXPECT_FALSE(reader.ReadRow(row));
    EXPECT_FALSE(reader.ReadRow(row));
}

// Negative and zero counts drop nothing, 1 drops h, and 5 exceeds the three rows but still
// succeeds. The row already in the grid must survive, since ReadAll appends.
TEST(CsvFileReader, ScanRowsDropsLeadingRowsAndAppends) {
    for (int scan : {-1, 0, 1, 2, 5}) {
        tdx::CsvFileReader reader(std::make_unique<std::istringstream>("h\n1\n2\n"));
        Rows grid{{"kept"}};
        EXPECT_TRUE(reader.ReadAll(grid, scan));
        Rows expected{{"kept"}};
        const Rows all{{"h"}, {"1"}, {"2"}};
        // For scan 5 the loop does not run, so only the kept row is expected.
        for (int i = std::max(scan, 0); i < 3; ++i)
            expected.push_back(all[i]);
        EXPECT_EQ(grid, expected) << "scanRows " << scan;
    }
}

TEST(CsvFileReader, OtherDelimiterAndQuote) {
    // The literal is split after \xA7 because a hex escape takes every hex digit that follows, and
    // d would become part of it. The section sign is ordinary content here and turns into the
    // delimiter further down.
    tdx::CsvFileReader reader(
        std::make_unique<std::istringstream>("'a;b';c\xC2\xA7"
                                             "d;'it''s'"));
    reader.Delimiter(u';');
    reader.Quote(u'\'');
    Row row;
    ASSERT_TRUE(reader.ReadRow(row));
    EXPECT_EQ(row, (Row{"a;b",
                        "c\xC2\xA7"
                        "d",
                        "it's"}));
    // Half of a surrogate pair is not a character, so it cannot serve as a delimiter.
    EXPECT_THROW(reader.Delimiter(u'\xD800'), engine::ArgumentError);

    // U+00A7 takes two bytes in UTF-8, so this covers a delimiter longer than one byte. The one at
    // the end of the text yields a last empty cell.
    tdx::CsvFileReader section(
        std::make_unique<std::istringstream>("a\xC2\xA7"
                                             "b\xC2\xA7"));
    section.Delimiter(u'\u00A7');
    ASSERT_TRUE(section.ReadRow(row));
    EXPECT_EQ(row, (Row{"a", "b", ""}));
}

// A second Dispose must do no harm, while reading afterwards must throw rather than report the end
// of the data. A null text reader is refused at construction.
TEST(CsvFileReader, DisposeReleasesAndLaterReadsFail) {
    tdx::CsvFileReader reader(std::make_unique<std::istringstream>("a\n"));
    reader.Dispose();
    reader.Dispose();
    Row row;
    EXPECT_THROW(reader.ReadRow(row), engine::MissingObjectError);
    EXPECT_THROW(tdx::CsvFileReader(std::unique_ptr<engine::TextReader>()), engine::ArgumentError);
}

TEST(CsvFileReader, MissingOrUnreadableFileFailsAtConstruction) {
    quilltest::TempDir dir;
    // The second path is the temporary folder itself, which exists but cannot be read as a file.
    for (const auto& path : {dir.path() / "none.txt", dir.path()}) {
        // The braces matter: with parentheses the statement would declare a variable called path
        // instead of constructing a reader from it.
        EXPECT_THROW(tdx::CsvFileReader{path}, engine::IoError) << path;
        EXPECT_THROW(tdx::CsvFileReader::ReadAll(path, engine::TextEncoding::utf8()),
                     engine::IoError)
            << path;
    }
    // A stream that failed to open is no empty table.
    std::vector<std::unique_ptr<std::istream>> streams;
    streams.push_back(std::make_unique<std::ifstream>(dir.path() / "no" / "such" / "t.txt"));
    // A default-constructed ifstream has no error flag set although no file is open, so its state
    // flags alone do not reveal it.
    streams.push_back(std::make_unique<std::ifstream>());
    for (auto& stream : streams) {
        EXPECT_THROW(tdx::CsvFileReader{std::move(stream)}, engine::IoError);
    }
}

// Every encoding's byte-order mark is recognised and dropped, whatever encoding was asked for.
struct BomCase {
    const char* name;
    engine::TextEncoding encoding;
};

class ReaderBom : public testing::TestWithParam<BomCase> {};

// Each encoded text is read once with UTF-8 and once with UTF-16BE requested, and the mark has to
// win both times. The CR LF inside the quoted cell comes back as LF.
TEST_P(ReaderBom, SelectsEncodingAndIsNotText) {
    const std::string text = "\xE5\x90\x8D\t\xF0\x9F\x90\x89\r\n2\t\"q\r\nr\"\r\n";
    const auto bytes = engine::encodeText(text, GetParam().encoding);
    for (const auto& asked : {engine::TextEncoding::utf8(), engine::TextEncoding::utf16BE()}) {
        const tdx::DataTable table = tdx::CsvFileReader::ReadAll(bytes, asked, 0);
        EXPECT_EQ(*table.rows(), (Rows{{"\xE5\x90\x8D", "\xF0\x9F\x90\x89"}, {"2", "q\nr"}}));
    }
    quilltest::TempDir dir;
    // The temporary stream is closed at the end of this statement, so the bytes are in the file
    // before the reader opens it.
    std::ofstream(dir.path() / "t.txt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    Row row;
    // No encoding is passed here, so the mark alone must reveal it.
    tdx::CsvFileReader reader(dir.path() / "t.txt");
    ASSERT_TRUE(reader.ReadRow(row));
    EXPECT_EQ(row[0], "\xE5\x90\x8D");
}

INSTANTIATE_TEST_SUITE_P(Encodings, ReaderBom,
                         testing::Values(BomCase{"Utf8", engine::TextEncoding::utf8()},
                                         BomCase{"Utf16LE", engine::TextEncoding::utf16LE()},
                                         BomCase{"Utf16BE", engine::TextEncoding::utf16BE()},
                                         BomCase{"Utf32LE", engine::TextEncoding::utf32LE()},
                                         BomCase{"Utf32BE", engine::TextEncoding::utf32BE()}),
                         quilltest::CaseName{});

TEST(CsvFileReader, EncodingArgumentAppliesWithoutBom) {
    const std::string text = "\xC3\xA9t\xC3\xA9\tb";
    const auto utf16 = engine::encodeText(text, engine::TextEncoding::utf16LE());
    // Skipping the first two bytes removes the UTF-16 mark, which leaves the requested encoding to
    // decide.
    const std::vector<std::uint8_t> noBom(utf16.begin() + 2, utf16.end());
    EXPECT_EQ(*tdx::CsvFileReader::ReadAll(noBom, engine::TextEncoding::utf16LE(), 0).rows(),
              (Rows{{"\xC3\xA9t\xC3\xA9", "b"}}));
    // As UTF-8 these bytes would be malformed, because 0xE9 opens a three-byte sequence and t
    // cannot continue it.
    const std::vector<std::uint8_t> latin1{0xE9, 't', 0xE9, '\t', 'b'};
    EXPECT_EQ(
        *tdx::CsvFileReader::ReadAll(latin1, engine::TextEncoding::named("ISO-8859-1"), 0).rows(),
        (Rows{{"\xC3\xA9t\xC3\xA9", "b"}}));
    // A lone surrogate in UTF-16 becomes U+FFFD rather than ending the text.
    const std::vector<std::uint8_t> lone{0x00, 0xD8, 'a', 0x00};
    // The first unit is 0xD800 in little-endian order, and the a after it is no low surrogate.
    // Only the lone unit is replaced, and the a is kept.
    EXPECT_EQ(*tdx::CsvFileReader::ReadAll(lone, engine::TextEncoding::utf16LE(), 0).rows(),
              (Rows{{"\xEF\xBF\xBD"
                     "a"}}));
}

// Lines and characters that straddle the reader's internal pieces come out whole.
TEST(CsvFileReader, LongTextAcrossBufferPieces) {
    std::string text;
    Rows expected;
    // The rows add up to more than a megabyte, and their lengths vary so that piece borders fall
    // at different places within a row. Row 37 has an empty middle cell, since 37 % 37 is 0.
    for (int i = 0; i < 40000; ++i) {
        Row row{std::to_string(i), std::string(i % 37, 'x'),
                "\xE2\x82\xAC" + std::to_string(i * 7)};
        // A four-byte character in UTF-8, which is a surrogate pair in the UTF-16 run below.
        if (i % 11 == 0)
            row[1] = "\xF0\x9F\x98\x80";
        text += row[0] + "\t" + row[1] + "\t" + row[2] + (i % 2 ? "\r\n" : "\n");
        expected.push_back(row);
    }
    EXPECT_EQ(readRows(text), expected);
    // UTF-8 is requested below although the bytes are UTF-16BE, so this run also relies on the
    // mark.
    const auto utf16 = engine::encodeText(text, engine::TextEncoding::utf16BE());
    EXPECT_EQ(*tdx::CsvFileReader::ReadAll(utf16, engine::TextEncoding::utf8(), 0).rows(),
              expected);
}

// The reader takes its bytes in pieces of 256 KiB; a CR LF, a UTF-8 sequence or a UTF-16
// surrogate pair split between two pieces must come out whole.
TEST(CsvFileReader, SplitAtPieceBoundary) {
    // This has to equal the reader's own piece size. With another value the tests would still pass
    // but no longer hit the border.
    constexpr std::size_t piece = 256 * 1024;
    // The CR is the last byte of the first piece and the LF opens the second. Treating each as a
    // line end would give an extra empty row between the two.
    const std::string crlf = std::string(piece - 1, 'a') + "\r\nb";
    EXPECT_EQ(readRows(crlf), (Rows{{std::string(piece - 1, 'a')}, {"b"}}));

    // The lead byte 0xE2 ends the first piece, and its two continuation bytes start the next.
    const std::string split = std::string(piece - 1, 'a') + "\xE2\x82\xAC\tz";
    EXPECT_EQ(readRows(split), (Rows{{std::string(piece - 1, 'a') + "\xE2\x82\xAC", "z"}}));

    // After the two-byte mark, the pair starts at the piece's last unit.
    const std::string wide = std::string(piece / 2 - 2, 'a') + "\xF0\x9F\x98\x80\tz";
    // The mark takes 2 bytes and the 131070 letters take 262140, so the high surrogate fills bytes
    // 262142 and 262143, the last of the piece. The low surrogate opens the next one.
    const auto bytes = engine::encodeText(wide, engine::TextEncoding::utf16LE());
    EXPECT_EQ(*tdx::CsvFileReader::ReadAll(bytes, engine::TextEncoding::utf8(), 0).rows(),
              (Rows{{std::string(piece / 2 - 2, 'a') + "\xF0\x9F\x98\x80", "z"}}));
}

}  // namespace
