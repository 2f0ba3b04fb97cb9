#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/support/TestEnv.h"
#include "tools/publish/StagedFiles.h"

namespace {

namespace fs = std::filesystem;

std::set<std::string> entriesBelow(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        names.insert(e.path().lexically_relative(folder).generic_string());
    }
    return names;
}

// A publish that stops before its commit (its holder goes, as when a write throws) takes away
// what it staged and the folders it made; a commit puts every file in place.
TEST(StagedFiles, AnUncommittedPublishLeavesTheFolderAsItWas) {
    quilltest::TempDir dir;
    const fs::path old = dir.path() / "host" / "debug_users.txt";
    quilltest::writeText(old, "old");
    const fs::path fresh = dir.path() / "host" / "2.0" / "1" / "catalog_hash.txt";
    {
        StagedFiles staged;
        quilltest::writeText(staged.stage(old), "new");
        quilltest::writeText(staged.stage(fresh), "digest");
        EXPECT_EQ(staged.stage(old), staged.stage(old));
    }
    EXPECT_EQ(entriesBelow(dir.path()), (std::set<std::string>{"host", "host/debug_users.txt"}));
    EXPECT_EQ(quilltest::readText(old), "old");

    StagedFiles staged;
    quilltest::writeText(staged.stage(old), "new");
    quilltest::writeText(staged.stage(fresh), "digest");
    staged.commit();
    EXPECT_EQ(entriesBelow(dir.path()),
              (std::set<std::string>{"host", "host/debug_users.txt", "host/2.0", "host/2.0/1",
                                     "host/2.0/1/catalog_hash.txt"}));
    EXPECT_EQ(quilltest::readText(old), "new");
    EXPECT_EQ(quilltest::readText(fresh), "digest");
}

}  // namespace
