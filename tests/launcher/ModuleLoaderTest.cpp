// The module loader. It keeps every module it loaded for the whole process and starts them all
// again on each call, so its cases run as one sequence in this program of their own.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/base/Errors.h"
#include "engine/code/MetadataImage.h"
#include "launcher/HotAssembly_Load.h"
#include "tests/engine/code/ModuleFiles.h"
#include "tests/support/TestEnv.h"

namespace {

using engine::LogLevel;
using Line = std::pair<LogLevel, std::string>;

std::vector<Line> lines(const quilltest::LogCapture& log) {
    std::vector<Line> out;
    for (const auto& l : log.lines()) {
        out.emplace_back(l.level, l.text);
    }
    return out;
}

Line error(std::string text) {
    return {LogLevel::Error, std::move(text)};
}

Line info(std::string text) {
    return {LogLevel::Info, std::move(text)};
}

OrderedByteMap map(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& items) {
    OrderedByteMap m;
    for (const auto& [name, bytes] : items) {
        m.set(name, bytes);
    }
    return m;
}

std::string loadLine(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    return "Assembly.Load " + name + " " + std::to_string(bytes.size());
}

TEST(ModuleLoader, LoadsSupplementsAndStartsModulesAcrossCalls) {
    quilltest::TestPlayer player;
    quilltest::LogCapture log;
    const OrderedByteMap none;

    {
        SCOPED_TRACE("empty maps");
        HotAssembly_Load::Load(none, none);
        EXPECT_EQ(lines(log), (std::vector<Line>{error("LoadMetadataForAOTAssemblies all 0"),
                                                 error("Assembly.Load all 0")}));
        EXPECT_THROW(HotAssembly_Load::HotUpdateAss(), engine::OutOfRangeError);
        log.clear();
    }

    const auto namespaced = quilltest::readModule(QUILL_FIXTURE_NAMESPACED);
    {
        SCOPED_TRACE("entry types inside a namespace or a type are not the entry");
        HotAssembly_Load::Load(map({{"namespaced.bytes", namespaced}}), none);
        EXPECT_EQ(lines(log), (std::vector<Line>{error("LoadMetadataForAOTAssemblies all 0"),
                                                 error(loadLine("namespaced.bytes", namespaced)),
                                                 error("Assembly.Load all 1")}));
        EXPECT_EQ(HotAssembly_Load::HotUpdateAss().fullName(), "Quillmoor.Fixture.Namespaced")
            << "the first module, with or without an entry";
        log.clear();
    }

    const auto noInit = quilltest::readModule(QUILL_FIXTURE_NO_INIT);
    {
        SCOPED_TRACE("HotFixStart without Init");
        HotAssembly_Load::Load(map({{"no-init.bytes", noInit}}), none);
        EXPECT_EQ(lines(log), (std::vector<Line>{error("LoadMetadataForAOTAssemblies all 0"),
                                                 error(loadLine("no-init.bytes", noInit)),
                                                 error("Manual Init Quillmoor.Fixture.NoInit"),
                                                 error("Assembly.Load all 1")}));
        log.clear();
    }

    const auto echoA = quilltest::readModule(QUILL_FIXTURE_ECHO_A);
    const auto echoB = quilltest::readModule(QUILL_FIXTURE_ECHO_B);
    {
        SCOPED_TRACE("two modules, after a failed and a good supplement");
        const auto good = engine::MetadataImage{"Quillmoor.Aot.Loader", {"List<int>"}}.encode();
        const std::vector<std::uint8_t> broken = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm'};
        HotAssembly_Load::Load(map({{"echo-a.bytes", echoA}, {"echo-b.bytes", echoB}}),
                               map({{"broken.aot", broken}, {"loader.aot", good}}));
        EXPECT_EQ(lines(log),
                  (std::vector<Line>{
                      error("LoadMetadataForAOTAssembly:broken.aot"),
                      info("LoadMetadataForAOTAssembly:broken.aot. mode:SuperSet ret:BadImage"),
                      error("LoadMetadataForAOTAssembly:loader.aot"),
                      info("LoadMetadataForAOTAssembly:loader.aot. mode:SuperSet ret:Ok"),
                      error("LoadMetadataForAOTAssemblies all 2"),
                      error(loadLine("echo-a.bytes", echoA)),
                      error(loadLine("echo-b.bytes", echoB)),
                      // Every module loaded so far is started again, in load order.
                      error("Manual Init Quillmoor.Fixture.NoInit"),
                      error("Manual Init Quillmoor.Fixture.EchoA"),
                      error("echo init from A"),
                      error("Manual Init Quillmoor.Fixture.EchoB"),
                      error("echo init from B"),
                      error("Assembly.Load all 2"),
                  }));
        EXPECT_EQ(HotAssembly_Load::HotUpdateAss().fullName(), "Quillmoor.Fixture.Namespaced");
        log.clear();
    }

    {
        SCOPED_TRACE("an entry that raises an error");
        const auto throws = quilltest::readModule(QUILL_FIXTURE_THROWS);
        const auto game = quilltest::readModule(QUILL_MODULE_SAMPLE_GAME);
        try {
            HotAssembly_Load::Load(map({{"throws.bytes", throws}, {"game.bytes", game}}), none);
            ADD_FAILURE() << "the entry's error must reach the caller";
        } catch (const engine::InvocationError& e) {
            EXPECT_NE(std::string(e.what()).find("entry failed on purpose"), std::string::npos)
                << e.what();
        }
        EXPECT_EQ(lines(log), (std::vector<Line>{
                                  error("LoadMetadataForAOTAssemblies all 0"),
                                  error(loadLine("throws.bytes", throws)),
                                  error(loadLine("game.bytes", game)),
                                  error("Manual Init Quillmoor.Fixture.NoInit"),
                                  error("Manual Init Quillmoor.Fixture.EchoA"),
                                  error("echo init from A"),
                                  error("Manual Init Quillmoor.Fixture.EchoB"),
                                  error("echo init from B"),
                                  error("Manual Init Quillmoor.Fixture.Throws"),
                                  error("throwing entry ran"),
                              }))
            << "later entries are not called and no summary line is written";
    }
}

TEST(ModuleLoader, ReadsWholeFilesOfTheReadOnlyDataFolder) {
    quilltest::TestPlayer player;
    const auto folder = player.root().path() / "readonly";
    std::filesystem::create_directories(folder / "tables");
    const std::vector<std::uint8_t> bytes = {0, 1, 2, 0xFF, '\r', '\n', 0, 'z'};
    std::ofstream(folder / "tables" / "a.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    std::ofstream(folder / "empty.bin", std::ios::binary);

    EXPECT_EQ(HotAssembly_Load::ReadBytesFromStreamingAssets("tables/a.bin"), bytes);
    EXPECT_TRUE(HotAssembly_Load::ReadBytesFromStreamingAssets("empty.bin").empty());
    EXPECT_THROW(HotAssembly_Load::ReadBytesFromStreamingAssets("missing.bin"), engine::IoError);
    EXPECT_THROW(HotAssembly_Load::ReadBytesFromStreamingAssets("tables"), engine::IoError)
        << "a folder is no file";
}

}  // namespace
