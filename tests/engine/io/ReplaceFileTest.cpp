#include <fcntl.h>
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/io/FileDescriptor.h"
#include "engine/io/ReplaceFile.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A file size limit, as a quota sets one: writes past it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

}  // namespace

TEST(ReplaceFile, CommitReplacesTheTargetWholeAndLeavesNothingBeside) {
    quilltest::TempDir dir;
    const fs::path target = dir.path() / "prefs.json";
    quilltest::writeText(target, "old");
    {
        engine::ReplaceFile out(target);
        out.write("new ");
        EXPECT_EQ(quilltest::readText(target), "old") << "the target changes only at commit";
        out.write("text");
        out.commit();
    }
    EXPECT_EQ(quilltest::readText(target), "new text");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"prefs.json"});

    // Inside an open folder, as an extraction that walks folders by descriptor writes.
    const engine::FileDescriptor folder =
        engine::FileDescriptor::open(dir.path(), O_RDONLY | O_DIRECTORY);
    ASSERT_TRUE(folder);
    engine::ReplaceFile inFolder(folder.get(), "prefs.json");
    inFolder.write("in folder");
    inFolder.commit();
    EXPECT_EQ(quilltest::readText(target), "in folder");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"prefs.json"});
}

TEST(ReplaceFile, AFailedWriteLeavesTheOldFileAsItWas) {
    quilltest::TempDir dir;
    const fs::path target = dir.path() / "image.bin";
    quilltest::writeText(target, "old image");

    {
        // The disk refuses the bytes part-way.
        FileSizeLimit limit(4096);
        engine::ReplaceFile out(target);
        EXPECT_THROW(out.write(std::string(8192, 'x')), engine::IoError);
    }
    EXPECT_EQ(quilltest::readText(target), "old image");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"image.bin"});

    // The writer gives up between writes: the holder goes without a commit.
    try {
        engine::ReplaceFile out(target);
        out.write("half");
        throw std::runtime_error("the producer failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(quilltest::readText(target), "old image");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"image.bin"});

    // The rename fails: a folder with content stands at the target's name.
    const fs::path folder = dir.path() / "taken";
    quilltest::writeText(folder / "inside", "kept");
    {
        engine::ReplaceFile out(folder);
        out.write("bytes");
        EXPECT_THROW(out.commit(), engine::IoError);
    }
    EXPECT_EQ(quilltest::readText(folder / "inside"), "kept");
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"image.bin", "taken"}));

    EXPECT_THROW(engine::ReplaceFile(dir.path() / "no" / "folder"), engine::IoError);
}
