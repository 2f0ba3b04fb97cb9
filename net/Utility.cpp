#include "net/Utility.h"

#include <exception>
#include <filesystem>

#include "engine/Log.h"
#include "net/FlatZipWriter.h"
#include "net/Gzip.h"
#include "net/MappedFile.h"
#include "net/Md5.h"
#include "net/PosixIo.h"
#include "net/ZipExtractor.h"

std::string Utility::GetFileHash(const std::string& filePath) {
    const auto file = net::MappedFile::open(filePath);
    return file ? net::Md5::of(*file) : "";
}

std::optional<std::vector<std::uint8_t>> Utility::UnZipFile(const std::string& zipFilePath) {
    const auto file = net::MappedFile::open(zipFilePath);
    if (!file) {
        return std::nullopt;
    }
    return net::Gzip::decompress(*file);
}

bool Utility::UnZipFileToFiles(const std::string& zipFilePath, const std::string& destPath) {
    std::error_code ec;
    std::filesystem::create_directories(destPath, ec);
    if (ec) {
        net::posix::throwIo("cannot create folder", destPath, ec.value());
    }
    if (!net::posix::isRegularFile(zipFilePath)) {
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
