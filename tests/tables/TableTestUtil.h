/*
 * Names rows of text cells for the table tests and reads a whole text into them through a string
 * stream, in NoColumns mode by default.
 */
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tables/CsvFileReader.h"

namespace tabletest {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

inline Rows readRows(const std::string& text,
                     tdx::EmptyLineBehavior mode = tdx::EmptyLineBehavior::NoColumns) {
    tdx::CsvFileReader reader(std::make_unique<std::istringstream>(text), mode);
    Rows rows;
    reader.ReadAll(rows);
    return rows;
}

}  // namespace tabletest
