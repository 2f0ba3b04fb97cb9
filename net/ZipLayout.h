#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/io/FileDescriptor.h"

namespace net {

// The entries of a ZIP archive as its own records place them: the end record (zip64 too), the
// central directory and each entry's local header, checked against each other. Readers differ
// on archives whose records disagree, and the overlap of entries is what zip bombs multiply, so
// such an archive is refused rather than read one way. O(entries): one read per local header.
class ZipLayout {
public:
    ZipLayout() = delete;

    struct Entry {
        std::string name;  // the bytes stored, not re-encoded
        std::uint64_t compressedSize = 0;
    };

    // The directory's entries in their order. Throws engine::FormatError when there is not
    // exactly one end record reaching the end of the file, a name holds a NUL byte, a local
    // header is damaged or names another file than its entry, or an entry's header and data
    // overlap another's or do not lie before the central directory.
    static std::vector<Entry> read(engine::FileDescriptor& archive, const std::string& path);
};

}  // namespace net
