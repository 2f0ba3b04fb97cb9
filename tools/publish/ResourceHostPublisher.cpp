#include "tools/publish/ResourceHostPublisher.h"

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/FileBytes.h"
#include "net/Utility.h"

namespace fs = std::filesystem;

ResourceHostPublisher::ResourceHostPublisher(fs::path documentRoot)
    : documentRoot_(std::move(documentRoot)) {}

fs::path ResourceHostPublisher::rootFolder() const {
    return documentRoot_ / "Quillmoor" / "Android";
}

fs::path ResourceHostPublisher::baseFolder(const std::string& base) const {
    return rootFolder() / base;
}

void ResourceHostPublisher::writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path.string());
    }
}

void ResourceHostPublisher::writeDebugUsers(const std::string& text) const {
    writeText(rootFolder() / "debug_users.txt", text);
}

void ResourceHostPublisher::writeDebugVersions(const std::string& text) const {
    writeText(rootFolder() / "debug_version.txt", text);
}

void ResourceHostPublisher::writeUpdateConfig(const std::string& channel,
                                              const std::string& json) const {
    writeText(rootFolder() / "1.0" / ("update_config_" + channel + ".json"), json);
}

void ResourceHostPublisher::publishModules(const std::vector<File>& dlls,
                                           const std::vector<File>& aots, bool zip,
                                           const std::string& base) const {
    const fs::path hot = baseFolder(base) / "HotUpdate";
    auto store = [&](const std::vector<File>& files, const char* folder) {
        nlohmann::json list = nlohmann::json::array();
        for (const File& f : files) {
            const fs::path target = hot / folder / f.name;
            fs::create_directories(target.parent_path());
            if (zip) {
                Utility::ZipToFile(f.bytes, target.string());
            } else {
                std::ofstream out(target, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(f.bytes.data()),
                          static_cast<std::streamsize>(f.bytes.size()));
                if (!out) {
                    throw std::runtime_error("cannot write " + target.string());
                }
            }
            list.push_back({{"file", f.name}, {"hash", Utility::GetFileHash(target.string())}});
        }
        return list;
    };
    nlohmann::json manifest;
    manifest["zip"] = zip;
    manifest["dlls"] = store(dlls, "Codes");
    manifest["aots"] = store(aots, "AOTs");
    writeText(hot / "hot_files.json", manifest.dump(2));
}

void ResourceHostPublisher::publishCatalog(const fs::path& catalogFolder,
                                           const std::string& base) const {
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(catalogFolder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().string());
        }
    }
    std::sort(files.begin(), files.end());
    const fs::path archive = baseFolder(base) / "catalog.zip";
    Utility::ZipFilesToZipFile(archive.string(), files);
    writeText(baseFolder(base) / "catalog_hash.txt", Utility::GetFileHash(archive.string()));
}

ResourceHostPublisher::File ResourceHostPublisher::readFile(const fs::path& path) {
    return File{path.filename().string(), engine::readFileBytes(path.string())};
}
