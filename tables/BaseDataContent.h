#pragma once

#include <optional>
#include <string>
#include <vector>

// Base of the game's typed table rows. A row type overrides GetFromTxtData to read its further
// cells, calling this base form for ID and Index.
class BaseDataContent {
public:
    BaseDataContent() = default;
    virtual ~BaseDataContent() = default;

    // The row's first cell as read; nothing until a row was read.
    std::optional<std::string> ID;
    // The first cell as a 32-bit whole number; 0 when it is not one.
    int Index = 0;

    // Sets ID and Index from the first cell; a row without cells is an OutOfRangeError.
    virtual void GetFromTxtData(const std::vector<std::string>& rowData);
};
