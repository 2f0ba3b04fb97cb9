/*
 * Checks the text and bytes that tdx::CsvFileWriter produces for rows of cells. Most tests write
 * into a string buffer and compare the exact output, and others write files and read them back
 * through CsvFileReader. They also cover quote and delimiter changes between rows, byte-order
 * marks, disposal, and targets that cannot be opened.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/base/Errors.h"
#include "tables/CsvFileReader.h"
#include "tables/CsvFileWriter.h"
#include "tests/support/CaseName.h"
#include "tests/support/TestEnv.h"
#include "tests/tables/TableTestUtil.h"

using tabletest::readRows;
using tabletest::Row;
using tabletest::Rows;

namespace {

// The inner block destroys the writer before the buffer is read, so nothing can still be pending
// in it. buf is declared outside because the stream only points to it.
std::string written(const Rows& rows) {
    std::stringbuf buf;
    {
        tdx::CsvFileWriter writer(std::make_unique<std::ostream>(&buf));
        writer.WriteAll(rows);
    }
    return buf.str();
}

struct WriteCase {
    const char* name;
    Rows rows;
    std::string text;
};

class WriterForm : public testing::TestWithParam<WriteCase> {};

TEST_P(WriterForm, WritesCells) {
    EXPECT_EQ(written(GetParam().rows), GetParam().text);
}

// A cell is quoted only when it holds the quote, the delimiter, CR or LF, and inner quotes are
// doubled, so a"b is written as "a""b". Line breaks in a cell are kept as they are, and every row
// ends in CR LF, even one without cells.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriterForm,
    testing::Values(
        WriteCase{"QuoteAndDelimiterCells", {{"a\"b", "c\td"}}, "\"a\"\"b\"\t\"c\td\"\r\n"},
        WriteCase{"RowWithoutCells", {{}}, "\r\n"},
        WriteCase{"EmptyCells", {{"", "x", ""}}, "\tx\t\r\n"},
        WriteCase{"LineEndsQuoted", {{"a\rb", "c\nd", "plain"}}, "\"a\rb\"\t\"c\nd\"\tplain\r\n"},
        WriteCase{"CommaAndSpacesPlain", {{"a, b", " "}}, "a, b\t \r\n"},
        WriteCase{"EveryRowEnds", {{"1"}, {"2"}}, "1\r\n2\r\n"}),
    quilltest::CaseName{});

// With the apostrophe as quote, it's must be quoted and doubled, while a"b becomes plain text.
// Once the delimiter is a semicolon, a;b needs quotes and a tab no longer does.
TEST(CsvFileWriter, ChangedQuoteTakesEffectAtNextRow) {
    std::stringbuf buf;
    {
        tdx::CsvFileWriter writer(std::make_unique<std::ostream>(&buf));
        writer.WriteRow({"it's"});
        writer.Quote(u'\'');
        writer.WriteRow({"it's", "a\"b"});
        writer.Delimiter(u';');
        writer.WriteRow({"a;b", "c\td"});
    }
    EXPECT_EQ(buf.str(), "it's\r\n'it''s'\ta\"b\r\n'a;b';c\td\r\n");
}

TEST(CsvFileWriter, ReadBackGivesSameCells) {
    const Rows rows{{"\xEF\xBB\xBFh1", "h2", "h3"},
                    {"a\"b", "c\td", "\"lead"},
                    {"x\r\ny", "p\rq", "m\nn"},
                    {""},
                    {},
                    {"\xE4\xB8\xAD", "", "end\t"}};
    Rows expected = rows;
    // The reader joins the lines of a quoted cell with LF, so CR LF and lone CR do not survive the
    // round trip.
    expected[2] = {"x\ny", "p\nq", "m\nn"};
    expected[3] = {};  // one empty cell writes an empty line
    EXPECT_EQ(readRows(written(rows)), expected);
}

TEST(CsvFileWriter, StaticWriteAllUsesEncodingAndItsBom) {
    quilltest::TempDir dir;
    const Rows rows{{"\xC3\xA9", "b"}, {"c\"", ""}};
    // The UTF-32 marks contain zero bytes, so those strings are built with an explicit length.
    // Built from the literal alone they would stop at the first zero.
    const struct {
        engine::TextEncoding encoding;
        std::string bom;
    } cases[] = {{engine::TextEncoding::utf8(), "\xEF\xBB\xBF"},
                 {engine::TextEncoding::utf8WithoutBom(), ""},
                 {engine::TextEncoding::utf16LE(), "\xFF\xFE"},
                 {engine::TextEncoding::utf16BE(), "\xFE\xFF"},
                 {engine::TextEncoding::utf32LE(), std::string("\xFF\xFE\0\0", 4)},
                 {engine::TextEncoding::utf32BE(), std::string("\0\0\xFE\xFF", 4)}};
    for (const auto& c : cases) {
        const auto path = dir.path() / "out.txt";
        // Every case reuses the same path, so each call has to replace the file of the previous
        // one.
        tdx::CsvFileWriter::WriteAll(rows, path, c.encoding);
        const std::string bytes = quilltest::readText(path);
        EXPECT_EQ(bytes.substr(0, c.bom.size()), c.bom) << c.encoding.name();
        EXPECT_EQ(tdx::CsvFileReader::ReadAll(path, c.encoding), rows) << c.encoding.name();
    }
}

TEST(CsvFileWriter, PathFormEmptiesFileAndWritesWithoutBom) {
    quilltest::TempDir dir;
    const auto path = dir.path() / "t.txt";
    // The old text is longer than the five bytes written later, so any remainder would show in the
    // final comparison. The temporary stream closes the file before the writer opens it.
    std::ofstream(path) << "old content that is longer";
    {
        tdx::CsvFileWriter writer(path);
        writer.WriteRow({"a", "b"});
        writer.Dispose();
        writer.Dispose();
        EXPECT_THROW(writer.WriteRow({"c"}), engine::MissingObjectError);
    }
    EXPECT_EQ(quilltest::readText(path), "a\tb\r\n");
    // Missing parent folders are an error and are not created.
    EXPECT_THROW(tdx::CsvFileWriter(dir.path() / "no" / "such" / "dir.txt"), engine::IoError);
}

TEST(CsvFileWriter, AStreamThatFailedToOpenIsRefusedLikeAFileThatCannotBeCreated) {
    quilltest::TempDir dir;
    std::vector<std::unique_ptr<std::ostream>> streams;
    streams.push_back(std::make_unique<std::ofstream>(dir.path() / "no" / "such" / "t.txt"));
    streams.push_back(std::make_unique<std::ofstream>(dir.path()));  // a folder
    // Never opened, yet without any error flag set.
    streams.push_back(std::make_unique<std::ofstream>());
    for (auto& stream : streams) {
        EXPECT_THROW(tdx::CsvFileWriter{std::move(stream)}, engine::IoError);
    }
    // The refused paths must not leave a folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "no"));
}

}  // namespace
