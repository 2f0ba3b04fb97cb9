#include "launcher/StoredFiles.h"

#include <utility>

#include "engine/base/Errors.h"
#include "net/Md5Batch.h"

StoredFiles::StoredFiles(const std::string& folder, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (stored_.contains(name)) {
            continue;
        }
        std::string path = folder;
        path += '/';
        path += name;
        try {
            if (std::optional<engine::MappedFile> file = engine::MappedFile::open(path)) {
                stored_.emplace(name, Stored{std::move(*file), {}});
            }
        } catch (const engine::IoError&) {
            // Its entry opens it again and fails there, in its turn.
        }
    }
    std::vector<const engine::MappedFile*> files;
    files.reserve(stored_.size());
    for (const auto& [name, stored] : stored_) {
        files.push_back(&stored.file);
    }
    std::vector<std::string> hashes = net::Md5Batch::hexOf(files);
    auto hash = hashes.begin();
    for (auto& [name, stored] : stored_) {
        stored.hash = std::move(*hash++);
    }
}

std::optional<StoredFiles::Stored> StoredFiles::take(const std::string& name) {
    auto found = stored_.find(name);
    if (found == stored_.end()) {
        return std::nullopt;
    }
    std::optional<Stored> taken(std::move(found->second));
    stored_.erase(found);
    return taken;
}
