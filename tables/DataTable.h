#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Culture.h"
#include "engine/Vec.h"
#include "engine/base/Errors.h"
#include "tables/CellParse.h"
#include "tables/EnumNames.h"

namespace tdx {

class CsvFileReader;

// A table of text cells with typed getters. A cell is addressed by its 0-based row and column.
// Numbers are read by the current culture's symbols.
class DataTable {
public:
    using Row = std::vector<std::string>;

    DataTable() = default;

    // Nothing until a reader fills them.
    const std::optional<std::vector<Row>>& rows() const { return rows_; }
    const std::optional<std::vector<std::string>>& columnNames() const { return columnNames_; }
    int columnNumber() const { return columnNumber_; }

    // An empty cell gives the default; row or column outside the table is an OutOfRangeError,
    // a table without rows a MissingObjectError.
    std::string GetString(int row, int col, const std::string& defaultValue = "") const;
    // FormatError unless the cell says True or False (any case).
    bool GetBool(int row, int col, bool defaultValue = false) const;
    // FormatError unless the cell is a whole number; OverflowError beyond 32 bits.
    int GetInt(int row, int col, int defaultValue = 0) const;
    std::int64_t GetLong(int row, int col, std::int64_t defaultValue = 0) const;
    // The default for a cell that is not a number.
    float GetFloat(int row, int col, float defaultValue = 0) const;
    // Two numbers joined by "_"; any other count of parts gives (0, 0), a part that is not a
    // number a FormatError.
    engine::Vec2 GetVector2(int row, int col) const;

    // The enumeration value named by the cell (exact, case-sensitive, as EnumNames<T> lists it)
    // or given by its number; white space around is ignored. An empty cell gives defaultValue;
    // other text fails with FormatError, a number beyond the enumeration's type OverflowError.
    template <class T>
    requires std::is_enum_v<T> T GetEnum(int row, int col, T defaultValue = T{})
    const;

private:
    friend class CsvFileReader;
    const std::string& cell(int row, int col) const;

    std::optional<std::vector<Row>> rows_;
    std::optional<std::vector<std::string>> columnNames_;
    int columnNumber_ = 0;
};

template <class T>
requires std::is_enum_v<T> T DataTable::GetEnum(int row, int col, T defaultValue)
const {
    const std::string& text = cell(row, col);
    if (text.empty()) {
        return defaultValue;
    }
    if constexpr (HasEnumNames<T>) {
        std::string_view s = text;
        while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) {
            s.remove_prefix(1);
        }
        while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) {
            s.remove_suffix(1);
        }
        for (const auto& [name, value] : EnumNames<T>::names) {
            if (name == s) {
                return value;
            }
        }
    }
    using U = std::underlying_type_t<T>;
    std::int64_t value = 0;
    const std::int64_t max = static_cast<std::uint64_t>(std::numeric_limits<U>::max()) >
                                     static_cast<std::uint64_t>(INT64_MAX)
                                 ? INT64_MAX
                                 : static_cast<std::int64_t>(std::numeric_limits<U>::max());
    const std::int64_t min = static_cast<std::int64_t>(std::numeric_limits<U>::min());
    switch (cellparse::parseWhole(text, min, max, value, engine::Culture::current())) {
        case cellparse::WholeResult::Ok:
            return static_cast<T>(static_cast<U>(value));
        case cellparse::WholeResult::Overflow:
            throw engine::OverflowError("'" + text + "' is outside the range of the enumeration");
        case cellparse::WholeResult::Format:
            break;
    }
    throw engine::FormatError("'" + text + "' names no value of the enumeration");
}

}  // namespace tdx
