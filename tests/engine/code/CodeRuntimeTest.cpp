#include "engine/code/CodeRuntime.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <fstream>
#include <sstream>

#include "engine/base/Errors.h"
#include "tests/engine/code/ModuleFiles.h"
#include "tests/support/TestEnv.h"

using engine::CodeModule;
using engine::CodeRuntime;
using quilltest::readModule;

namespace {

CodeModule load(const char* path) {
    return CodeRuntime::loadModule(readModule(path));
}

std::string processMaps() {
    std::ifstream in("/proc/self/maps");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void invokeInit(const CodeModule& module, const std::string& type = "HotFixStart") {
    auto found = module.findType(type);
    ASSERT_TRUE(found);
    auto init = found->findMethod("Init");
    ASSERT_TRUE(init);
    init->invoke();
}

}  // namespace

TEST(CodeRuntime, LoadsFromBytesAndInvokesTheEntry) {
    quilltest::LogCapture log;
    const CodeModule module = load(QUILL_MODULE_SAMPLE_PLAIN);
    ASSERT_TRUE(module);
    EXPECT_EQ(module.fullName(), "Quillmoor.SamplePlain");
    auto greeter = module.findType("SamplePlain::Greeter");
    ASSERT_TRUE(greeter);
    auto hello = greeter->findMethod("Hello");
    ASSERT_TRUE(hello);
    EXPECT_TRUE(hello->isStatic());
    EXPECT_EQ(hello->parameterCount(), 0);
    hello->invoke();
    EXPECT_TRUE(log.contains("Quillmoor.SamplePlain says hello"));
    EXPECT_FALSE(module.findType("HotFixStart"));

    const auto loaded = CodeRuntime::loadedModules();
    EXPECT_NE(std::find(loaded.begin(), loaded.end(), module), loaded.end());
}

TEST(CodeRuntime, MapsTheModuleFromMemoryWithoutAFile) {
    quilltest::TempDir tmp;
    // A path of its own that no one else maps, holding the module's bytes.
    const auto copy = tmp.path() / "copy-of-echo-b.so";
    std::filesystem::copy_file(QUILL_FIXTURE_ECHO_B, copy);
    const auto bytes = readModule(copy.string());
    const auto tmpBefore = std::distance(std::filesystem::directory_iterator(tmp.path()), {});
    const CodeModule module = CodeRuntime::loadModule(bytes);
    ASSERT_TRUE(module);
    const std::string maps = processMaps();
    EXPECT_NE(maps.find("/memfd:code-module"), std::string::npos);
    EXPECT_EQ(maps.find(copy.string()), std::string::npos);
    EXPECT_EQ(maps.find(QUILL_FIXTURE_ECHO_B), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), tmpBefore);
}

// Bytes already in an in-memory file are loaded from that file, which stays sealed.
TEST(CodeRuntime, LoadsFromTheInMemoryFileItIsGiven) {
    const engine::MemoryFile file = engine::MemoryFile::copyOf(readModule(QUILL_FIXTURE_ECHO_A));
    struct stat st {};
    ASSERT_EQ(fstat(file.fd(), &st), 0);
    const char byte = 0;
    EXPECT_EQ(pwrite(file.fd(), &byte, 1, 0), -1) << "the file is sealed against writes";

    ASSERT_TRUE(CodeRuntime::loadModule(file));
    std::istringstream maps(processMaps());
    bool mapped = false;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, perms, offset, device;
        unsigned long inode = 0;
        fields >> range >> perms >> offset >> device >> inode;
        mapped = mapped || (inode == st.st_ino && line.find("/memfd:") != std::string::npos);
    }
    EXPECT_TRUE(mapped) << "the module is mapped from the given file, not a copy";
}

TEST(CodeRuntime, RefusesBytesThatAreNoModule) {
    const auto good = readModule(QUILL_MODULE_SAMPLE_PLAIN);
    std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 200);
    std::vector<std::uint8_t> damaged = good;
    std::fill(damaged.begin() + 64, damaged.end(), 0xAB);  // program headers and all after
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cases = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"garbage", std::vector<std::uint8_t>(4096, 0x5A)},
        {"truncated", truncated},
        {"damaged", damaged},
        {"no description", readModule(QUILL_FIXTURE_UNDESCRIBED)},
        {"other description version", readModule(QUILL_FIXTURE_WRONG_ABI)},
        {"description only in a library it depends on", readModule(QUILL_FIXTURE_BORROWED)},
        {"description that throws a value", readModule(QUILL_FIXTURE_DESCRIBE_THROWS)},
    };
    for (const auto& [label, bytes] : cases) {
        SCOPED_TRACE(label);
        try {
            CodeRuntime::loadModule(bytes);
            ADD_FAILURE() << "loaded";
        } catch (const engine::FormatError& e) {
            EXPECT_NE(std::string(e.what()).find("code module"), std::string::npos) << e.what();
        }
    }
}

TEST(CodeRuntime, FindsTypesByTheirExactFullName) {
    const CodeModule module = load(QUILL_FIXTURE_NAMESPACED);
    EXPECT_FALSE(module.findType("HotFixStart"));
    EXPECT_FALSE(module.findType("hotfixstart"));
    EXPECT_FALSE(module.findType("Fixture"));
    ASSERT_TRUE(module.findType("Fixture::HotFixStart"));
    ASSERT_TRUE(module.findType("Outer::HotFixStart"));

    const CodeModule game = load(QUILL_MODULE_SAMPLE_GAME);
    ASSERT_TRUE(game.findType("HotFixStart"));
    EXPECT_FALSE(game.findType("HotFixStart::Init"));
    EXPECT_FALSE(game.findType("::HotFixStart"));
}

TEST(CodeRuntime, OperationLookupAndInvocationFailures) {
    const CodeModule ambiguous = load(QUILL_FIXTURE_AMBIGUOUS);
    EXPECT_THROW(ambiguous.findType("HotFixStart")->findMethod("Init"), engine::InvocationError);

    const CodeModule noInit = load(QUILL_FIXTURE_NO_INIT);
    EXPECT_FALSE(noInit.findType("HotFixStart")->findMethod("Init"));

    quilltest::LogCapture log;
    const CodeModule shapes = load(QUILL_FIXTURE_SHAPES);
    for (const char* type : {"NonStatic", "WithParams"}) {
        SCOPED_TRACE(type);
        auto init = shapes.findType(type)->findMethod("Init");
        ASSERT_TRUE(init);
        EXPECT_THROW(init->invoke(), engine::InvocationError);
    }
    EXPECT_EQ(shapes.findType("WithParams")->findMethod("Init")->parameterCount(), 2);
    EXPECT_FALSE(shapes.findType("NonStatic")->findMethod("Init")->isStatic());
    EXPECT_TRUE(log.lines().empty()) << "a refused call must not run the operation";

    // An entry with a result: the result is dropped.
    invokeInit(shapes);
    EXPECT_TRUE(log.contains("shapes entry ran"));
}

TEST(CodeRuntime, AnErrorFromTheEntryReachesTheCallerWrapped) {
    quilltest::LogCapture log;
    const CodeModule module = load(QUILL_FIXTURE_THROWS);
    auto init = module.findType("HotFixStart")->findMethod("Init");
    try {
        init->invoke();
        FAIL() << "no error";
    } catch (const engine::InvocationError& e) {
        EXPECT_NE(std::string(e.what()).find("entry failed on purpose"), std::string::npos);
        try {
            std::rethrow_if_nested(e);
            FAIL() << "nothing nested";
        } catch (const std::runtime_error& inner) {
            EXPECT_STREQ(inner.what(), "entry failed on purpose");
        }
    }
    EXPECT_TRUE(log.contains("throwing entry ran"));
}

TEST(CodeRuntime, EachModuleCallsItsOwnEntry) {
    quilltest::LogCapture log;
    const CodeModule a = load(QUILL_FIXTURE_ECHO_A);
    const CodeModule b = load(QUILL_FIXTURE_ECHO_B);
    EXPECT_EQ(a.fullName(), "Quillmoor.Fixture.EchoA");
    EXPECT_EQ(b.fullName(), "Quillmoor.Fixture.EchoB");
    invokeInit(b);
    invokeInit(a);
    invokeInit(b);
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"echo init from B", "echo init from A",
                                                     "echo init from B"}));
}

TEST(CodeRuntime, LoadingAModuleNameTwice) {
    const CodeModule first = load(QUILL_FIXTURE_ECHO_A);
    // The same bytes again: the module already loaded, no second copy.
    EXPECT_EQ(load(QUILL_FIXTURE_ECHO_A), first);
    const auto count = CodeRuntime::loadedModules().size();
    // Other bytes under the same module name: refused, and the first stays as it was.
    EXPECT_THROW(load(QUILL_FIXTURE_ECHO_A_REBUILT), engine::ArgumentError);
    EXPECT_EQ(CodeRuntime::loadedModules().size(), count);
    quilltest::LogCapture log;
    invokeInit(first);
    EXPECT_EQ(log.texts(), std::vector<std::string>{"echo init from A"});
}

TEST(CodeRuntime, EmptyHandlesFailClearly) {
    EXPECT_THROW(CodeModule().fullName(), engine::MissingObjectError);
    EXPECT_THROW(engine::CodeType().findMethod("Init"), engine::MissingObjectError);
    EXPECT_THROW(engine::CodeMethod().invoke(), engine::MissingObjectError);
}
