/*
 * Remembers what a publish has put on disk: the staged files in one list, the folders it made in
 * another. The destructor removes whatever is still listed, and a finished commit leaves both
 * lists empty, so nothing is undone after it.
 */
#include "tools/publish/StagedFiles.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

StagedFiles::~StagedFiles() {
    // Passing an error_code keeps the removals from throwing out of the destructor.
    std::error_code ignored;
    for (const auto& file : files_) {
        fs::remove(file.second, ignored);
    }
    std::for_each(madeFolders_.rbegin(), madeFolders_.rend(),
                  [&](const fs::path& folder) { fs::remove_all(folder, ignored); });
}

fs::path StagedFiles::stage(const fs::path& target) {
    const auto known = std::find_if(files_.begin(), files_.end(),
                                    [&](const auto& file) { return file.first == target; });
    if (known != files_.end()) {
        return known->second;
    }
    // The outermost folder that this publish makes, so that a failure takes it away again.
    fs::path outermost;
    // Climbs until a folder exists. For host/2.0/1/a.txt with only host present, `outermost`
    // becomes host/2.0/1 and then host/2.0, whose removal takes the inner folder along.
    for (fs::path p = target.parent_path(); !p.empty() && !fs::exists(p); p = p.parent_path()) {
        outermost = p;
    }
    fs::create_directories(target.parent_path());
    if (!outermost.empty()) {
        madeFolders_.push_back(outermost);
    }
    fs::path staged = target;
    // Appended piece by piece: GCC 12 at -O3 warns -Wrestrict on "." + std::string.
    staged += ".";
    staged += std::to_string(::getpid());
    staged += ".publishing";
    files_.emplace_back(target, staged);
    return staged;
}

void StagedFiles::commit() {
    for (auto file = files_.begin(); file != files_.end(); file = files_.erase(file)) {
        fs::rename(file->second, file->first);
    }
    madeFolders_.clear();
}
