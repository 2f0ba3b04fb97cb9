#include "net/Utility.h"

#include <exception>
#include <filesystem>

#include "engine/Log.h"
#include "engine/io/MappedFile.h"
#include "engine/io/PosixIo.h"
#include "net/FlatZipWriter.h"
#include "net/Gzip.h"
#include "net/Md5.h"
#include "net/ZipExtractor.h"

std::string Utility::GetFileHash(const std::string& filePath) {
    const auto file = engine::MappedFile::open(filePath);
    return file ? net::Md5::of(*file) : "";
}

std::optional<std::vector<std::uint8_t>> Utility::UnZipFile(const std::string& zipFilePath) {
    const auto file = engine::MappedFile::open(zipFilePath);
    if (!file) {
        return std::nullopt;
    }
    return net::Gzip::decompress(*file);
}

bool Utility::UnZipFileToFiles(const std::string& zipFilePath, const std::string& destPath) {
    std::error_code ec;
    std::filesystem::create_directories(destPath, ec);
    if (ec) {
        engine::posix::throwIo("cannot create folder", destPath, ec.value());
    }
    if (!engine::posix::isRegularFile(zipFilePath)) {
        return false;
    }
    try {
        net::ZipExtractor::extract(zipFilePath, destPath);
        return true;
    } catch (const std::exception&) {
        engine::Log::error("unzip fail: " + zipFilePath);
        return false;
    }
}

void Utility::ZipToFile(const std::vector<std::uint8_t>& data, const std::string& zipFilePath) {
    net::Gzip::compressToFile(data, zipFilePath);
}

void Utility::ZipFilesToZipFile(const std::string& zipFilePath,
                                const std::vector<std::string>& files) {
    net::FlatZipWriter::write(zipFilePath, files);
}
