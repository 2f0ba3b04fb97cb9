// Bytes in, rows out: the table reader must take any input without a crash or a sanitizer
// report, and what the writer writes must read back as the same cells (up to line ends).

#include <cstdint>
#include <cstdlib>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/text/TextEncoding.h"
#include "tables/CsvFileReader.h"
#include "tables/CsvFileWriter.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// What a read-back must give: each CR LF or lone CR in a cell is one LF, a row of one empty
// cell is a row without cells.
Rows normalised(Rows rows) {
    for (auto& row : rows) {
        for (auto& cell : row) {
            std::string out;
            for (std::size_t i = 0; i < cell.size(); ++i) {
                if (cell[i] == '\r') {
                    out.push_back('\n');
                    if (i + 1 < cell.size() && cell[i + 1] == '\n')
                        ++i;
                } else {
                    out.push_back(cell[i]);
                }
            }
            cell = out;
        }
        if (row.size() == 1 && row[0].empty())
            row.clear();
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks the encoding asked for and the empty-line mode.
    const std::uint8_t pick = data[0];
    const std::span<const std::uint8_t> body(data + 1, size - 1);
    const engine::TextEncoding encodings[] = {
        engine::TextEncoding::utf8(), engine::TextEncoding::utf16LE(),
        engine::TextEncoding::utf16BE(), engine::TextEncoding::utf32LE()};
    const auto& encoding = encodings[pick & 3];

    const tdx::DataTable table = tdx::CsvFileReader::ReadAll(body, encoding, (pick >> 2) & 1);
    for (std::size_t r = 0; r < table.rows()->size() && r < 8; ++r) {
        const auto& row = (*table.rows())[r];
        for (std::size_t c = 0; c < row.size() && c < 8; ++c) {
            const int ri = static_cast<int>(r), ci = static_cast<int>(c);
            (void)table.GetFloat(ri, ci);
            (void)table.GetString(ri, ci);
            try {
                (void)table.GetLong(ri, ci);
            } catch (const engine::Error&) {
            }
            try {
                (void)table.GetVector2(ri, ci);
            } catch (const engine::Error&) {
            }
            try {
                (void)table.GetBool(ri, ci);
            } catch (const engine::Error&) {
            }
        }
    }

    const auto mode = static_cast<tdx::EmptyLineBehavior>((pick >> 3) & 3);
    tdx::CsvFileReader reader(std::make_unique<engine::TextReader>(body, encoding), mode);
    Rows rows;
    std::vector<std::string> row;
    while (reader.ReadRow(row))
        rows.push_back(row);

    // Only rows read in the default mode round-trip as the format promises.
    if (mode != tdx::EmptyLineBehavior::NoColumns)
        return 0;
    std::stringbuf buf;
    {
        tdx::CsvFileWriter writer(std::make_unique<std::ostream>(&buf));
        writer.WriteAll(rows);
    }
    const std::string text = buf.str();
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    const tdx::DataTable back = tdx::CsvFileReader::ReadAll(bytes, engine::TextEncoding::utf8(), 0);
    if (*back.rows() != normalised(rows))
        std::abort();
    return 0;
}
