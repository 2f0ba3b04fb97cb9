/*
 * Runs the publishing tool on inputs made in a temporary directory and judges it by its exit
 * status, its output and the tree of files on the host folder. The fixture prepares one good input
 * of several kinds, and the tests add broken ones. treeOf() takes a snapshot of names and
 * contents, which later runs are compared with to show exactly what changed. Status 64 means that
 * an input or argument was refused, 1 that writing failed; in both cases the host must stay as it
 * was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "net/Md5.h"
#include "tests/support/TestEnv.h"
#include "tests/tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::ToolRun;

// A file's size and MD5, which stand for its bytes.
std::string summary(const std::string& bytes) {
    net::Md5 md5;
    md5.update({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    // For "dev-2" this begins with "5 bytes, MD5 ".
    return std::to_string(bytes.size()) + " bytes, MD5 " + md5.hex();
}

// Every file and folder below `folder` by its relative path (a folder's ends in "/"), with the
// file's summary.
std::map<std::string, std::string> treeOf(const fs::path& folder) {
    // The map sorts the names, so the order in which the iterator meets the files does not matter,
    // and a folder, with its closing "/", comes before what it holds.
    std::map<std::string, std::string> tree;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().lexically_relative(folder).generic_string();
        if (e.is_directory()) {
            tree[name + "/"] = "";
        } else {
            tree[name] = summary(quilltest::readText(e.path()));
        }
    }
    return tree;
}

// A code module, a metadata image, an update configuration and a catalog as a build leaves them.
class PublishTool : public ::testing::Test {
protected:
    void SetUp() override {
        // The image comes from the real tool, so these tests depend on it working. A fatal failure
        // here keeps the test body from running.
        ASSERT_EQ(ToolRun(QUILL_AOT_IMAGE_TOOL, {"--module", "Kv", "--output", image}).status, 0);
        quilltest::writeText(config, "{\"config_chanel\":true}");
        // No step here makes the catalog folder itself; it has to come into being with this file.
        quilltest::writeText(catalog + "/catalog.json", "{\"entries\":[]}");
    }

    std::string path(const std::string& name) const { return (dir.path() / name).string(); }

    // Must stay above the strings: members are initialized in the order of their declaration, and
    // path() reads dir.
    quilltest::TempDir dir;
    const std::string www = path("www");
    const std::string image = path("Kv.dll.bytes");
    const std::string config = path("update_config.json");
    const std::string catalog = path("catalog");
};

TEST_F(PublishTool, RefusesBadCommandLinesAndInputsWritingNothing) {
    const std::string text = path("Game.so");
    quilltest::writeText(text, "not a module\n");
    // An object file, which a build also makes: ELF, but no shared object.
    std::string object = quilltest::readText(QUILL_SAMPLE_GAME);
    // Byte 16 starts the file type in the ELF header: 1 is a relocatable object, 3 a shared one.
    // The rest stays a real module, so the type alone must get it refused.
    object[16] = 1;
    const std::string objectFile = path("Game.o");
    quilltest::writeText(objectFile, object);
    const std::string notJson = path("not-json.json");
    quilltest::writeText(notJson, "config_chanel = true\n");
    const std::string wrongShape = path("wrong-shape.json");
    // Valid JSON with a known key, but text where true or false belongs. With the file that is no
    // JSON and the one whose top level is a list, it must give the same message.
    quilltest::writeText(wrongShape, "{\"isDebug\":\"yes\"}");
    const std::string list = path("list.json");
    quilltest::writeText(list, "[{\"config_chanel\":true}]");
    const std::string emptyCatalog = path("empty-catalog");
    // Folders alone do not make a catalog: without a file in them it is refused as empty.
    fs::create_directories(emptyCatalog + "/only/folders");
    const std::string missing = path("missing.so");

    const std::string shape =
        " is not a JSON object whose release_path and debug_path are text and config_chanel and "
        "isDebug true or false";
    // Starts with a space, so an empty base gives two spaces in the expected line. "1.0/../../.."
    // goes one folder down and three up, ending two above the host folder; an absolute path is
    // refused as well.
    const std::string leaves = " leaves the host folder (give names like 1.0/4)";
    // line is what must follow the program's name on the first line of the error output. The same
    // module given twice is refused because modules are published under their file names in one
    // folder. A channel must be a plain name because it becomes part of one: desktop gives
    // update_config_desktop.json.
    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{"--out", www, "--code", text}, "--code: " + text + " is not a shared object (ELF)"},
        {{"--out", www, "--code", objectFile},
         "--code: " + objectFile + " is not a shared object (ELF)"},
        {{"--out", www, "--code", missing},
         "--code: cannot read " + missing + ": No such file or directory"},
        {{"--out", www, "--code", catalog}, "--code: cannot read " + catalog + ": it is a folder"},
        {{"--out", www, "--code", QUILL_SAMPLE_GAME, "--code", QUILL_SAMPLE_GAME},
         std::string("--code: ") + QUILL_SAMPLE_GAME +
             ": a second file named Quillmoor.SampleGame.so"},
        {{"--out", www, "--aot", text}, "--aot: " + text + " is not a metadata image (BadImage)"},
        {{"--out", www, "--channel", "desktop", "--update-config", notJson},
         "--update-config: " + notJson + shape},
        {{"--out", www, "--channel", "desktop", "--update-config", wrongShape},
         "--update-config: " + wrongShape + shape},
        {{"--out", www, "--channel", "desktop", "--update-config", list},
         "--update-config: " + list + shape},
        {{"--out", www, "--update-config", config}, "--update-config needs --channel"},
        {{"--out", www, "--channel", "desktop", "--debug-users", ""},
         "--channel needs --update-config"},
        {{"--out", www, "--channel", "../desktop", "--update-config", config},
         "--channel: ../desktop is not a plain name"},
        {{"--out", www, "--base", "..", "--catalog", catalog}, "--base: .." + leaves},
        {{"--out", www, "--base", "1.0/../../..", "--catalog", catalog},
         "--base: 1.0/../../.." + leaves},
        {{"--out", www, "--base", "/srv/www", "--catalog", catalog}, "--base: /srv/www" + leaves},
        {{"--out", www, "--base", "", "--catalog", catalog}, "--base: " + leaves},
        {{"--out", www, "--catalog", text}, "--catalog: " + text + " is not a folder"},
        {{"--out", www, "--catalog", emptyCatalog},
         "--catalog: the catalog folder " + emptyCatalog + " holds no file"},
        {{"--out", www, "--zip", "--code", QUILL_SAMPLE_GAME}, "unknown option --zip"},
        {{"--out", www, QUILL_SAMPLE_GAME},
         std::string("unexpected argument ") + QUILL_SAMPLE_GAME},
        {{"--code", QUILL_SAMPLE_GAME}, "--out is required"},
        {{"--out", www, "--code"}, "--code needs a value"},
        {{"--out", www},
         "nothing to publish: give --code, --aot, --catalog, --debug-users, "
         "--debug-versions or --channel with --update-config"},
    };
    for (const auto& c : cases) {
        const ToolRun run(QUILL_PUBLISH, c.args);
        EXPECT_EQ(run.status, 64) << c.line;
        EXPECT_EQ(run.firstErrorLine(), "quill-publish: " + c.line);
        EXPECT_EQ(run.out, "") << c.line;
    }
    // Checked once after all the cases, since they share this folder: had one of them created it,
    // it would still be there.
    EXPECT_FALSE(fs::exists(www));
}

TEST_F(PublishTool, AnswersHelpAndVersion) {
    // Help is an answer, not an error: it goes to the standard output, with status 0 and nothing
    // on the error output.
    const ToolRun help(QUILL_PUBLISH, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("usage: quill-publish --out DIR")) << help.out;
    for (const char* option :
         {"--base", "--no-zip", "--code", "--aot", "--catalog", "--debug-users", "--debug-versions",
          "--channel", "--update-config", "--version", "Exit status"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const ToolRun version(QUILL_PUBLISH, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("quill-publish 1.")) << version.out;
}

// A host published whole, then again with one input, then with a folder it cannot write into.
TEST_F(PublishTool, RepublishingWritesOnlyWhatItIsGivenAndAFailureLeavesTheHostAsItWas) {
    const ToolRun whole =
        ToolRun(QUILL_PUBLISH,
                {"--out", www, "--code", QUILL_SAMPLE_GAME, "--code", QUILL_SAMPLE_PLAIN, "--aot",
                 image, "--catalog", catalog, "--debug-users", "dev-1", "--debug-versions", "9.9.9",
                 "--channel", "desktop", "--update-config", config});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const fs::path root = fs::path(www) / "Quillmoor" / "Android";
    // The one line printed is the platform folder, not the versioned folder below it.
    EXPECT_EQ(whole.out, root.string() + "\n");
    // The state after the full run is the baseline for the rest of the test. The list of names and
    // two of the files are checked directly; the other contents serve for comparison with later
    // snapshots.
    std::map<std::string, std::string> expected = treeOf(www);
    std::vector<std::string> names;
    for (const auto& [name, bytes] : expected) {
        names.push_back(name);
    }
    const std::string a = "Quillmoor/Android/";
    // Without --base the files go below 1.0/4. The channel's configuration sits one level higher,
    // in 1.0, and the two debug lists at the platform folder, so those are shared by what lies
    // below. The names stand in the map's order, in which capitals come before small letters:
    // HotUpdate before catalog.zip.
    EXPECT_EQ(names,
              (std::vector<std::string>{
                  "Quillmoor/", a, a + "1.0/", a + "1.0/4/", a + "1.0/4/HotUpdate/",
                  a + "1.0/4/HotUpdate/AOTs/", a + "1.0/4/HotUpdate/AOTs/Kv.dll.bytes",
                  a + "1.0/4/HotUpdate/Codes/", a + "1.0/4/HotUpdate/Codes/Quillmoor.SampleGame.so",
                  a + "1.0/4/HotUpdate/Codes/Quillmoor.SamplePlain.so",
                  a + "1.0/4/HotUpdate/hot_files.json", a + "1.0/4/catalog.zip",
                  a + "1.0/4/catalog_hash.txt", a + "1.0/update_config_desktop.json",
                  a + "debug_users.txt", a + "debug_version.txt"}));
    EXPECT_EQ(quilltest::readText(root / "debug_users.txt"), "dev-1");
    EXPECT_EQ(quilltest::readText(root / "1.0" / "update_config_desktop.json"),
              "{\"config_chanel\":true}");

    // Only the debug users: the listing, the modules and the rest stay as they are.
    ASSERT_EQ(ToolRun(QUILL_PUBLISH, {"--out", www, "--debug-users", "dev-2"}).status, 0);
    // The baseline is edited by hand instead of being taken again, so a change to another file
    // would show as a difference.
    expected[a + "debug_users.txt"] = summary("dev-2");
    EXPECT_EQ(treeOf(www), expected);

    // The switches are good and the code folder is read-only: nothing changes, not even the
    // switches, which come before the modules.
    const fs::path codes = root / "1.0" / "4" / "HotUpdate" / "Codes";
    // Write permission is taken from the folder, not from the files in it. The module is already
    // there, yet the run fails at creating it, so replacing a module needs write access to its
    // folder. As above, root would not be stopped.
    fs::permissions(codes,
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    const ToolRun readOnly(QUILL_PUBLISH, {"--out", www, "--code", QUILL_SAMPLE_PLAIN,
                                           "--debug-users", "dev-3", "--catalog", catalog});
    // Given back before the checks, so the folder is writable again whatever they find. treeOf()
    // does not look at permissions, so the comparison below is not affected.
    fs::permissions(codes, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(readOnly.status, 1);
    // The start and the end of the line are checked apart, which leaves open what follows the
    // module's name inside the quoted path.
    EXPECT_TRUE(readOnly.firstErrorLine().starts_with(
        "quill-publish: cannot create file '" + (codes / "Quillmoor.SamplePlain.so").string()))
        << readOnly.err;
    EXPECT_TRUE(readOnly.firstErrorLine().ends_with(": Permission denied")) << readOnly.err;
    // The debug users are still dev-2: the good value dev-3 was not kept when the module failed.
    EXPECT_EQ(treeOf(www), expected);

    // A catalog with a file that cannot be read is refused before anything is written.
    const fs::path unreadable = fs::path(catalog) / "locked.bin";
    quilltest::writeText(unreadable, "locked");
    fs::permissions(unreadable, fs::perms::none);
    // The base is a new one, so even a folder made too early would appear in the tree. The debug
    // version is good but must not be written either.
    const ToolRun locked(QUILL_PUBLISH, {"--out", www, "--base", "2.0/1", "--catalog", catalog,
                                         "--debug-versions", "1.0.0"});
    // A file that cannot be read counts as a refused input, hence 64, where the folder that could
    // not be written gave 1.
    EXPECT_EQ(locked.status, 64);
    EXPECT_EQ(locked.firstErrorLine(), "quill-publish: --catalog: cannot read " +
                                           unreadable.string() + ": Permission denied");
    EXPECT_EQ(treeOf(www), expected);
}

}  // namespace
