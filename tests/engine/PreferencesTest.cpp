#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Player.h"
#include "engine/Preferences.h"
#include "tests/support/TestEnv.h"

TEST(Preferences, PersistAcrossStoresAndSurviveADamagedFile) {
    quilltest::TempDir dir;
    const auto file = dir.path() / "p" / "prefs.json";
    {
        engine::Preferences prefs(file);
        prefs.setString("LocalCatalogHash", "abc");
        prefs.setInt("GhostSHow", 1);
        prefs.save();
    }
    engine::Preferences again(file);
    EXPECT_EQ(again.getString("LocalCatalogHash"), "abc");
    EXPECT_EQ(again.getInt("GhostSHow"), 1);
    EXPECT_EQ(again.getInt("LocalCatalogHash", 7), 7) << "a text is no integer";
    // The temporary file it was written through is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file.parent_path()),
                            std::filesystem::directory_iterator()),
              1);

    std::ofstream(file) << "{ not json";
    quilltest::LogCapture log;
    engine::Preferences damaged(file);
    EXPECT_FALSE(damaged.hasKey("LocalCatalogHash"));
    EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u);
}

TEST(Preferences, WrittenWhenThePlayerQuits) {
    quilltest::TempDir dir;
    engine::Folders folders{dir.path() / "data", dir.path() / "cache", dir.path() / "ro"};
    {
        engine::Player player(folders);
        engine::Preferences::current().setString("k", "v");
        player.quit();
    }
    engine::Preferences read(dir.path() / "data" / "preferences.json");
    EXPECT_EQ(read.getString("k"), "v");
}
