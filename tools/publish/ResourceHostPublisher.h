#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Lays out a resource host in a folder, as the launcher reads it: the switches under the root,
// and under a resource base the code manifest, the stored modules and metadata images, and the
// catalog archive with its digest. The folder is the host's document root.
class ResourceHostPublisher {
public:
    struct File {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    explicit ResourceHostPublisher(std::filesystem::path documentRoot);

    // The folder behind the resource root URL (".../Quillmoor/Android").
    std::filesystem::path rootFolder() const;
    // The folder behind a resource base given relative to the root ("1.0/4" is the default).
    std::filesystem::path baseFolder(const std::string& base = "1.0/4") const;

    void writeDebugUsers(const std::string& text) const;
    void writeDebugVersions(const std::string& text) const;
    void writeUpdateConfig(const std::string& channel, const std::string& json) const;

    // Stores the modules and images (gzip-compressed when `zip`) and writes "hot_files.json" with
    // the MD5 of each stored file, in the given order.
    void publishModules(const std::vector<File>& dlls, const std::vector<File>& aots,
                        bool zip = true, const std::string& base = "1.0/4") const;
    // Packs every file below `catalogFolder`, sub-folders included, into "catalog.zip" at its
    // path relative to the folder, and writes the archive's digest. A folder without any file is
    // an error.
    void publishCatalog(const std::filesystem::path& catalogFolder,
                        const std::string& base = "1.0/4") const;
    // The files below `catalogFolder` relative to it, sorted; throws when there is none.
    static std::vector<std::filesystem::path> catalogFiles(
        const std::filesystem::path& catalogFolder);

    static File readFile(const std::filesystem::path& path);

private:
    static void writeText(const std::filesystem::path& path, const std::string& text);
    static void writeArchive(const std::filesystem::path& archive,
                             const std::filesystem::path& folder,
                             const std::vector<std::filesystem::path>& files);
    std::filesystem::path documentRoot_;
};
