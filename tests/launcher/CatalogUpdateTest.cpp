// The catalog update: digest comparison, archive fetch and unpack, and its log.
#include "engine/Preferences.h"
#include "net/Utility.h"
#include "tests/launcher/LauncherFixture.h"

namespace launchertest {
namespace {

class CatalogTest : public LauncherTest {
protected:
    std::string catalogFile() const { return (data() / "aa" / "catalog.json").string(); }
    std::string archive() const { return (data() / "down" / "catalog.zip").string(); }
    std::string hashUrl() const { return rootUrl("/1.0/4/catalog_hash.txt"); }
    std::string zipUrl() const { return rootUrl("/1.0/4/catalog.zip"); }
    // The digest URL as its log line shows it: every "https" taken out.
    std::string hashUrlShown() const { return hashUrl().substr(5); }
    std::string storedHash() const {
        return engine::Preferences::current().getString("LocalCatalogHash", "<absent>");
    }
    // Publishes a catalog of two files and gives its digest text.
    std::string publishCatalog(const std::string& version) {
        const auto source = documentRoot.path() / "catalog-source";
        writeText(source / "catalog.json", R"({"version": ")" + version + R"("})");
        writeText(source / "settings.bin", "settings " + version);
        host.publishCatalog(source);
        return readText(host.baseFolder() / "catalog_hash.txt");
    }
    std::vector<std::string> catalogLines() const { return linesBetween(1, 2); }
    std::size_t archiveFetches() const {
        return server.requests(rootPath("/1.0/4/catalog.zip")).size();
    }
};

TEST_F(CatalogTest, FirstStartUnpacksAndTheSameDigestFetchesOnlyTheDigest) {
    const std::string digest = publishCatalog("1");
    ASSERT_EQ(digest.size(), 32u);

    startLauncher();
    EXPECT_EQ(catalogLines(),
              (std::vector<std::string>{
                  "============= " + catalogFile() + " exist:False",
                  "============= download " + hashUrlShown(),
                  "============= download finished " + hashUrl(),
                  "============= serverCatalogHash:" + digest + ", localCatalogHash:",
                  "============= download " + zipUrl(),
                  "============= download finished " + zipUrl(),
                  "============= serverCatalogHash:" + digest + ", localCatalogHash:" + digest,
              }));
    EXPECT_EQ(storedHash(), digest);
    EXPECT_EQ(Utility::GetFileHash(archive()), digest) << "the archive stays after unpacking";
    EXPECT_EQ(readText(catalogFile()), R"({"version": "1"})");
    EXPECT_EQ(readText(data() / "aa" / "settings.bin"), "settings 1");
    EXPECT_TRUE(raised(2));

    startLauncher();
    EXPECT_EQ(catalogLines(),
              (std::vector<std::string>{
                  "============= " + catalogFile() + " exist:True",
                  "============= download " + hashUrlShown(),
                  "============= download finished " + hashUrl(),
                  "============= serverCatalogHash:" + digest + ", localCatalogHash:" + digest,
              }));
    EXPECT_EQ(server.requests(rootPath("/1.0/4/catalog_hash.txt")).size(), 1u);
    EXPECT_EQ(archiveFetches(), 0u);

    // A new catalog on the host is fetched over the old one.
    const std::string next = publishCatalog("2");
    ASSERT_NE(next, digest);
    startLauncher();
    EXPECT_EQ(archiveFetches(), 1u);
    EXPECT_EQ(storedHash(), next);
    EXPECT_EQ(readText(catalogFile()), R"({"version": "2"})");
}

TEST_F(CatalogTest, DigestTextsThatNeverEqualTheStoredOneRefetchOnEveryStart) {
    for (const bool upper : {true, false}) {
        SCOPED_TRACE(upper ? "upper case" : "line feed after the digits");
        engine::Preferences::current().deleteKey("LocalCatalogHash");
        const std::string digest = publishCatalog(upper ? "upper" : "lf");
        std::string shown = digest;
        if (upper) {
            for (char& c : shown) {
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        } else {
            shown += "\n";
        }
        writeText(host.baseFolder() / "catalog_hash.txt", shown);
        for (int start = 0; start < 2; ++start) {
            startLauncher();
            EXPECT_EQ(archiveFetches(), 1u);
            EXPECT_EQ(storedHash(), digest) << "the preference holds the archive's own digest";
            EXPECT_EQ(catalogLines().back(),
                      "============= serverCatalogHash:" + shown + ", localCatalogHash:" + digest);
        }
    }
}

// The digest URL's log line takes out the occurrences of "https" that the URL holds, in one
// pass: "hhttpsttps" shows as "https", not as nothing.
TEST_F(CatalogTest, DigestLineTakesOutEachHttpsOfTheUrlOnce) {
    host.writeUpdateConfig("test", R"({"release_path": ")" + rootUrl("/1.0/hhttpsttps") + R"("})");
    startLauncher();
    const std::string shown = rootUrl("/1.0/https/catalog_hash.txt").substr(5);
    ASSERT_GE(catalogLines().size(), 2u);
    EXPECT_EQ(catalogLines()[1], "============= download " + shown);
}

TEST_F(CatalogTest, DigestThatFailsOrIsEmptyChangesNothing) {
    for (const bool empty : {false, true}) {
        SCOPED_TRACE(empty ? "empty digest" : "failed digest fetch");
        engine::Preferences::current().setString("LocalCatalogHash", "kept");
        if (empty) {
            writeText(host.baseFolder() / "catalog_hash.txt", "");
        }
        writeText(host.baseFolder() / "catalog.zip", "never fetched");
        startLauncher();
        EXPECT_EQ(catalogLines(), (std::vector<std::string>{
                                      "============= " + catalogFile() + " exist:False",
                                      "============= download " + hashUrlShown(),
                                      "============= download finished " + hashUrl(),
                                      "============= serverCatalogHash:, localCatalogHash:kept",
                                  }));
        EXPECT_EQ(archiveFetches(), 0u);
        EXPECT_EQ(storedHash(), "kept");
        EXPECT_TRUE(raised(2));
    }
}

TEST_F(CatalogTest, ArchiveThatIsNotZipLeavesThePreference) {
    const std::string digest = "0123456789abcdef0123456789abcdef";
    writeText(host.baseFolder() / "catalog_hash.txt", digest);
    writeText(host.baseFolder() / "catalog.zip", "this is not a ZIP archive");
    engine::Preferences::current().setString("LocalCatalogHash", "old");

    startLauncher();
    EXPECT_EQ(catalogLines(),
              (std::vector<std::string>{
                  "============= " + catalogFile() + " exist:False",
                  "============= download " + hashUrlShown(),
                  "============= download finished " + hashUrl(),
                  "============= serverCatalogHash:" + digest + ", localCatalogHash:old",
                  "============= download " + zipUrl(),
                  "============= download finished " + zipUrl(),
                  "unzip fail: " + archive(),
                  "============= serverCatalogHash:" + digest + ", localCatalogHash:old",
              }));
    EXPECT_EQ(storedHash(), "old");
    EXPECT_TRUE(raised(4)) << "a failed catalog update does not stop the start-up";
}

// The archive's folder cannot be made: the fetch's own task ends without calling back, and the
// wait must still end, as a failed fetch.
TEST_F(CatalogTest, FetchThatEndsWithoutCallbackCountsAsFailed) {
    const std::string digest = publishCatalog("1");
    writeText(data() / "down", "a file where the folder should be");

    startLauncher();
    // The engine reports the fetch's failed step on its own line.
    auto lines = catalogLines();
    const auto engineReports = std::erase_if(
        lines, [](const std::string& line) { return line.starts_with("task failed: "); });
    EXPECT_EQ(engineReports, 1u);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "============= " + catalogFile() + " exist:False",
                         "============= download " + hashUrlShown(),
                         "============= download finished " + hashUrl(),
                         "============= serverCatalogHash:" + digest + ", localCatalogHash:",
                         "============= download " + zipUrl(),
                         "============= download finished " + zipUrl(),
                         "============= download FAIL " + zipUrl(),
                     }));
    EXPECT_EQ(storedHash(), "<absent>");
    EXPECT_TRUE(raised(4));
}

}  // namespace
}  // namespace launchertest
