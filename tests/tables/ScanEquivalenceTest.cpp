// The table reader's scanning against the byte-by-byte scanning it replaced: every input, the
// fuzzing seeds and a large generated corpus, must read into the same rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>

#include "tests/support/TestEnv.h"
#include "tests/tables/ReferenceScanner.h"
#include "tests/tables/TableTestUtil.h"

namespace tabletest {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Mode = tdx::EmptyLineBehavior;

const engine::TextEncoding& encodingOf(int pick) {
    static const engine::TextEncoding encodings[] = {
        engine::TextEncoding::utf8(), engine::TextEncoding::utf16LE(),
        engine::TextEncoding::utf16BE(), engine::TextEncoding::utf32LE()};
    return encodings[pick & 3];
}

Rows readFromBytes(const Bytes& bytes, const engine::TextEncoding& encoding, Mode mode) {
    tdx::CsvFileReader reader(std::make_unique<engine::TextReader>(bytes, encoding), mode);
    Rows rows;
    Row row;
    while (reader.ReadRow(row))
        rows.push_back(row);
    return rows;
}

// The same bytes through a stream, which the reader reads in chunks of its own size.
Rows readFromStream(const Bytes& bytes, Mode mode) {
    auto stream = std::make_unique<std::istringstream>(std::string(bytes.begin(), bytes.end()));
    tdx::CsvFileReader reader(std::move(stream), mode);
    Rows rows;
    Row row;
    while (reader.ReadRow(row))
        rows.push_back(row);
    return rows;
}

// Every mode and encoding; the reference also reads in small chunks, so that a line end, a
// quote or a character split across two reads is met everywhere.
void expectSameRows(const Bytes& bytes, const std::string& label) {
    for (int pick = 0; pick < 4; ++pick) {
        for (const Mode mode :
             {Mode::NoColumns, Mode::EmptyColumn, Mode::Ignore, Mode::EndOfFile}) {
            const engine::TextEncoding& encoding = encodingOf(pick);
            const Rows expected = referenceRows(bytes, encoding, mode);
            ASSERT_EQ(readFromBytes(bytes, encoding, mode), expected)
                << label << ", encoding " << pick << ", mode " << static_cast<int>(mode);
            if (pick == 0) {
                ASSERT_EQ(readFromStream(bytes, mode), expected) << label << " as a stream";
                ASSERT_EQ(referenceRows(bytes, encoding, mode, 61), expected)
                    << label << ": the reference itself depends on its reads";
            }
        }
    }
}

TEST(ScanEquivalence, FuzzSeedsReadAsBefore) {
    const fs::path corpus =
        fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "corpus" / "tables";
    std::size_t seen = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const std::string text = quilltest::readText(entry.path());
        const Bytes bytes(text.begin(), text.end());
        expectSameRows(bytes, entry.path().filename().string());
        if (!bytes.empty()) {
            // As the fuzz target reads it: the first byte picks the encoding and the mode.
            const Bytes body(bytes.begin() + 1, bytes.end());
            const Mode mode = static_cast<Mode>((bytes[0] >> 3) & 3);
            EXPECT_EQ(readFromBytes(body, encodingOf(bytes[0]), mode),
                      referenceRows(body, encodingOf(bytes[0]), mode))
                << entry.path();
        }
        ++seen;
    }
    EXPECT_GT(seen, 0u) << corpus;
}

// Texts made of what the scanner looks for and what it must pass over: delimiters, quotes, all
// three line ends, ASCII runs long and short, characters of two to four bytes, bytes that are not
// UTF-8 (stray continuations, overlong forms, surrogates, cut sequences), byte-order marks.
Bytes generated(std::mt19937& rng, std::size_t length) {
    static const std::vector<std::string> pieces = {
        "\t",
        "\t",
        "\"",
        "\"\"",
        "\r",
        "\n",
        "\r\n",
        "a",
        "cell",
        " ",
        "0123456789abcdef",
        "a longer stretch of plain ASCII text that fills several blocks",
        "\xC3\xA9",
        "\xE9\xBE\x99",
        "\xF0\x9F\x98\x80",
        "\x80",
        "\xC0\xAF",
        "\xED\xA0\x80",
        "\xF5",
        "\xE9\xBE",
        "\xF0\x9F",
        "\xFF",
        std::string(1, '\0'),
        "\xEF\xBB\xBF"};
    static const std::vector<std::string> starts = {"", "", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    Bytes out;
    const std::string& start = starts[rng() % starts.size()];
    out.insert(out.end(), start.begin(), start.end());
    while (out.size() < length) {
        const std::string& piece = pieces[rng() % pieces.size()];
        out.insert(out.end(), piece.begin(), piece.end());
    }
    return out;
}

TEST(ScanEquivalence, GeneratedCorpusReadsAsBefore) {
    std::mt19937 rng(20260101);
    for (int i = 0; i < 600; ++i) {
        const std::size_t length = i < 300 ? rng() % 64 : rng() % 4096;
        expectSameRows(generated(rng, length), "generated text " + std::to_string(i));
        if (HasFatalFailure())
            return;
    }
    // Longer than one read of the text reader, several times over.
    for (int i = 0; i < 4; ++i) {
        expectSameRows(generated(rng, (1u << 20) + rng() % 4096), "long text " + std::to_string(i));
        if (HasFatalFailure())
            return;
    }
}

// Rows after the first are scanned a window of 64 bytes at a time from the row's start. Each
// pair of bytes that a row's reading steps over together (a doubled quote, a CR LF inside a
// quoted cell, the quote that opens a cell after a delimiter, a row's CR LF) is placed at every
// offset around the first two window boundaries, so that one half ends a window and the other
// starts the next.
TEST(ScanEquivalence, PairsAcrossScanWindows) {
    const std::vector<std::string> pieces = {"\"a\"\"b\"", "\"a\r\nb\"", "\t\"q\"",
                                             "\r\n",       "\"\"\"\"",   "\"a\rb\"c"};
    for (const std::string& piece : pieces) {
        for (std::size_t lead = 50; lead < 140; ++lead) {
            const std::string text =
                "first\r\n" + std::string(lead, 'x') + "\t" + piece + "\tz\r\nnext\trow\r\n";
            const Bytes bytes(text.begin(), text.end());
            ASSERT_EQ(readFromBytes(bytes, encodingOf(0), Mode::NoColumns),
                      referenceRows(bytes, encodingOf(0), Mode::NoColumns))
                << "piece " << ::testing::PrintToString(piece) << " after " << lead << " bytes";
        }
    }
}

}  // namespace
}  // namespace tabletest
