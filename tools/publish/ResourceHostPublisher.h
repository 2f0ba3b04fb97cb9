#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class StagedFiles;

// Lays out a resource host in a folder, as the launcher reads it: the switches under the root,
// and under a resource base the code manifest, the stored modules and metadata images, and the
// catalog archive with its digest. The folder is the host's document root.
class ResourceHostPublisher {
public:
    struct File {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };
    struct UpdateConfig {
        std::string channel;
        std::string json;
    };
    struct Modules {
        std::vector<File> dlls;
        std::vector<File> aots;
        bool zip = true;  // stored gzip-compressed
    };
    // What one publish writes; a part left out leaves its files on the host as they are.
    struct Publication {
        std::optional<std::string> debugUsers = std::nullopt;
        std::optional<std::string> debugVersions = std::nullopt;
        std::optional<UpdateConfig> updateConfig = std::nullopt;
        // The listing "hot_files.json" names exactly these, with the MD5 of each stored file.
        std::optional<Modules> modules = std::nullopt;
        // Every file below the folder, sub-folders included, at its path relative to it.
        std::optional<std::filesystem::path> catalog = std::nullopt;
        std::string base = "1.0/4";
    };

    explicit ResourceHostPublisher(std::filesystem::path documentRoot);

    // The folder behind the resource root URL (".../Quillmoor/Android").
    std::filesystem::path rootFolder() const;
    // The folder behind a resource base given relative to the root ("1.0/4" is the default).
    std::filesystem::path baseFolder(const std::string& base = "1.0/4") const;

    // Writes every file of the publication through a staging name and renames them into place
    // once all are written, the module listing last: a failure leaves the host as it was.
    void publish(const Publication& publication) const;

    // Each of these publishes the one part it names.
    void writeDebugUsers(const std::string& text) const;
    void writeDebugVersions(const std::string& text) const;
    void writeUpdateConfig(const std::string& channel, const std::string& json) const;
    void publishModules(const std::vector<File>& dlls, const std::vector<File>& aots,
                        bool zip = true, const std::string& base = "1.0/4") const;
    // A folder without any file is an error.
    void publishCatalog(const std::filesystem::path& catalogFolder,
                        const std::string& base = "1.0/4") const;
    // The files below `catalogFolder` relative to it, sorted; throws when there is none.
    static std::vector<std::filesystem::path> catalogFiles(
        const std::filesystem::path& catalogFolder);

    static File readFile(const std::filesystem::path& path);

private:
    static void stageText(StagedFiles& staged, const std::filesystem::path& path,
                          const std::string& text);
    void stageModules(StagedFiles& staged, const Modules& modules, const std::string& base) const;
    void stageCatalog(StagedFiles& staged, const std::filesystem::path& catalogFolder,
                      const std::string& base) const;
    static void writeArchive(const std::filesystem::path& archive,
                             const std::filesystem::path& folder,
                             const std::vector<std::filesystem::path>& files);
    std::filesystem::path documentRoot_;
};
