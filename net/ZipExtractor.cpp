#include "net/ZipExtractor.h"

#include <fcntl.h>
#include <libdeflate.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/io/FileDescriptor.h"
#include "engine/io/PosixIo.h"
#include "engine/io/ReplaceFile.h"
#include "net/ZipLayout.h"

namespace net {
namespace {

using engine::FileDescriptor;

// Large reads keep the inflater busy rather than the syscall path.
constexpr std::size_t kIoChunk = 1 << 20;
// Entries up to this size are inflated whole by libdeflate; larger ones are streamed.
constexpr std::uint64_t kWholeEntryLimit = 256ull << 20;
// No deflate stream expands its input by more than this factor.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>;

Decompressor newDecompressor() {
    Decompressor d(libdeflate_alloc_decompressor());
    if (!d) {
        throw std::bad_alloc();
    }
    return d;
}

struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipArchive = std::unique_ptr<zip_t, ZipCloser>;
using ZipEntry = std::unique_ptr<zip_file_t, ZipFileCloser>;

[[noreturn]] void throwZip(zip_t* za, std::string_view what) {
    throw engine::IoError(std::string(what) + ": " + zip_strerror(za));
}

// Splits an entry name into the folders and file under the destination. Absolute names and any
// ".." part are refused: the entry could land outside the destination.
std::vector<std::string> entryParts(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.front() == '\\') {
        throw engine::FormatError("archive entry '" + std::string(name) + "' is absolute");
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos) {
            end = name.size();
        }
        std::string_view part = name.substr(start, end - start);
        if (part == "..") {
            throw engine::FormatError("archive entry '" + std::string(name) +
                                      "' leaves the destination");
        }
        if (!part.empty() && part != ".") {
            parts.emplace_back(part);
        }
        start = end + 1;
    }
    return parts;
}

// Opens (creating as needed) the folder chain below destFd without following links, so nothing
// reached through a link in the destination is written to.
FileDescriptor openFolderChain(int destFd, const std::vector<std::string>& parts, std::size_t count,
                               const std::string& entryName) {
    FileDescriptor cur(::fcntl(destFd, F_DUPFD_CLOEXEC, 0));
    if (!cur) {
        engine::posix::throwIo("cannot open folder for", entryName, errno);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* part = parts[i].c_str();
        if (::mkdirat(cur.get(), part, 0777) != 0 && errno != EEXIST) {
            engine::posix::throwIo("cannot create folder for", entryName, errno);
        }
        int next = ::openat(cur.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            engine::posix::throwIo("cannot open folder for", entryName, errno);
        }
        cur.reset(next);
    }
    return cur;
}

// Entry bytes to the file being extracted; a failure names the entry.
void writeEntry(FileDescriptor& out, const std::uint8_t* bytes, std::size_t size,
                const std::string& name) {
    if (!out.writeAll(bytes, size)) {
        engine::posix::throwIo("cannot write file", name, errno);
    }
}

void checkCrc(std::uint32_t actual, const zip_stat_t& st, const std::string& name) {
    if ((st.valid & ZIP_STAT_CRC) && actual != st.crc) {
        throw engine::FormatError("archive entry '" + name + "' fails its CRC check");
    }
}

// Inflates a deflated entry in one call; faster than streaming for entries that fit in memory.
void extractWhole(zip_t* za, zip_uint64_t index, const zip_stat_t& st, const std::string& name,
                  libdeflate_decompressor* d, std::vector<std::uint8_t>& packed,
                  std::vector<std::uint8_t>& plain, FileDescriptor& out) {
    ZipEntry raw(zip_fopen_index(za, index, ZIP_FL_COMPRESSED));
    if (!raw) {
        throwZip(za, "cannot open archive entry '" + name + "'");
    }
    if (packed.size() < st.comp_size) {
        packed.resize(st.comp_size);
    }
    zip_int64_t got = zip_fread(raw.get(), packed.data(), st.comp_size);
    if (got < 0 || static_cast<zip_uint64_t>(got) != st.comp_size) {
        throw engine::FormatError("archive entry '" + name + "' is truncated");
    }
    if (plain.size() < st.size) {
        plain.resize(st.size);
    }
    std::size_t outLen = 0;
    if (libdeflate_deflate_decompress(d, packed.data(), st.comp_size, plain.data(), st.size,
                                      &outLen) != LIBDEFLATE_SUCCESS ||
        outLen != st.size) {
        throw engine::FormatError("archive entry '" + name + "' is damaged");
    }
    checkCrc(static_cast<std::uint32_t>(libdeflate_crc32(0, plain.data(), outLen)), st, name);
    writeEntry(out, plain.data(), outLen, name);
}

// Streams an entry through libzip, which inflates and checks the CRC as it goes.
void extractStreamed(zip_t* za, zip_uint64_t index, const std::string& name,
                     std::vector<std::uint8_t>& buffer, FileDescriptor& out) {
    ZipEntry entry(zip_fopen_index(za, index, 0));
    if (!entry) {
        throwZip(za, "cannot open archive entry '" + name + "'");
    }
    if (buffer.size() < kIoChunk) {
        buffer.resize(kIoChunk);
    }
    for (;;) {
        zip_int64_t got = zip_fread(entry.get(), buffer.data(), kIoChunk);
        if (got < 0) {
            throw engine::FormatError("archive entry '" + name +
                                      "' is damaged: " + zip_file_strerror(entry.get()));
        }
        if (got == 0) {
            break;
        }
        writeEntry(out, buffer.data(), static_cast<std::size_t>(got), name);
    }
}

}  // namespace

void ZipExtractor::extract(const std::string& zipFilePath, const std::string& destPath) {
    FileDescriptor file = FileDescriptor::open(zipFilePath, O_RDONLY);
    if (!file) {
        engine::posix::throwIo("cannot open archive", zipFilePath, errno);
    }
    // libzip reads the very file checked, through a descriptor of its own.
    FileDescriptor forZip(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
    if (!forZip) {
        engine::posix::throwIo("cannot open archive", zipFilePath, errno);
    }
    int err = 0;
    ZipArchive za(zip_fdopen(forZip.get(), 0, &err));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string message = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw engine::IoError("cannot open archive '" + zipFilePath + "': " + message);
    }
    forZip.release();  // libzip's now
    const std::vector<ZipLayout::Entry> layout = ZipLayout::read(file, zipFilePath);
    zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0 || static_cast<std::uint64_t>(count) != layout.size()) {
        throw engine::FormatError("archive '" + zipFilePath + "' reads as two different archives");
    }

    // Every entry is checked before anything is written, so a hostile archive leaves no trace.
    std::vector<std::vector<std::string>> parts(static_cast<std::size_t>(count));
    std::vector<zip_stat_t> stats(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        if (zip_stat_index(za.get(), index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
            throwZip(za.get(), "cannot read archive entry");
        }
        // libzip found the directory on its own: it must be the one whose layout was checked.
        const ZipLayout::Entry& checked = layout[static_cast<std::size_t>(i)];
        const char* raw = zip_get_name(za.get(), index, ZIP_FL_ENC_RAW);
        if (raw == nullptr || checked.name != raw || !(st.valid & ZIP_STAT_COMP_SIZE) ||
            st.comp_size != checked.compressedSize) {
            throw engine::FormatError("archive '" + zipFilePath +
                                      "' reads as two different archives");
        }
        parts[static_cast<std::size_t>(i)] = entryParts(st.name);
    }

    const FileDescriptor destFd = FileDescriptor::open(destPath, O_RDONLY | O_DIRECTORY);
    if (!destFd) {
        engine::posix::throwIo("cannot open folder", destPath, errno);
    }
    Decompressor d = newDecompressor();
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> plain;
    for (zip_int64_t i = 0; i < count; ++i) {
        const zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        const std::vector<std::string>& p = parts[static_cast<std::size_t>(i)];
        std::string name = st.name;
        bool isFolder = name.back() == '/' || name.back() == '\\';
        if (isFolder) {
            openFolderChain(destFd.get(), p, p.size(), name);
            continue;
        }
        if (p.empty()) {
            throw engine::FormatError("archive entry '" + name + "' names no file");
        }
        FileDescriptor dir = openFolderChain(destFd.get(), p, p.size() - 1, name);
        engine::ReplaceFile out(dir.get(), p.back());
        bool whole =
            (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
            (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE) &&
            (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE) &&
            st.size <= kWholeEntryLimit && st.comp_size <= kWholeEntryLimit &&
            st.size <= st.comp_size * kMaxDeflateRatio;
        if (whole) {
            extractWhole(za.get(), static_cast<zip_uint64_t>(i), st, name, d.get(), packed, plain,
                         out.file());
        } else {
            extractStreamed(za.get(), static_cast<zip_uint64_t>(i), name, packed, out.file());
        }
        out.commit();
    }
}

}  // namespace net
