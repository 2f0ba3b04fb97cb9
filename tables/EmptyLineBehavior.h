#pragma once

#include <cstdint>

namespace tdx {

// What the table reader makes of a line of zero characters.
enum class EmptyLineBehavior : std::int32_t {
    NoColumns = 0,    // a row without cells
    EmptyColumn = 1,  // a row of one empty cell
    Ignore = 2,       // skipped
    EndOfFile = 3,    // ends the reading
};

}  // namespace tdx
