#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/text/TextEncoding.h"
#include "engine/text/TextReader.h"
#include "tables/CsvFileCommon.h"
#include "tables/DataTable.h"
#include "tables/EmptyLineBehavior.h"

namespace tdx {

// Reads TAB-separated table text row by row. A cell that starts with the quote runs to the next
// undoubled quote, may hold delimiters and line ends (each read as one LF) and takes the text
// after its closing quote up to the next delimiter. Bad content is read as it stands.
class CsvFileReader : public CsvFileCommon {
public:
    using Row = std::vector<std::string>;

    explicit CsvFileReader(
        std::unique_ptr<engine::TextReader> reader,
        tdx::EmptyLineBehavior emptyLineBehavior = tdx::EmptyLineBehavior::NoColumns);
    // UTF-8 unless a byte-order mark says otherwise; the stream is closed with the reader. A
    // stream that failed to open fails here with IoError, as a missing file does.
    explicit CsvFileReader(
        std::unique_ptr<std::istream> stream,
        tdx::EmptyLineBehavior emptyLineBehavior = tdx::EmptyLineBehavior::NoColumns);
    // Fails here with IoError when the file is missing or unreadable.
    explicit CsvFileReader(
        const std::filesystem::path& path,
        tdx::EmptyLineBehavior emptyLineBehavior = tdx::EmptyLineBehavior::NoColumns);
    ~CsvFileReader() override;
    CsvFileReader(const CsvFileReader&) = delete;
    CsvFileReader& operator=(const CsvFileReader&) = delete;

    // Fills `columns` with the next row's cells, reusing its strings; false at the end.
    bool ReadRow(Row& columns);
    // Appends every row after the first `scanRows` to `dataGrid`; always true.
    bool ReadAll(std::vector<Row>& dataGrid, int scanRows = 0);

    // All rows of the file, header included, decoded with `encoding` unless a byte-order mark
    // chooses another.
    static std::vector<Row> ReadAll(const std::filesystem::path& path,
                                    const engine::TextEncoding& encoding);
    // The rows of in-memory bytes after the first `scanRows`.
    static DataTable ReadAll(std::span<const std::uint8_t> bytes,
                             const engine::TextEncoding& encoding, int scanRows);

    // Releases the text reader and what it reads from; later reads fail with
    // MissingObjectError. A second call does nothing.
    virtual void Dispose();

private:
    void refreshSpecials();
    bool nextLine();
    void readUnquoted(std::string& cell);
    void readQuoted(std::string& cell);
    // Reads the cells of the current line on from column n, for a one-byte delimiter and quote.
    void readCells(Row& columns, std::size_t& n);

    std::unique_ptr<engine::TextReader> Reader;
    std::optional<std::string_view> CurrLine;
    std::size_t CurrPos = 0;
    tdx::EmptyLineBehavior EmptyLineBehavior;

    // UTF-8 forms of the delimiter and quote, kept in step with SpecialChars.
    char16_t delimiterChar_ = 0;
    char16_t quoteChar_ = 0;
    std::string delimiter_;
    std::string quote_;
};

}  // namespace tdx
