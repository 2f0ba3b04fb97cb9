#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// File operations shared by the launcher and the downloaded game code: MD5 digest text, gzip of
// a whole file, ZIP extraction and flat ZIP packing. Stateless; every call runs to its end on the
// calling thread.
class Utility {
public:
    Utility() = delete;

    // The file's MD5 as 32 lower-case hex digits; "" when no regular file exists at the path.
    static std::string GetFileHash(const std::string& filePath);

    // The gzip-decompressed content of the file (concatenated members are joined); nothing when
    // no regular file exists there. Data that is not gzip throws engine::FormatError.
    static std::optional<std::vector<std::uint8_t>> UnZipFile(const std::string& zipFilePath);

    // Extracts the archive into destPath (created first), overwriting files of the same path.
    // False when the archive is missing, or after logging "unzip fail: <path>" when extraction
    // fails; an entry that would land outside destPath fails the whole extraction.
    static bool UnZipFileToFiles(const std::string& zipFilePath, const std::string& destPath);

    // Writes data gzip-compressed to zipFilePath, replacing any file there.
    static void ZipToFile(const std::vector<std::uint8_t>& data, const std::string& zipFilePath);

    // Writes a new flat ZIP archive: one deflated entry per file, named by its file-name part.
    static void ZipFilesToZipFile(const std::string& zipFilePath,
                                  const std::vector<std::string>& files);
};
