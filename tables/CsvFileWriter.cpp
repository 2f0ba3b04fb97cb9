/*
 * Turns rows of cells into delimited text and passes it piece by piece to a text writer that it
 * owns. The path and stream constructors delegate to the one that takes a writer, so null is
 * rejected in one place. Each row reads the shared SpecialChars afresh before its first cell, so a
 * changed delimiter or quote applies to whole rows. Once disposed, the object holds no writer and
 * refuses further rows.
 */
#include "tables/CsvFileWriter.h"

#include "engine/Log.h"
#include "engine/base/Errors.h"

namespace tdx {

CsvFileWriter::CsvFileWriter(std::unique_ptr<engine::TextWriter> writer)
    : Writer(std::move(writer)) {
    if (!Writer) {
        throw engine::ArgumentError("writer is missing");
    }
}

CsvFileWriter::CsvFileWriter(std::unique_ptr<std::ostream> stream)
    : CsvFileWriter(std::make_unique<engine::TextWriter>(std::move(stream),
                                                         engine::TextEncoding::utf8WithoutBom())) {}

CsvFileWriter::CsvFileWriter(const std::filesystem::path& path)
    : CsvFileWriter(
          std::make_unique<engine::TextWriter>(path, engine::TextEncoding::utf8WithoutBom())) {}

CsvFileWriter::~CsvFileWriter() {
    // An exception that left the destructor would end the program, so it stops here.
    try {
        Dispose();
    } catch (const std::exception& e) {
        engine::Log::error(std::string("table writer could not finish: ") + e.what());
    }
}

void CsvFileWriter::Dispose() {
    if (!Writer) {
        return;
    }
    // Writer is emptied before close() runs, so if close() throws, the destructor's own Dispose()
    // finds nothing and does not close again.
    auto writer = std::move(Writer);
    writer->close();
}

void CsvFileWriter::WriteRow(const Row& columns) {
    if (!Writer) {
        throw engine::MissingObjectError("the table writer is disposed");
    }
    const std::string quote = utf8Of(SpecialChars[1]);
    if (!OneQuote || *OneQuote != quote) {
        // A changed quote character takes effect from this row on.
        OneQuote = quote;
        TwoQuotes = quote + quote;
        QuotedFormat = quote + "{0}" + quote;
    }
    for (int i = 0; i < 4; ++i) {
        special_[i] = utf8Of(SpecialChars[i]);
    }
    const std::string& delimiter = special_[0];

    bool first = true;
    for (const std::string& cell : columns) {
        if (!first) {
            Writer->write(delimiter);
        }
        first = false;
        // A leading U+FEFF is quoted: unquoted at the start of a text it would read back as a
        // byte-order mark and be lost.
        bool special = cell.starts_with("\xEF\xBB\xBF");
        for (const std::string& s : special_) {
            if (!s.empty() && cell.find(s) != std::string::npos) {
                special = true;
                break;
            }
        }
        if (!special) {
            Writer->write(cell);
            continue;
        }
        scratch_.clear();
        // An empty quote would be found at position 0 over and over, and the loop below would
        // never end.
        if (OneQuote->empty()) {
            scratch_ = cell;
        } else {
            // With the quote ' the cell a'b is copied as a, then '', then b from position 2 on,
            // and goes out as 'a''b'.
            std::size_t at = 0;
            for (std::size_t q; (q = cell.find(*OneQuote, at)) != std::string::npos;) {
                scratch_.append(cell, at, q - at);
                scratch_.append(*TwoQuotes);
                at = q + OneQuote->size();
            }
            scratch_.append(cell, at, std::string::npos);
        }
        Writer->write(*OneQuote);
        Writer->write(scratch_);
        Writer->write(*OneQuote);
    }
    // A row without cells and a row of one empty cell both come out as this line end alone.
    Writer->write("\r\n");
}

void CsvFileWriter::WriteAll(const std::vector<Row>& dataGrid) {
    for (const Row& row : dataGrid) {
        WriteRow(row);
    }
}

void CsvFileWriter::WriteAll(const std::vector<Row>& dataGrid, const std::filesystem::path& path,
                             const engine::TextEncoding& encoding) {
    CsvFileWriter writer(std::make_unique<engine::TextWriter>(path, encoding));
    writer.WriteAll(dataGrid);
    // Closing here lets a failure reach the caller, where the destructor would only log it.
    writer.Dispose();
}

}  // namespace tdx
