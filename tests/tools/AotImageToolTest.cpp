/*
 * Runs the metadata image tool with good and bad arguments and checks its exit status and what it
 * prints. Status 64 stands for a command line or entry that is refused, 1 for an output that
 * cannot be written, 0 for success. The files it needs are made in a temporary directory, and the
 * refused runs share one output path, so a single look at the end shows whether one of them wrote
 * it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TestEnv.h"
#include "tests/tools/ToolRun.h"

namespace {

namespace fs = std::filesystem;
using quilltest::ToolRun;

TEST(AotImageTool, RefusesBadCommandLinesAndEntriesWritingNothing) {
    quilltest::TempDir dir;
    const std::string out = (dir.path() / "Kv.dll.bytes").string();
    // What a Windows editor saves as "Unicode": UTF-16 with a byte-order mark.
    const std::string utf16 = (dir.path() / "entries-utf16.txt").string();
    // The length is given because the text holds NULs: two bytes of mark and five characters of
    // two bytes make 12.
    quilltest::writeText(utf16, std::string("\xff\xfeL\0i\0s\0t\0\n\0", 12));
    const std::string spaced = (dir.path() / "entries-spaced.txt").string();
    quilltest::writeText(spaced, "List<int>\r\n\r\nMap<int> \r\n");
    const std::string missing = (dir.path() / "missing.txt").string();

    const struct {
        std::vector<std::string> args;
        std::string line;
    } cases[] = {
        {{}, "--module is required"},
        {{"--module", "Kv"}, "--output is required"},
        {{"--output", out}, "--module is required"},
        {{"--module"}, "--module needs a value"},
        {{"--module", "Kv", "--name", "x", "--output", out}, "unknown option --name"},
        {{"--module", "Kv", "List<int>", "--output", out}, "unexpected argument List<int>"},
        {{"--module", "Kv ", "--output", out},
         "--module 'Kv ': not a module name (white space at an end)"},
        {{"--module", "Kv", "--entry", "", "--output", out}, "--entry '': not an entry (empty)"},
        {{"--module", "Kv", "--entry", "Map<int>\tList<int>", "--output", out},
         "--entry 'Map<int>\tList<int>': not an entry (holds a control character)"},
        {{"--module", "Kv", "--entry", "List<\xe9>", "--output", out},
         "--entry 'List<\xe9>': not an entry (not UTF-8 text)"},
        {{"--module", "Kv", "--entries", utf16, "--output", out},
         "--entries " + utf16 + ":1: not an entry (not UTF-8 text)"},
        {{"--module", "Kv", "--entries", spaced, "--output", out},
         "--entries " + spaced + ":3: not an entry (white space at an end)"},
        {{"--module", "Kv", "--entries", missing, "--output", out},
         "--entries: cannot read " + missing + ": No such file or directory"},
        {{"--module", "Kv", "--entries", dir.str(), "--output", out},
         "--entries: cannot read " + dir.str() + ": it is a folder"},
    };
    for (const auto& c : cases) {
        const ToolRun run(QUILL_AOT_IMAGE_TOOL, c.args);
        EXPECT_EQ(run.status, 64) << c.line;
        EXPECT_EQ(run.firstErrorLine(), "quill-aot-image: " + c.line);
    }
    EXPECT_FALSE(fs::exists(out));

    // The folder can be entered but not written, so the arguments are good and the failure comes
    // at the output. This needs a user whom permissions bind; root could create the file.
    const fs::path locked = dir.path() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    const ToolRun readOnly(QUILL_AOT_IMAGE_TOOL,
                           {"--module", "Kv", "--output", (locked / "Kv").string()});
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_EQ(readOnly.firstErrorLine(), "quill-aot-image: cannot create file '" +
                                             (locked / "Kv").string() + "': Permission denied");
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(AotImageTool, AnswersHelpAndVersion) {
    const ToolRun help(QUILL_AOT_IMAGE_TOOL, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_TRUE(help.out.starts_with("usage: quill-aot-image --module NAME")) << help.out;
    // "Exit status" is no option but a part of the help text, looked for in the same way.
    for (const char* option : {"--entry", "--entries", "--output", "--version", "Exit status"}) {
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    }
    const ToolRun version(QUILL_AOT_IMAGE_TOOL, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("quill-aot-image 1.")) << version.out;
}

}  // namespace
