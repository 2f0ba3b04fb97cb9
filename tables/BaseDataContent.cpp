#include "tables/BaseDataContent.h"

#include <cstdint>

#include "engine/Culture.h"
#include "engine/base/Errors.h"
#include "tables/CellParse.h"

void BaseDataContent::GetFromTxtData(const std::vector<std::string>& rowData) {
    if (rowData.empty()) {
        throw engine::OutOfRangeError("the row has no cells, so no first cell to key it by");
    }
    ID = rowData[0];
    std::int64_t value = 0;
    const auto result = tdx::cellparse::parseWhole(rowData[0], INT32_MIN, INT32_MAX, value,
                                                   engine::Culture::current());
    Index = result == tdx::cellparse::WholeResult::Ok ? static_cast<int>(value) : 0;
}
