/*
 * Reads typed values out of text cells on demand; the table keeps only the text and parses it
 * again at each call. Every getter goes through cell(), which checks the row and then the column,
 * so a default never stands in for a cell that does not exist. Numbers follow the culture that is
 * current during the call, not the one in force when the table was filled.
 */
#include "tables/DataTable.h"

#include <string_view>

namespace tdx {
namespace {

std::string quoted(const std::string& text) {
    return "'" + text + "'";
}

std::int64_t whole(const std::string& text, std::int64_t min, std::int64_t max, const char* what) {
    std::int64_t value = 0;
    switch (cellparse::parseWhole(text, min, max, value, engine::Culture::current())) {
        case cellparse::WholeResult::Ok:
            return value;
        case cellparse::WholeResult::Overflow:
            throw engine::OverflowError(quoted(text) + " is outside the range of " + what);
        case cellparse::WholeResult::Format:
            break;
    }
    throw engine::FormatError(quoted(text) + " is not " + what);
}

}  // namespace

const std::string& DataTable::cell(int row, int col) const {
    if (!rows_) {
        throw engine::MissingObjectError("the table has no rows");
    }
    if (row < 0 || static_cast<std::size_t>(row) >= rows_->size()) {
        throw engine::OutOfRangeError("row " + std::to_string(row) + " is outside the table of " +
                                      std::to_string(rows_->size()) + " rows");
    }
    const Row& r = (*rows_)[static_cast<std::size_t>(row)];
    // Rows may differ in length, so the column is checked against this row alone: with rows of 3
    // and 2 cells, (0, 2) is valid and (1, 2) throws.
    if (col < 0 || static_cast<std::size_t>(col) >= r.size()) {
        throw engine::OutOfRangeError("column " + std::to_string(col) + " is outside row " +
                                      std::to_string(row) + " of " + std::to_string(r.size()) +
                                      " cells");
    }
    return r[static_cast<std::size_t>(col)];
}

std::string DataTable::GetString(int row, int col, const std::string& defaultValue) const {
    const std::string& text = cell(row, col);
    return text.empty() ? defaultValue : text;
}

bool DataTable::GetBool(int row, int col, bool defaultValue) const {
    const std::string& text = cell(row, col);
    if (text.empty()) {
        return defaultValue;
    }
    // The condition asks whether the text was parsed, not what it says, so a parsed false is
    // returned rather than rejected.
    if (auto value = cellparse::parseBool(text)) {
        return *value;
    }
    throw engine::FormatError(quoted(text) + " is not True or False");
}

int DataTable::GetInt(int row, int col, int defaultValue) const {
    const std::string& text = cell(row, col);
    if (text.empty()) {
        return defaultValue;
    }
    // The 32-bit limits keep the cast from losing anything: 3000000000 lies above 2147483647 and
    // ends in OverflowError before it.
    return static_cast<int>(whole(text, INT32_MIN, INT32_MAX, "a 32-bit whole number"));
}

std::int64_t DataTable::GetLong(int row, int col, std::int64_t defaultValue) const {
    const std::string& text = cell(row, col);
    if (text.empty()) {
        return defaultValue;
    }
    return whole(text, INT64_MIN, INT64_MAX, "a 64-bit whole number");
}

float DataTable::GetFloat(int row, int col, float defaultValue) const {
    return cellparse::parseFloat(cell(row, col), engine::Culture::current()).value_or(defaultValue);
}

engine::Vec2 DataTable::GetVector2(int row, int col) const {
    const std::string& text = cell(row, col);
    if (text.empty()) {
        return {};
    }
    const std::size_t cut = text.find('_');
    // Exactly one underscore passes: "1.5_2" is cut at 3 into "1.5" and "2", while "12" and
    // "1_2_3" give the zero vector.
    if (cut == std::string::npos || text.find('_', cut + 1) != std::string::npos) {
        return {};
    }
    const std::string_view s = text;
    const auto& culture = engine::Culture::current();
    auto part = [&](std::string_view p) {
        if (auto v = cellparse::parseFloat(p, culture)) {
            return *v;
        }
        throw engine::FormatError(quoted(std::string(p)) + " of " + quoted(text) +
                                  " is not a number");
    };
    // The parts are parsed in separate statements, so when both are bad the error names the left
    // one.
    const float x = part(s.substr(0, cut));
    const float y = part(s.substr(cut + 1));
    return {x, y};
}

}  // namespace tdx
