/*
 * Starts serve-host as a child process with command lines and folders that must make it fail, then
 * compares exit status, first error line and standard output. A table covers the refusals whose
 * message is known word for word. The start that nginx itself refuses is checked apart, since part
 * of that message is nginx's own. A last run checks that asking for help is no error.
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

TEST(ServeHost, RefusesBadCommandLinesAndSaysWhyItCannotStart) {
    quilltest::TempDir dir;
    const std::string www = (dir.path() / "www").string();
    fs::create_directories(www);
    // Not created here: the check after the table relies on its absence.
    const std::string state = (dir.path() / "state").string();
    // The folder exists, so its name, not a missing folder, is what gets refused.
    const std::string quoted = (dir.path() / "a\"b").string();
    fs::create_directories(quoted);
    const std::string lockedState = (dir.path() / "locked-state").string();
    fs::create_directories(lockedState);
    // Without the write bit the folder can be entered and listed, but nothing can be created in
    // it.
    fs::permissions(lockedState, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string lockedParent = (dir.path() / "locked-parent").string();
    fs::create_directories(lockedParent);
    // Here the state folder itself is still to be made, so the failing step is making it, not
    // writing in it.
    fs::permissions(lockedParent, fs::perms::owner_read | fs::perms::owner_exec);
    // A state folder where nginx's error log would go is a folder: nginx itself refuses to start.
    const std::string brokenState = (dir.path() / "broken-state").string();
    fs::create_directories(brokenState + "/error.log");

    const struct {
        std::vector<std::string> args;
        int status;
        std::string line;
    } cases[] = {
        {{}, 64, "serve-host: takes ROOT and STATE_DIR"},
        {{www}, 64, "serve-host: takes ROOT and STATE_DIR"},
        {{www, state, "extra"}, 64, "serve-host: takes ROOT and STATE_DIR"},
        {{"--port", "8443", www, state}, 64, "serve-host: unknown option --port"},
        {{"--stop"}, 64, "serve-host: --stop takes one STATE_DIR"},
        {{(dir.path() / "none").string(), state},
         64,
         "serve-host: ROOT " + (dir.path() / "none").string() + ": not a folder"},
        {{quoted, state},
         64,
         "serve-host: ROOT " + quoted +
             ": a path nginx cannot take (quote, backslash, $, ;, brace or line end)"},
        {{www, lockedState},
         1,
         "serve-host: cannot write in the state folder " + lockedState + ": Permission denied"},
        {{www, lockedParent + "/state"},
         1,
         "serve-host: cannot make the state folder " + lockedParent + "/state: Permission denied"},
    };
    for (const auto& c : cases) {
        const ToolRun run(QUILL_SERVE_HOST, c.args);
        EXPECT_EQ(run.status, c.status) << c.line;
        EXPECT_EQ(run.firstErrorLine(), c.line);
        EXPECT_EQ(run.out, "") << c.line;
    }
    // Several refused runs named this folder, so a bad command line must be found before the state
    // folder is made.
    EXPECT_FALSE(fs::exists(state));

    const ToolRun broken(QUILL_SERVE_HOST, {www, brokenState});
    EXPECT_EQ(broken.status, 1);
    EXPECT_TRUE(broken.firstErrorLine().starts_with("serve-host: nginx did not start: "))
        << broken.err;
    // The middle of the line is nginx's wording, so only the file it has to name is looked for.
    EXPECT_NE(broken.firstErrorLine().find("error.log"), std::string::npos) << broken.err;
    EXPECT_TRUE(broken.firstErrorLine().ends_with("; see " + brokenState + "/start.log"));
    EXPECT_EQ(broken.out, "");
    ToolRun(QUILL_SERVE_HOST, {"--stop", brokenState});

    const ToolRun help(QUILL_SERVE_HOST, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("usage: serve-host ROOT STATE_DIR\n")) << help.out;
    EXPECT_EQ(help.err, "");
}

}  // namespace
