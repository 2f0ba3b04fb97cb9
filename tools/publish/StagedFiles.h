#pragma once

#include <filesystem>
#include <utility>
#include <vector>

// The files of one publish. Each is written under a staging name beside its target and renamed
// over the target only once every file is written, in the order they were staged; a publish that
// fails on the way removes what it staged, and the folders it made, so the host stays as it was.
class StagedFiles {
public:
    StagedFiles() = default;
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // The path to write `target`'s new content to; its folder exists. A target staged again gets
    // the same path and keeps its place.
    std::filesystem::path stage(const std::filesystem::path& target);
    // Renames every staged file over its target.
    void commit();

private:
    std::vector<std::pair<std::filesystem::path, std::filesystem::path>> files_;  // target, staged
    std::vector<std::filesystem::path> madeFolders_;
};
