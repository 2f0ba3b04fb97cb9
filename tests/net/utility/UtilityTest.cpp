#include "net/Utility.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/io/MappedFile.h"
#include "net/Gzip.h"
#include "net/Md5Batch.h"
#include "tests/support/TestEnv.h"

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

namespace {

void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    ASSERT_TRUE(out.good()) << path;
}

void writeBytes(const fs::path& path, const Bytes& content) {
    writeFile(path, std::string(content.begin(), content.end()));
}

Bytes randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto& b : out) {
        b = static_cast<std::uint8_t>(gen() % 7 == 0 ? gen() : 'a' + gen() % 4);
    }
    return out;
}

std::string md5Of(const Bytes& data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_md5(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned i = 0; i < len; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

// A gzip member written by zlib, independent of the code under test.
Bytes zlibGzip(const Bytes& data) {
    z_stream zs{};
    deflateInit2(&zs, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    Bytes out(deflateBound(&zs, data.size()) + 32);
    zs.next_in = const_cast<Bytes::value_type*>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

Bytes zlibGunzip(const Bytes& gz) {
    z_stream zs{};
    inflateInit2(&zs, 15 + 16);
    Bytes out;
    Bytes chunk(1 << 16);
    zs.next_in = const_cast<Bytes::value_type*>(gz.data());
    zs.avail_in = static_cast<uInt>(gz.size());
    int r = Z_OK;
    while (r == Z_OK) {
        zs.next_out = chunk.data();
        zs.avail_out = static_cast<uInt>(chunk.size());
        r = inflate(&zs, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - zs.avail_out));
    }
    EXPECT_EQ(r, Z_STREAM_END);
    EXPECT_EQ(zs.avail_in, 0u) << "bytes after the gzip stream";
    inflateEnd(&zs);
    return out;
}

// Builds an archive with libzip; entries are (name, content), a name ending in '/' is a folder.
void makeArchive(const fs::path& path,
                 const std::vector<std::pair<std::string, std::string>>& entries,
                 bool stored = false) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, content] : entries) {
        if (!name.empty() && name.back() == '/') {
            ASSERT_GE(zip_dir_add(za, name.c_str(), ZIP_FL_ENC_RAW), 0) << name;
            continue;
        }
        // libzip owns the copy; an empty buffer it would not free, so none is given.
        void* copy = content.empty() ? nullptr : malloc(content.size());
        if (copy != nullptr) {
            memcpy(copy, content.data(), content.size());
        }
        zip_source_t* src = zip_source_buffer(za, copy, content.size(), copy != nullptr);
        zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << name;
        if (stored) {
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        }
    }
    ASSERT_EQ(zip_close(za), 0);
}

struct ReadEntry {
    std::string name;
    std::string content;
    std::uint16_t method;
    std::time_t mtime;
};

// Reads an archive back with libzip. The strict check (local headers agree with the directory)
// also refuses duplicate names, so archives holding those are read without it.
std::vector<ReadEntry> readArchive(const fs::path& path, bool strict = true) {
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | (strict ? ZIP_CHECKCONS : 0), &err);
    EXPECT_NE(za, nullptr) << "libzip error " << err;
    std::vector<ReadEntry> out;
    if (za == nullptr) {
        return out;
    }
    zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, i, 0, &st);
        std::string content(st.size, '\0');
        zip_file_t* f = zip_fopen_index(za, i, 0);
        EXPECT_NE(f, nullptr);
        EXPECT_EQ(zip_fread(f, content.data(), st.size), static_cast<zip_int64_t>(st.size));
        char extra;
        EXPECT_EQ(zip_fread(f, &extra, 1), 0) << "CRC or size mismatch";
        zip_fclose(f);
        out.push_back({st.name, content, st.comp_method, st.mtime});
    }
    zip_discard(za);
    return out;
}

// Every path under root, relative to it.
std::vector<std::string> listTree(const fs::path& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        out.push_back(fs::relative(e.path(), root).string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace

// ---- digest ----

TEST(UtilityHash, KnownVectorsAsLowerCaseHex) {
    quilltest::TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [content, digest] : cases) {
        fs::path file = dir.path() / "f.bin";
        writeFile(file, content);
        EXPECT_EQ(Utility::GetFileHash(file.string()), digest) << '"' << content << '"';
    }
}

TEST(UtilityHash, LargeFileAcrossReadChunks) {
    quilltest::TempDir dir;
    // Within one of the mapped file's windows, and past two of them (a digest that stops after
    // the first window or two does not match).
    for (const std::size_t size : {std::size_t{3} << 20, 2 * engine::MappedFile::kWindow}) {
        Bytes data = randomBytes(size + 17, 1);
        writeBytes(dir.path() / "big.bin", data);
        EXPECT_EQ(Utility::GetFileHash((dir.path() / "big.bin").string()), md5Of(data)) << size;
    }
}

TEST(UtilityHash, ReadOnlyFileIsDigested) {
    quilltest::TempDir dir;
    fs::path file = dir.path() / "ro.bin";
    writeFile(file, "abc");
    fs::permissions(file, fs::perms::owner_read);
    EXPECT_EQ(Utility::GetFileHash(file.string()), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(UtilityHash, NoFileGivesEmptyText) {
    quilltest::TempDir dir;
    EXPECT_EQ(Utility::GetFileHash((dir.path() / "missing").string()), "");
    EXPECT_EQ(Utility::GetFileHash(dir.str()), "");
    EXPECT_EQ(Utility::GetFileHash(""), "");
}

// Digested side by side, as the launcher digests its stored modules: each digest must be the
// one the file has alone, whatever the mix of sizes. The sizes straddle the 56-byte room for the
// length and the 64-byte block, run more files than lanes (so lanes are refilled), and leave one
// file far larger than the rest (it ends alone, after the others).
TEST(UtilityHash, FilesDigestedTogetherMatchEachAlone) {
    quilltest::TempDir dir;
    const std::vector<std::vector<std::size_t>> sets = {
        {},
        {100},
        {0, 0},
        {64, 64, 64, 64, 64, 64, 64, 64},
        {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 4096},
        {(3 << 20) + 17, 64, 1000, 5},
        {70000, 70001, 70002, 70003, 70004, 70005, 70006, 70007, 70008},
    };
    unsigned seed = 0;
    for (const auto& sizes : sets) {
        std::vector<engine::MappedFile> files;
        std::vector<std::string> expected;
        for (std::size_t size : sizes) {
            const Bytes data = randomBytes(size, ++seed);
            const fs::path path = dir.path() / ("f" + std::to_string(seed));
            writeBytes(path, data);
            files.push_back(*engine::MappedFile::open(path.string()));
            expected.push_back(md5Of(data));
        }
        std::vector<const engine::MappedFile*> held;
        for (const engine::MappedFile& file : files) {
            held.push_back(&file);
        }
        EXPECT_EQ(net::Md5Batch::hexOf(held), expected) << sizes.size() << " files";
    }
}

// ---- gzip ----

namespace {

// The launcher's path: the same inflater into an in-memory file, a small buffer at a time.
Bytes viaMemoryFile(const fs::path& path) {
    const engine::MemoryFile file =
        net::Gzip::decompressToMemoryFile(*engine::MappedFile::open(path.string()));
    return Bytes(file.bytes().begin(), file.bytes().end());
}

}  // namespace

TEST(UtilityGzip, RoundTripGivesExactlyTheBytes) {
    quilltest::TempDir dir;
    const std::size_t sizes[] = {0, 1, 1000, (3 << 20) + 7};
    for (std::size_t size : sizes) {
        Bytes data = randomBytes(size, static_cast<unsigned>(size));
        std::string path = (dir.path() / "sub" / "deeper" / "data.gz").string();
        Utility::ZipToFile(data, path);
        // The file is plain gzip to any reader, with nothing after the stream.
        std::string raw = quilltest::readText(path);
        EXPECT_EQ(zlibGunzip(Bytes(raw.begin(), raw.end())), data) << size;
        std::optional<Bytes> back = Utility::UnZipFile(path);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->size(), size);
        EXPECT_EQ(*back, data) << size;
        EXPECT_EQ(viaMemoryFile(path), data) << size;
    }
}

TEST(UtilityGzip, ReadsZlibWrittenAndConcatenatedMembers) {
    quilltest::TempDir dir;
    Bytes first = randomBytes(200000, 2);
    Bytes second = randomBytes(10, 3);
    Bytes gz = zlibGzip(first);
    Bytes tail = zlibGzip(second);
    gz.insert(gz.end(), tail.begin(), tail.end());
    writeBytes(dir.path() / "two.gz", gz);
    Bytes joined = first;
    joined.insert(joined.end(), second.begin(), second.end());
    EXPECT_EQ(Utility::UnZipFile((dir.path() / "two.gz").string()), joined);
    EXPECT_EQ(viaMemoryFile(dir.path() / "two.gz"), joined);
}

TEST(UtilityGzip, MissingFileOrFolderGivesNothing) {
    quilltest::TempDir dir;
    EXPECT_FALSE(Utility::UnZipFile((dir.path() / "missing.gz").string()).has_value());
    EXPECT_FALSE(Utility::UnZipFile(dir.str()).has_value());
}

TEST(UtilityGzip, DataThatIsNotGzipThrows) {
    quilltest::TempDir dir;
    Bytes good = zlibGzip(randomBytes(5000, 4));
    Bytes truncated(good.begin(), good.end() - 9);
    Bytes trailing = good;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
    Bytes corrupt = good;
    corrupt[good.size() / 2] ^= 0x55;
    // A reserved flag bit (5 to 7) of the header, in the only member or in a later one.
    auto withFlag = [](Bytes gz, std::uint8_t flag) {
        gz[3] |= flag;
        return gz;
    };
    Bytes laterMember = good;
    const Bytes flagged = withFlag(zlibGzip(randomBytes(100, 5)), 0x80);
    laterMember.insert(laterMember.end(), flagged.begin(), flagged.end());
    const std::pair<const char*, Bytes> cases[] = {
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
                       'd', ' ', 'n', 'o', 't', ' ', 'g', 'z', 'i', 'p'}},
        {"empty file", Bytes{}},
        {"truncated", truncated},
        {"trailing junk", trailing},
        {"corrupt", corrupt},
        {"reserved flag bit 5", withFlag(good, 0x20)},
        {"reserved flag bit 6", withFlag(good, 0x40)},
        {"reserved flag bit 7", withFlag(good, 0x80)},
        {"reserved flag in a later member", laterMember},
    };
    for (const auto& [label, content] : cases) {
        writeBytes(dir.path() / "bad.gz", content);
        EXPECT_THROW(Utility::UnZipFile((dir.path() / "bad.gz").string()), engine::FormatError)
            << label;
        EXPECT_THROW(viaMemoryFile(dir.path() / "bad.gz"), engine::FormatError) << label;
    }
}

TEST(UtilityGzip, ZipToFileReplacesTheTargetCompletely) {
    quilltest::TempDir dir;
    std::string path = (dir.path() / "t.gz").string();
    Utility::ZipToFile(randomBytes(100000, 5), path);
    Bytes small{1, 2, 3};
    Utility::ZipToFile(small, path);
    EXPECT_EQ(Utility::UnZipFile(path), small);
    // Only the target remains: no temporary file is left beside it.
    EXPECT_EQ(listTree(dir.path()), std::vector<std::string>{"t.gz"});
}

TEST(UtilityGzip, BareFileNameHasNoFolderAndFails) {
    EXPECT_THROW(Utility::ZipToFile(Bytes{1}, "bare.gz"), engine::ArgumentError);
    EXPECT_FALSE(fs::exists("bare.gz"));
}

// ---- ZIP extraction ----

TEST(UtilityUnzip, MissingArchiveGivesFalseSilentlyAndCreatesTheFolder) {
    quilltest::TempDir dir;
    quilltest::LogCapture log;
    fs::path dest = dir.path() / "a" / "b";
    EXPECT_FALSE(Utility::UnZipFileToFiles((dir.path() / "none.zip").string(), dest.string()));
    EXPECT_TRUE(fs::is_directory(dest));
    EXPECT_TRUE(log.lines().empty());
}

TEST(UtilityUnzip, OverwritesNamedFilesAndKeepsOthers) {
    quilltest::TempDir dir;
    fs::path dest = dir.path() / "out";
    writeFile(dest / "a.txt", "old a, longer than the new one");
    writeFile(dest / "keep.txt", "keep");
    writeFile(dest / "sub" / "keep2.txt", "keep2");
    fs::path zip = dir.path() / "x.zip";
    makeArchive(zip, {{"a.txt", "new a"},
                      {"empty/", ""},
                      {"sub/b.txt", std::string(300000, 'b')},
                      {"./sub//c.txt", "c"},
                      {"zero.txt", ""}});
    quilltest::LogCapture log;
    ASSERT_TRUE(Utility::UnZipFileToFiles(zip.string(), dest.string()));
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(quilltest::readText(dest / "a.txt"), "new a");
    EXPECT_EQ(quilltest::readText(dest / "keep.txt"), "keep");
    EXPECT_EQ(quilltest::readText(dest / "sub" / "keep2.txt"), "keep2");
    EXPECT_EQ(quilltest::readText(dest / "sub" / "b.txt"), std::string(300000, 'b'));
    EXPECT_EQ(quilltest::readText(dest / "sub" / "c.txt"), "c");
    EXPECT_EQ(quilltest::readText(dest / "zero.txt"), "");
    EXPECT_TRUE(fs::is_directory(dest / "empty"));
    EXPECT_EQ(listTree(dest),
              (std::vector<std::string>{"a.txt", "empty", "keep.txt", "sub", "sub/b.txt",
                                        "sub/c.txt", "sub/keep2.txt", "zero.txt"}));
}

TEST(UtilityUnzip, EntryLeavingTheDestinationFailsAndWritesNothing) {
    quilltest::TempDir dir;
    fs::path absTarget = dir.path() / "abs-target.txt";
    const std::string hostile[] = {"../evil",           "a/../../evil",     "..\\evil",
                                   "sub/../../../evil", absTarget.string(), "/abs-evil"};
    for (const std::string& name : hostile) {
        fs::path root = dir.path() / "case";
        fs::remove_all(root);
        fs::path dest = root / "dest";
        fs::path zip = root / "hostile.zip";
        fs::create_directories(root);
        makeArchive(zip, {{"good.txt", "fine"}, {name, "evil"}});
        quilltest::LogCapture log;
        EXPECT_FALSE(Utility::UnZipFileToFiles(zip.string(), dest.string())) << name;
        EXPECT_EQ(log.texts(engine::LogLevel::Error),
                  std::vector<std::string>{"unzip fail: " + zip.string()})
            << name;
        EXPECT_EQ(listTree(root), (std::vector<std::string>{"dest", "hostile.zip"})) << name;
        EXPECT_FALSE(fs::exists(absTarget)) << name;
        EXPECT_FALSE(fs::exists("/abs-evil"));
        EXPECT_FALSE(fs::exists(dir.path() / "evil")) << name;
    }
}

TEST(UtilityUnzip, LinkInsideTheDestinationIsNotFollowed) {
    quilltest::TempDir dir;
    fs::path outside = dir.path() / "outside";
    fs::path dest = dir.path() / "dest";
    fs::create_directories(outside);
    fs::create_directories(dest);
    fs::create_directory_symlink(outside, dest / "link");
    fs::path zip = dir.path() / "l.zip";
    makeArchive(zip, {{"link/evil.txt", "evil"}});
    quilltest::LogCapture log;
    EXPECT_FALSE(Utility::UnZipFileToFiles(zip.string(), dest.string()));
    EXPECT_TRUE(log.contains("unzip fail: " + zip.string()));
    EXPECT_TRUE(fs::is_empty(outside));
}

TEST(UtilityUnzip, DamagedArchiveFailsWithTheErrorLine) {
    quilltest::TempDir dir;
    fs::path good = dir.path() / "good.zip";
    std::string content(50000, 'q');
    for (std::size_t i = 0; i < content.size(); i += 7) {
        content[i] = static_cast<char>('a' + i % 23);
    }
    makeArchive(good, {{"data.txt", content}});
    std::string bytes = quilltest::readText(good);
    std::string flipped = bytes;
    flipped[30 + 8 + 200] ^= 0x20;  // inside the compressed data of the only entry
    const std::pair<const char*, std::string> cases[] = {
        {"not an archive", "plain text, not a zip"},
        {"corrupt data", flipped},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
    };
    for (const auto& [label, data] : cases) {
        fs::path zip = dir.path() / "bad.zip";
        writeFile(zip, data);
        quilltest::LogCapture log;
        EXPECT_FALSE(Utility::UnZipFileToFiles(zip.string(), (dir.path() / "out").string()))
            << label;
        EXPECT_EQ(log.texts(engine::LogLevel::Error),
                  std::vector<std::string>{"unzip fail: " + zip.string()})
            << label;
        EXPECT_FALSE(fs::exists(dir.path() / "out" / "data.txt")) << label;
    }
}

// Stored (uncompressed) entries take the streamed path, where libzip checks the CRC.
TEST(UtilityUnzip, StoredEntriesAreExtractedAndChecked) {
    quilltest::TempDir dir;
    fs::path zip = dir.path() / "s.zip";
    std::string content = "stored content, kept as it is";
    makeArchive(zip, {{"s/t.txt", content}}, true);
    ASSERT_TRUE(Utility::UnZipFileToFiles(zip.string(), (dir.path() / "ok").string()));
    EXPECT_EQ(quilltest::readText(dir.path() / "ok" / "s" / "t.txt"), content);

    std::string bytes = quilltest::readText(zip);
    std::size_t at = bytes.find(content);
    ASSERT_NE(at, std::string::npos);
    bytes[at] ^= 1;
    writeFile(zip, bytes);
    quilltest::LogCapture log;
    EXPECT_FALSE(Utility::UnZipFileToFiles(zip.string(), (dir.path() / "bad").string()));
    EXPECT_TRUE(log.contains("unzip fail: " + zip.string()));
    EXPECT_FALSE(fs::exists(dir.path() / "bad" / "s" / "t.txt"));
}

namespace {

// Made by zip_fixtures.py in the build tree.
const fs::path kZipFixtures = QUILL_ZIP_FIXTURES;

// Both trees hold the same paths, and their files the same bytes.
void expectSameTree(const fs::path& expected, const fs::path& actual) {
    ASSERT_EQ(listTree(actual), listTree(expected));
    for (const auto& e : fs::recursive_directory_iterator(expected)) {
        if (e.is_regular_file()) {
            EXPECT_EQ(quilltest::readText(actual / fs::relative(e.path(), expected)),
                      quilltest::readText(e.path()))
                << e.path();
        }
    }
}

}  // namespace

// Each of these extracts under some reader as if it were whole: the overlap that zip bombs
// multiply, a local header in the archive comment (or a second archive there), directory entries
// that share a local header or disagree with it, a damaged local header, a name cut short at a
// NUL. Each fails like any damaged archive, before anything is written.
TEST(UtilityUnzip, ArchivesThatDisagreeWithThemselvesAreRefused) {
    const char* const cases[] = {
        "overlapping-data", "data-over-directory", "header-in-comment", "archive-in-comment",
        "shared-header",    "name-differs",        "damaged-signature", "nul-in-name",
    };
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const fs::path zip = kZipFixtures / "refused" / (std::string(name) + ".zip");
        ASSERT_TRUE(fs::is_regular_file(zip));
        quilltest::TempDir dest;
        quilltest::LogCapture log;
        EXPECT_FALSE(Utility::UnZipFileToFiles(zip.string(), dest.str()));
        EXPECT_EQ(log.texts(engine::LogLevel::Error),
                  std::vector<std::string>{"unzip fail: " + zip.string()});
        EXPECT_EQ(listTree(dest.path()), std::vector<std::string>{});
    }
}

// Whole archives in the shapes real tools write, each beside the tree it extracts to.
TEST(UtilityUnzip, UnusualButWholeArchivesExtractByteExact) {
    const char* const cases[] = {
        "data-descriptors", "zip64",          "extra-fields", "empty-entries",
        "legacy-code-page", "repeated-names",
    };
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const fs::path zip = kZipFixtures / "whole" / (std::string(name) + ".zip");
        quilltest::TempDir dest;
        quilltest::LogCapture log;
        EXPECT_TRUE(Utility::UnZipFileToFiles(zip.string(), dest.str()));
        EXPECT_TRUE(log.lines().empty());
        expectSameTree(kZipFixtures / "whole" / name, dest.path());
    }
}

// ---- ZIP writing ----

TEST(UtilityZip, FlatDeflatedEntriesWithLastWriteTimes) {
    quilltest::TempDir dir;
    fs::path a = dir.path() / "one" / "same.txt";
    fs::path b = dir.path() / "two" / "same.txt";
    fs::path c = dir.path() / "three" / "big.bin";
    writeFile(a, "first");
    writeFile(b, "second");
    Bytes big = randomBytes((2 << 20) + 3, 9);
    writeBytes(c, big);
    // 2021-03-04 05:06:08 local time; even seconds survive the archive's 2-second resolution.
    std::tm tm{};
    tm.tm_year = 121;
    tm.tm_mon = 2;
    tm.tm_mday = 4;
    tm.tm_hour = 5;
    tm.tm_min = 6;
    tm.tm_sec = 8;
    tm.tm_isdst = -1;
    std::time_t when = std::mktime(&tm);
    fs::last_write_time(
        a, fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(when)));

    fs::path zip = dir.path() / "out" / "flat.zip";
    Utility::ZipFilesToZipFile(zip.string(), {a.string(), b.string(), c.string()});
    std::vector<ReadEntry> entries = readArchive(zip, false);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "same.txt");
    EXPECT_EQ(entries[0].content, "first");
    EXPECT_EQ(entries[1].name, "same.txt");
    EXPECT_EQ(entries[1].content, "second");
    EXPECT_EQ(entries[2].name, "big.bin");
    EXPECT_EQ(entries[2].content, std::string(big.begin(), big.end()));
    for (const auto& e : entries) {
        EXPECT_EQ(e.method, ZIP_CM_DEFLATE) << e.name;
    }
    EXPECT_EQ(entries[0].mtime, when);

    fs::path unique = dir.path() / "out" / "unique.zip";
    Utility::ZipFilesToZipFile(unique.string(), {a.string(), c.string()});
    EXPECT_EQ(readArchive(unique).size(), 2u);

    // Our own extraction reads it back; the later of two same-named entries wins.
    fs::path dest = dir.path() / "back";
    ASSERT_TRUE(Utility::UnZipFileToFiles(zip.string(), dest.string()));
    EXPECT_EQ(quilltest::readText(dest / "same.txt"), "second");
    EXPECT_EQ(quilltest::readText(dest / "big.bin"), std::string(big.begin(), big.end()));
}

TEST(UtilityZip, ReplacesTheTargetAndHandlesAnEmptyList) {
    quilltest::TempDir dir;
    fs::path zip = dir.path() / "z.zip";
    writeFile(zip, std::string(100000, 'x'));
    Utility::ZipFilesToZipFile(zip.string(), {});
    EXPECT_TRUE(readArchive(zip).empty());
    EXPECT_EQ(fs::file_size(zip), 22u);  // just the end record
}

TEST(UtilityZip, MissingFileThrowsAndKeepsTheEntriesBefore) {
    quilltest::TempDir dir;
    fs::path a = dir.path() / "a.txt";
    fs::path c = dir.path() / "c.txt";
    writeFile(a, "aaa");
    writeFile(c, "ccc");
    fs::path zip = dir.path() / "z.zip";
    EXPECT_THROW(Utility::ZipFilesToZipFile(
                     zip.string(), {a.string(), (dir.path() / "missing.txt").string(), c.string()}),
                 engine::IoError);
    std::vector<ReadEntry> entries = readArchive(zip);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a.txt");
    EXPECT_EQ(entries[0].content, "aaa");
}

TEST(UtilityZip, BareFileNameHasNoFolderAndFails) {
    EXPECT_THROW(Utility::ZipFilesToZipFile("bare.zip", {}), engine::ArgumentError);
}

// A FIFO where a file is expected must neither hang nor be taken for a file.
TEST(UtilityZip, FifoIsRefusedWithoutWaiting) {
    quilltest::TempDir dir;
    fs::path fifo = dir.path() / "pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(Utility::GetFileHash(fifo.string()), "");
    EXPECT_FALSE(Utility::UnZipFile(fifo.string()).has_value());
    EXPECT_THROW(Utility::ZipFilesToZipFile((dir.path() / "z.zip").string(), {fifo.string()}),
                 engine::IoError);
    EXPECT_TRUE(readArchive(dir.path() / "z.zip").empty());
}
