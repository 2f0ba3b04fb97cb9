#pragma once

#include <string>
#include <vector>

namespace net {

// Packs files into a new flat ZIP archive: one deflated entry per file, named by its file-name
// part, with its last-write time and mode. Names may repeat; the archive holds both entries.
class FlatZipWriter {
public:
    FlatZipWriter() = delete;

    // Replaces the file at zipFilePath once the archive is complete. A file that cannot be
    // opened (missing, not a regular file, no access) ends the list: the archive is written with
    // the entries before it and the error is rethrown. A failure while an entry is being written
    // (the archive's own storage, or a file that fails midway) leaves no archive at all.
    static void write(const std::string& zipFilePath, const std::vector<std::string>& files);
};

}  // namespace net
