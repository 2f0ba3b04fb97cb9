#pragma once

#include <string>

namespace net {

// Extraction of a ZIP archive into a folder.
class ZipExtractor {
public:
    ZipExtractor() = delete;

    // Extracts every entry under destPath, creating folders and replacing files of the same
    // path. Every name is checked before anything is written: an entry that would land outside
    // destPath fails the whole extraction. Files are reached without following links and each
    // is written beside its target and renamed over it when complete. Failures throw.
    static void extract(const std::string& zipFilePath, const std::string& destPath);
};

}  // namespace net
