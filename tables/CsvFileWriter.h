#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/text/TextEncoding.h"
#include "engine/text/TextWriter.h"
#include "tables/CsvFileCommon.h"

namespace tdx {

// Writes rows of table text: cells joined by the delimiter, a cell holding the delimiter, the
// quote, CR or LF quoted with its quotes doubled, every row ended by CR LF.
class CsvFileWriter : public CsvFileCommon {
public:
    using Row = std::vector<std::string>;

    explicit CsvFileWriter(std::unique_ptr<engine::TextWriter> writer);
    // UTF-8 without byte-order mark; the stream is closed with the writer. A stream that failed
    // to open fails here with IoError, as a file that cannot be created does.
    explicit CsvFileWriter(std::unique_ptr<std::ostream> stream);
    // Creates the file or empties an existing one; UTF-8 without byte-order mark.
    explicit CsvFileWriter(const std::filesystem::path& path);
    // Flushes and closes; an error there is logged.
    ~CsvFileWriter() override;
    CsvFileWriter(const CsvFileWriter&) = delete;
    CsvFileWriter& operator=(const CsvFileWriter&) = delete;

    void WriteRow(const Row& columns);
    // Each row in order; nothing is flushed.
    void WriteAll(const std::vector<Row>& dataGrid);
    // Creates or empties the file and writes every row in `encoding`, its byte-order mark first
    // if it has one; flushed and closed at the end.
    static void WriteAll(const std::vector<Row>& dataGrid, const std::filesystem::path& path,
                         const engine::TextEncoding& encoding);

    // Flushes and releases the text writer; later writes fail with MissingObjectError. A second
    // call does nothing.
    virtual void Dispose();

private:
    std::unique_ptr<engine::TextWriter> Writer;
    std::optional<std::string> OneQuote;
    std::optional<std::string> TwoQuotes;
    std::optional<std::string> QuotedFormat;

    std::string special_[4];  // UTF-8 forms of SpecialChars as of the last row
    std::string scratch_;
};

}  // namespace tdx
