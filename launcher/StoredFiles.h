#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/MappedFile.h"

// The stored files that a manifest list names, each opened and mapped once and all digested
// together before the list is worked through: side by side, they take about the time of the
// largest alone.
class StoredFiles {
public:
    struct Stored {
        engine::MappedFile file;
        std::string hash;
    };

    // `names` are plain file names inside `folder`. A name given twice is opened once; a file
    // that is missing or cannot be opened is left for its entry to find as it would alone.
    StoredFiles(const std::string& folder, const std::vector<std::string>& names);

    // The file stored under `name` with its digest, handed over once: nothing when it was not
    // opened here or was handed over already.
    std::optional<Stored> take(const std::string& name);

private:
    std::map<std::string, Stored, std::less<>> stored_;
};
