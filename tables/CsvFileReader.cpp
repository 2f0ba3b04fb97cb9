#include "tables/CsvFileReader.h"

#include <cstring>

#include "engine/base/Errors.h"
#include "engine/text/ByteScan.h"
#include "tables/SpecialCharFinder.h"

namespace tdx {
namespace {

// Sets `cell` to the n bytes at p, which has readable bytes up to `end`. A short cell is copied as
// a fixed 32 bytes and then cut to length: that costs the same for every length, where copying
// exactly n bytes branches on n and mispredicts as the lengths vary.
void setCell(std::string& cell, const char* p, std::size_t n, const char* end) {
    constexpr std::size_t kFixed = 32;
    if (n <= kFixed && static_cast<std::size_t>(end - p) >= kFixed) {
        cell.assign(p, kFixed);
        cell.erase(n);
    } else {
        cell.assign(p, n);
    }
}

bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// The common case in one pass: reads the row at the start of `text` into `columns` when it lies
// whole in `text` and ends with a line end, its delimiters, quotes and line ends found together a
// window at a time. Returns the bytes the row takes with its line end; 0 leaves the row (an empty
// line, one not yet read whole, special characters that are line ends) to the line-by-line
// reading.
std::size_t readWholeRow(std::string_view text, char delimiter, char quote,
                         CsvFileReader::Row& columns) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (isLineEnd(delimiter) || isLineEnd(quote) || delimiter == quote || begin == end ||
        isLineEnd(*begin)) {
        return 0;
    }
    SpecialCharFinder specials(begin, end, delimiter, quote);
    const char* p = begin;
    std::size_t n = 0;
    for (;;) {
        std::string& cell = n < columns.size() ? columns[n] : columns.emplace_back();
        ++n;
        const bool quoted = p < end && *p == quote;
        const char* q;
        // Unlikely: the compiler then lays the loop out for unquoted cells and keeps their state
        // in registers, which measured faster even for tables with many quoted cells.
        if (quoted) [[unlikely]] {
            // To the next undoubled quote; each line end on the way reads as one LF, and what
            // follows the quote joins the cell.
            cell.clear();
            specials.passAt(p);
            ++p;
            for (;;) {
                q = specials.peek();
                if (q == end) {
                    return 0;
                }
                specials.pass();
                if (*q == delimiter) {
                    continue;
                }
                if (*q == quote) {
                    if (q + 1 == end || q[1] != quote) {
                        cell.append(p, static_cast<std::size_t>(q - p));
                        p = q + 1;
                        break;
                    }
                    // A doubled quote: the cell takes the first of the two.
                    specials.passAt(q + 1);
                    cell.append(p, static_cast<std::size_t>(q + 1 - p));
                    p = q + 2;
                    continue;
                }
                if (*q == '\n') {
                    cell.append(p, static_cast<std::size_t>(q + 1 - p));
                    p = q + 1;
                    continue;
                }
                if (q + 1 == end) {
                    return 0;  // an LF may follow the CR
                }
                cell.append(p, static_cast<std::size_t>(q - p));
                cell.push_back('\n');
                p = q + 1;
                if (*p == '\n') {
                    specials.passAt(p);
                    ++p;
                }
            }
        }
        // To the next delimiter or line end; quotes on the way are content.
        do {
            q = specials.peek();
            if (q == end) {
                return 0;
            }
            specials.pass();
        } while (*q == quote);
        if (quoted) {
            cell.append(p, static_cast<std::size_t>(q - p));
        } else {
            setCell(cell, p, static_cast<std::size_t>(q - p), end);
        }
        if (*q == delimiter) {
            p = q + 1;
            continue;
        }
        const char* next = q + 1;
        if (*q == '\r') {
            if (next == end) {
                return 0;  // an LF may follow
            }
            if (*next == '\n') {
                ++next;
            }
        }
        columns.resize(n);
        return static_cast<std::size_t>(next - begin);
    }
}

}  // namespace

CsvFileReader::CsvFileReader(std::unique_ptr<engine::TextReader> reader,
                             tdx::EmptyLineBehavior emptyLineBehavior)
    : Reader(std::move(reader)), EmptyLineBehavior(emptyLineBehavior) {
    if (!Reader) {
        throw engine::ArgumentError("reader is missing");
    }
}

CsvFileReader::CsvFileReader(std::unique_ptr<std::istream> stream,
                             tdx::EmptyLineBehavior emptyLineBehavior)
    : CsvFileReader(std::make_unique<engine::TextReader>(std::move(stream)), emptyLineBehavior) {}

CsvFileReader::CsvFileReader(const std::filesystem::path& path,
                             tdx::EmptyLineBehavior emptyLineBehavior)
    : CsvFileReader(std::make_unique<engine::TextReader>(path), emptyLineBehavior) {}

CsvFileReader::~CsvFileReader() = default;

void CsvFileReader::Dispose() {
    CurrLine.reset();
    Reader.reset();
}

void CsvFileReader::refreshSpecials() {
    delimiterChar_ = SpecialChars[0];
    quoteChar_ = SpecialChars[1];
    delimiter_ = utf8Of(delimiterChar_);
    quote_ = utf8Of(quoteChar_);
}

bool CsvFileReader::nextLine() {
    CurrLine = Reader->readLine();
    CurrPos = 0;
    return CurrLine.has_value();
}

void CsvFileReader::readUnquoted(std::string& cell) {
    const std::string_view line = *CurrLine;
    std::size_t end;
    if (delimiter_.size() == 1) {
        const char* p = line.data() + CurrPos;
        end = static_cast<std::size_t>(
            engine::scan::findByte(line.data(), p, line.data() + line.size(), delimiter_[0]) -
            line.data());
    } else if (delimiter_.empty()) {
        end = line.size();
    } else {
        end = line.find(delimiter_, CurrPos);
        if (end == std::string_view::npos) {
            end = line.size();
        }
    }
    cell.append(line.data() + CurrPos, end - CurrPos);
    CurrPos = end;
}

void CsvFileReader::readQuoted(std::string& cell) {
    const std::size_t q = quote_.size();
    CurrPos += q;
    for (;;) {
        if (CurrPos >= CurrLine->size()) {
            if (!nextLine()) {
                return;  // unclosed: the cell takes the rest of the text
            }
            cell.push_back('\n');
            continue;
        }
        const std::string_view line = *CurrLine;
        std::size_t at;
        if (q == 1) {
            const char* found = engine::scan::findByte(line.data(), line.data() + CurrPos,
                                                       line.data() + line.size(), quote_[0]);
            at = found == line.data() + line.size() ? std::string_view::npos
                                                    : static_cast<std::size_t>(found - line.data());
        } else {
            at = line.find(quote_, CurrPos);
        }
        if (at == std::string_view::npos) {
            cell.append(line.data() + CurrPos, line.size() - CurrPos);
            CurrPos = line.size();
            continue;
        }
        cell.append(line.data() + CurrPos, at - CurrPos);
        const bool doubled =
            q == 1 ? at + 2 <= line.size() && line[at + 1] == quote_[0]
                   : at + 2 * q <= line.size() && line.compare(at + q, q, quote_) == 0;
        if (doubled) {
            cell.append(quote_);
            CurrPos = at + 2 * q;
            continue;
        }
        CurrPos = at + q;  // the closing quote; what follows up to the delimiter joins the cell
        readUnquoted(cell);
        return;
    }
}

bool CsvFileReader::ReadRow(Row& columns) {
    if (!Reader) {
        throw engine::MissingObjectError("the table reader is disposed");
    }
    if (SpecialChars[0] != delimiterChar_ || SpecialChars[1] != quoteChar_ || delimiter_.empty() ||
        quote_.empty()) {
        refreshSpecials();
    }
    if (delimiter_.size() == 1 && quote_.size() == 1) {
        if (const std::size_t used =
                readWholeRow(Reader->buffered(), delimiter_[0], quote_[0], columns)) {
            Reader->skip(used);
            CurrLine.reset();
            return true;
        }
    }
    for (;;) {
        if (!nextLine()) {
            return false;
        }
        if (!CurrLine->empty()) {
            break;
        }
        switch (EmptyLineBehavior) {
            case tdx::EmptyLineBehavior::Ignore:
                continue;
            case tdx::EmptyLineBehavior::EndOfFile:
                return false;
            case tdx::EmptyLineBehavior::EmptyColumn:
                break;
            case tdx::EmptyLineBehavior::NoColumns:
            default:
                columns.clear();
                return true;
        }
        break;
    }
    std::size_t n = 0;
    if (delimiter_.size() == 1 && quote_.size() == 1) {
        readCells(columns, n);
    } else {
        for (;;) {
            std::string& cell = n < columns.size() ? columns[n] : columns.emplace_back();
            cell.clear();
            const std::string_view line = *CurrLine;
            if (!quote_.empty() && CurrPos < line.size() &&
                line.compare(CurrPos, quote_.size(), quote_) == 0) {
                readQuoted(cell);
            } else {
                readUnquoted(cell);
            }
            ++n;
            if (!CurrLine || CurrPos >= CurrLine->size()) {
                break;
            }
            CurrPos += delimiter_.size();
        }
    }
    columns.resize(n);
    return true;
}

void CsvFileReader::readCells(Row& columns, std::size_t& n) {
    // The common case, kept tight: a one-byte delimiter and quote, most cells short and
    // unquoted, their delimiters found a block at a time.
    const char delimiter = delimiter_[0];
    const char quote = quote_[0];
    const char* begin = CurrLine->data();
    const char* end = begin + CurrLine->size();
    const char* p = begin + CurrPos;
    engine::scan::ByteFinder delimiters(begin, end, delimiter);
    for (;;) {
        std::string& cell = n < columns.size() ? columns[n] : columns.emplace_back();
        ++n;
        if (p < end && *p == quote) {
            CurrPos = static_cast<std::size_t>(p - begin);
            cell.clear();
            readQuoted(cell);
            if (!CurrLine || CurrPos >= CurrLine->size()) {
                return;
            }
            // The cell may have run on to later lines.
            begin = CurrLine->data();
            end = begin + CurrLine->size();
            p = begin + CurrPos + 1;
            delimiters = engine::scan::ByteFinder(begin, end, delimiter);
            continue;
        }
        const char* stop = delimiters.next(p);
        cell.clear();
        cell.append(p, static_cast<std::size_t>(stop - p));
        if (stop == end) {
            CurrPos = CurrLine->size();
            return;
        }
        p = stop + 1;
    }
}

bool CsvFileReader::ReadAll(std::vector<Row>& dataGrid, int scanRows) {
    Row row;
    long long number = 0;
    while (ReadRow(row)) {
        if (++number > scanRows) {
            dataGrid.push_back(row);
        }
    }
    return true;
}

std::vector<CsvFileReader::Row> CsvFileReader::ReadAll(const std::filesystem::path& path,
                                                       const engine::TextEncoding& encoding) {
    CsvFileReader reader(std::make_unique<engine::TextReader>(path, encoding));
    std::vector<Row> rows;
    reader.ReadAll(rows, 0);
    return rows;
}

DataTable CsvFileReader::ReadAll(std::span<const std::uint8_t> bytes,
                                 const engine::TextEncoding& encoding, int scanRows) {
    CsvFileReader reader(std::make_unique<engine::TextReader>(bytes, encoding));
    DataTable table;
    std::vector<Row> rows;
    reader.ReadAll(rows, scanRows);
    table.rows_ = std::move(rows);
    return table;
}

}  // namespace tdx
