#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <fstream>

#include "engine/code/CodeRuntime.h"
#include "engine/code/MetadataImage.h"
#include "tests/engine/code/ModuleFiles.h"
#include "tests/support/TestEnv.h"

using engine::CodeRuntime;
using engine::MetadataImage;
using engine::MetadataMode;
using engine::SupplementResult;

namespace {

std::vector<std::uint8_t> image(const std::string& module, std::vector<std::string> entries) {
    return MetadataImage{module, std::move(entries)}.encode();
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

}  // namespace

TEST(MetadataImage, RoundTripsAndRejectsDamage) {
    const auto bytes = image("Quillmoor.Core", {"List<int>", "", "Map<string,int>"});
    MetadataImage read;
    ASSERT_EQ(MetadataImage::decode(bytes, read), SupplementResult::Ok);
    EXPECT_EQ(read.moduleName, "Quillmoor.Core");
    EXPECT_EQ(read.entries, (std::vector<std::string>{"List<int>", "", "Map<string,int>"}));

    auto flipped = bytes;
    flipped[14] ^= 0x01;  // inside the module name: the checksum no longer matches
    auto lyingCount = bytes;
    put32(lyingCount, 8 + 4 + 14, 0xFFFFFFFF);  // entry count after the name
    auto trailing = bytes;
    trailing.push_back(0);
    auto version = bytes;
    version[4] = 2;
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> bad = {
        {"empty", {}},
        {"magic", {'Q', 'M', 'D', 'X', 1, 0, 0, 0, 0, 0, 0, 0}},
        {"truncated", std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 5)},
        {"flipped", flipped},
        {"trailing", trailing},
    };
    for (const auto& [label, b] : bad) {
        SCOPED_TRACE(label);
        EXPECT_EQ(MetadataImage::decode(b, read), SupplementResult::BadImage);
    }
    EXPECT_EQ(MetadataImage::decode(version, read), SupplementResult::UnsupportedVersion);
    // A lying entry count behind a valid checksum must not make the reader run off the end.
    lyingCount.resize(lyingCount.size() - 4);
    lyingCount.resize(lyingCount.size() + 4);
    put32(lyingCount, lyingCount.size() - 4,
          static_cast<std::uint32_t>(
              crc32(0, lyingCount.data(), static_cast<uInt>(lyingCount.size() - 4))));
    EXPECT_EQ(MetadataImage::decode(lyingCount, read), SupplementResult::BadImage);
    EXPECT_THROW(MetadataImage({"", {}}).encode(), engine::ArgumentError);
}

TEST(MetadataSupplement, SuperSetMode) {
    CodeRuntime::registerAheadOfTimeModule("Quillmoor.Aot.SuperSet", {"List<int>", "Map<int>"});
    const auto superSet = MetadataMode::SuperSet;
    EXPECT_EQ(
        CodeRuntime::supplementMetadata(image("Quillmoor.Aot.SuperSet", {"List<int>"}), superSet),
        SupplementResult::Inconsistent);
    EXPECT_FALSE(CodeRuntime::metadataSupplemented("Quillmoor.Aot.SuperSet"));
    EXPECT_EQ(
        CodeRuntime::supplementMetadata(
            image("Quillmoor.Aot.SuperSet", {"Map<int>", "List<int>", "Extra<long>"}), superSet),
        SupplementResult::Ok);
    EXPECT_TRUE(CodeRuntime::metadataSupplemented("Quillmoor.Aot.SuperSet"));
    EXPECT_EQ(CodeRuntime::supplementMetadata(image("Quillmoor.Aot.SuperSet", {}), superSet),
              SupplementResult::AlreadySupplemented);
    // A module the program does not declare: any well-formed image is a super-set.
    EXPECT_EQ(CodeRuntime::supplementMetadata(image("Quillmoor.Aot.Undeclared", {"A"}), superSet),
              SupplementResult::Ok);
    EXPECT_EQ(CodeRuntime::supplementMetadata(std::vector<std::uint8_t>{}, superSet),
              SupplementResult::BadImage);
    // Bytes of a code module are no metadata image.
    EXPECT_EQ(
        CodeRuntime::supplementMetadata(quilltest::readModule(QUILL_MODULE_SAMPLE_PLAIN), superSet),
        SupplementResult::BadImage);
}

TEST(MetadataSupplement, ConsistentMode) {
    CodeRuntime::registerAheadOfTimeModule("Quillmoor.Aot.Consistent", {"List<int>", "Map<int>"});
    const auto consistent = MetadataMode::Consistent;
    EXPECT_EQ(CodeRuntime::supplementMetadata(image("Quillmoor.Aot.Nowhere", {}), consistent),
              SupplementResult::UnknownModule);
    EXPECT_EQ(CodeRuntime::supplementMetadata(
                  image("Quillmoor.Aot.Consistent", {"List<int>", "Map<int>", "More"}), consistent),
              SupplementResult::Inconsistent);
    EXPECT_EQ(CodeRuntime::supplementMetadata(image("Quillmoor.Aot.Consistent", {"List<int>"}),
                                              consistent),
              SupplementResult::Inconsistent);
    EXPECT_EQ(CodeRuntime::supplementMetadata(
                  image("Quillmoor.Aot.Consistent", {"Map<int>", "List<int>"}), consistent),
              SupplementResult::Ok);
    EXPECT_EQ(CodeRuntime::supplementMetadata(
                  image("Quillmoor.Aot.Consistent", {"Map<int>", "List<int>"}), consistent),
              SupplementResult::AlreadySupplemented);
    EXPECT_EQ(CodeRuntime::supplementMetadata(image("Quillmoor.Aot.Mode", {}),
                                              static_cast<MetadataMode>(9)),
              SupplementResult::UnknownMode);
}

TEST(MetadataSupplement, ResultAndModeNamesForTheLog) {
    EXPECT_EQ(SupplementResult(SupplementResult::Ok).name(), "Ok");
    EXPECT_EQ(SupplementResult(SupplementResult::AlreadySupplemented).name(),
              "AlreadySupplemented");
    EXPECT_EQ(SupplementResult(SupplementResult::UnsupportedVersion).name(), "UnsupportedVersion");
    EXPECT_EQ(SupplementResult(41).name(), "41");
    EXPECT_STREQ(engine::metadataModeName(MetadataMode::SuperSet), "SuperSet");
    EXPECT_STREQ(engine::metadataModeName(MetadataMode::Consistent), "Consistent");
}

TEST(AotImageTool, WritesAnImageThatSupplements) {
    quilltest::TempDir dir;
    const auto entries = dir.path() / "entries.txt";
    std::ofstream(entries) << "Map<int>\r\n\nList<int>\n";
    const auto out = dir.path() / "Quillmoor.Aot.Tool.bytes";
    const std::string command = std::string("'") + QUILL_AOT_IMAGE_TOOL +
                                "' --module Quillmoor.Aot.Tool --entry 'Pair<int, long>' "
                                "--entries '" +
                                entries.string() + "' --output '" + out.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const auto bytes = quilltest::readModule(out.string());
    MetadataImage read;
    ASSERT_EQ(MetadataImage::decode(bytes, read), SupplementResult::Ok);
    EXPECT_EQ(read.moduleName, "Quillmoor.Aot.Tool");
    EXPECT_EQ(read.entries, (std::vector<std::string>{"Pair<int, long>", "Map<int>", "List<int>"}));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

    const std::string noModule = std::string("'") + QUILL_AOT_IMAGE_TOOL + "' --output '" +
                                 (dir.path() / "x").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(noModule.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "x"));
}
