#include "net/Utility.h"

#include <endian.h>
#include <fcntl.h>
#include <libdeflate.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string_view>

#include "engine/Errors.h"
#include "engine/Log.h"

namespace {

namespace fs = std::filesystem;

// Large reads keep the inflater and the archive writer busy rather than the syscall path.
constexpr std::size_t kIoChunk = 1 << 20;
// The digest reads in blocks that stay in the core's cache between the copy and the hash.
constexpr std::size_t kHashChunk = 64 << 10;
// Entries up to this size are inflated whole by libdeflate; larger ones are streamed.
constexpr std::uint64_t kWholeEntryLimit = 256ull << 20;
// No deflate stream expands its input by more than this factor.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

[[noreturn]] void throwIo(std::string_view what, std::string_view path, int err) {
    throw engine::IoError(std::string(what) + " '" + std::string(path) +
                          "': " + std::strerror(err));
}

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(Fd&& other) noexcept : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

bool isRegularFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Reads up to n bytes; fewer only at the end of the file.
std::size_t readSome(int fd, std::uint8_t* dst, std::size_t n, std::string_view path) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t r = ::read(fd, dst + done, n - done);
        if (r < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIo("cannot read file", path, errno);
        }
        if (r == 0) {
            break;
        }
        done += static_cast<std::size_t>(r);
    }
    return done;
}

void writeAll(int fd, const std::uint8_t* src, std::size_t n, std::string_view path) {
    while (n > 0) {
        ssize_t w = ::write(fd, src, n);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIo("cannot write file", path, errno);
        }
        src += w;
        n -= static_cast<std::size_t>(w);
    }
}

void pwriteAll(int fd, const std::uint8_t* src, std::size_t n, off_t at, std::string_view path) {
    while (n > 0) {
        ssize_t w = ::pwrite(fd, src, n, at);
        if (w < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwIo("cannot write file", path, errno);
        }
        src += w;
        at += w;
        n -= static_cast<std::size_t>(w);
    }
}

// A name beside the target that no other writer picks, so a failed write never touches it.
std::string tempName(std::string_view base) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    char suffix[48];
    std::snprintf(suffix, sizeof suffix, ".%d.%x.%x.part", static_cast<int>(::getpid()), salt,
                  counter.fetch_add(1));
    return std::string(base) + suffix;
}

// Opens a fresh temporary file in `dirFd` (or beside `target` when dirFd is AT_FDCWD).
Fd createTemp(int dirFd, const std::string& target, std::string& tempPath) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        tempPath = tempName(target);
        int fd = ::openat(dirFd, tempPath.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            return Fd(fd);
        }
        if (errno != EEXIST) {
            throwIo("cannot create file", target, errno);
        }
    }
    throwIo("cannot create file", target, EEXIST);
}

// A file written under a temporary name and renamed over its target only when complete.
class PendingFile {
public:
    PendingFile(int dirFd, std::string target) : dirFd_(dirFd), target_(std::move(target)) {
        fd_ = createTemp(dirFd_, target_, temp_);
    }
    ~PendingFile() {
        if (!committed_) {
            fd_.reset();
            ::unlinkat(dirFd_, temp_.c_str(), 0);
        }
    }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    int fd() const { return fd_.get(); }
    const std::string& target() const { return target_; }

    void commit() {
        if (::close(fd_.release()) != 0) {
            throwIo("cannot write file", target_, errno);
        }
        if (::renameat(dirFd_, temp_.c_str(), dirFd_, target_.c_str()) != 0) {
            throwIo("cannot replace file", target_, errno);
        }
        committed_ = true;
    }

private:
    int dirFd_;
    std::string target_;
    std::string temp_;
    Fd fd_;
    bool committed_ = false;
};

// Creates the folder part of a target path; a bare file name has none and is refused.
void ensureParentFolder(const std::string& path) {
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) {
        throw engine::ArgumentError("path '" + path + "' has no folder part");
    }
    std::error_code ec;
    fs::create_directories(parent, ec);
    if (ec) {
        throwIo("cannot create folder", parent.string(), ec.value());
    }
}

// ---- gzip ----

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
using Decompressor = std::unique_ptr<libdeflate_decompressor, DecompressorDeleter>;
using Compressor = std::unique_ptr<libdeflate_compressor, CompressorDeleter>;

Decompressor newDecompressor() {
    Decompressor d(libdeflate_alloc_decompressor());
    if (!d) {
        throw std::bad_alloc();
    }
    return d;
}

std::vector<std::uint8_t> gunzipBuffer(const std::uint8_t* in, std::size_t size,
                                       const std::string& path) {
    if (size < 18) {
        throw engine::FormatError("'" + path + "' is not gzip data");
    }
    // The trailer's size field is exact for one member below 4 GiB; otherwise the buffer grows.
    // Damaged data can claim any size, so the guess is held to what deflate can expand to.
    std::uint32_t isize = 0;
    std::memcpy(&isize, in + size - 4, 4);
    isize = le32toh(isize);
    std::size_t guess = std::min<std::uint64_t>(isize, std::uint64_t{size} * kMaxDeflateRatio);
    std::vector<std::uint8_t> out(std::max<std::size_t>(guess, 1));
    std::size_t outLen = 0;
    std::size_t inPos = 0;
    Decompressor d = newDecompressor();
    while (inPos < size) {
        std::size_t inUsed = 0;
        std::size_t outUsed = 0;
        libdeflate_result r =
            libdeflate_gzip_decompress_ex(d.get(), in + inPos, size - inPos, out.data() + outLen,
                                          out.size() - outLen, &inUsed, &outUsed);
        if (r == LIBDEFLATE_SUCCESS) {
            inPos += inUsed;
            outLen += outUsed;
        } else if (r == LIBDEFLATE_INSUFFICIENT_SPACE) {
            if (out.size() > out.max_size() / 2) {
                throw engine::OverflowError("'" + path + "' decompresses beyond memory");
            }
            out.resize(std::max(out.size() * 2, out.size() + size));
        } else {
            throw engine::FormatError("'" + path + "' is not valid gzip data");
        }
    }
    out.resize(outLen);
    out.shrink_to_fit();
    return out;
}

// ---- ZIP extraction ----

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
Fd openFolderChain(int destFd, const std::vector<std::string>& parts, std::size_t count,
                   const std::string& entryName) {
    Fd cur(::dup(destFd));
    if (cur.get() < 0) {
        throwIo("cannot open folder for", entryName, errno);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const char* part = parts[i].c_str();
        if (::mkdirat(cur.get(), part, 0777) != 0 && errno != EEXIST) {
            throwIo("cannot create folder for", entryName, errno);
        }
        int next = ::openat(cur.get(), part, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            throwIo("cannot open folder for", entryName, errno);
        }
        cur.reset(next);
    }
    return cur;
}

void checkCrc(std::uint32_t actual, const zip_stat_t& st, const std::string& name) {
    if ((st.valid & ZIP_STAT_CRC) && actual != st.crc) {
        throw engine::FormatError("archive entry '" + name + "' fails its CRC check");
    }
}

// Inflates a deflated entry in one call; faster than streaming for entries that fit in memory.
void extractWhole(zip_t* za, zip_uint64_t index, const zip_stat_t& st, const std::string& name,
                  libdeflate_decompressor* d, std::vector<std::uint8_t>& packed,
                  std::vector<std::uint8_t>& plain, int outFd) {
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
    writeAll(outFd, plain.data(), outLen, name);
}

// Streams an entry through libzip, which inflates and checks the CRC as it goes.
void extractStreamed(zip_t* za, zip_uint64_t index, const std::string& name,
                     std::vector<std::uint8_t>& buffer, int outFd) {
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
        writeAll(outFd, buffer.data(), static_cast<std::size_t>(got), name);
    }
}

void extractArchive(const std::string& zipFilePath, const std::string& destPath) {
    int err = 0;
    ZipArchive za(zip_open(zipFilePath.c_str(), ZIP_RDONLY, &err));
    if (!za) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        std::string message = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        throw engine::IoError("cannot open archive '" + zipFilePath + "': " + message);
    }
    zip_int64_t count = zip_get_num_entries(za.get(), 0);

    // Every name is checked before anything is written, so a hostile archive leaves no trace.
    std::vector<std::vector<std::string>> parts(static_cast<std::size_t>(count));
    std::vector<zip_stat_t> stats(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t& st = stats[static_cast<std::size_t>(i)];
        if (zip_stat_index(za.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0 ||
            !(st.valid & ZIP_STAT_NAME)) {
            throwZip(za.get(), "cannot read archive entry");
        }
        parts[static_cast<std::size_t>(i)] = entryParts(st.name);
    }

    Fd destFd(::open(destPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (destFd.get() < 0) {
        throwIo("cannot open folder", destPath, errno);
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
        Fd dir = openFolderChain(destFd.get(), p, p.size() - 1, name);
        PendingFile out(dir.get(), p.back());
        bool whole =
            (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE &&
            (st.valid & ZIP_STAT_SIZE) && (st.valid & ZIP_STAT_COMP_SIZE) &&
            (!(st.valid & ZIP_STAT_ENCRYPTION_METHOD) || st.encryption_method == ZIP_EM_NONE) &&
            st.size <= kWholeEntryLimit && st.comp_size <= kWholeEntryLimit &&
            st.size <= st.comp_size * kMaxDeflateRatio;
        if (whole) {
            extractWhole(za.get(), static_cast<zip_uint64_t>(i), st, name, d.get(), packed, plain,
                         out.fd());
        } else {
            extractStreamed(za.get(), static_cast<zip_uint64_t>(i), name, packed, out.fd());
        }
        out.commit();
    }
}

// ---- ZIP writing ----

constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;

// A failure writing the archive itself, as opposed to reading one of the files put into it.
class ArchiveWriteError : public engine::IoError {
public:
    using engine::IoError::IoError;
};

class ByteSink {
public:
    void u16(std::uint16_t v) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        u16(static_cast<std::uint16_t>(v));
        u16(static_cast<std::uint16_t>(v >> 16));
    }
    void u64(std::uint64_t v) {
        u32(static_cast<std::uint32_t>(v));
        u32(static_cast<std::uint32_t>(v >> 32));
    }
    void text(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
    std::vector<std::uint8_t> bytes;
};

struct WrittenEntry {
    std::string name;
    std::uint16_t flags;
    std::uint16_t dosTime;
    std::uint16_t dosDate;
    std::uint32_t crc;
    std::uint64_t packedSize;
    std::uint64_t size;
    std::uint64_t offset;
    std::uint32_t mode;
    std::int64_t mtime;
};

void dosDateTime(std::time_t t, std::uint16_t& time, std::uint16_t& date) {
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
        time = 0;
        date = (1 << 5) | 1;  // 1980-01-01, the earliest the format holds
        return;
    }
    if (tm.tm_year > 207) {
        tm = std::tm{};
        tm.tm_year = 207;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

bool fitsUnixTime32(std::int64_t t) {
    return t >= 0 && t <= std::numeric_limits<std::int32_t>::max();
}

// Writes the archive sequentially; local headers are patched once an entry's sizes are known.
class FlatZipWriter {
public:
    FlatZipWriter(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

    // Adds one file. A failure reading it leaves the archive as it was before the call.
    void add(const std::string& file) {
        // Non-blocking, so a FIFO in the list fails below instead of waiting for a writer.
        Fd src(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (src.get() < 0) {
            throwIo("cannot open file", file, errno);
        }
        struct stat st {};
        if (::fstat(src.get(), &st) != 0) {
            throwIo("cannot read file", file, errno);
        }
        if (!S_ISREG(st.st_mode)) {
            throw engine::IoError("'" + file + "' is not a file");
        }
        WrittenEntry e{};
        e.name = fs::path(file).filename().string();
        e.offset = pos_;
        e.mode = st.st_mode & 07777;
        e.mtime = st.st_mtim.tv_sec;
        e.flags = isAscii(e.name) ? 0 : (1u << 11);  // bit 11: the name is UTF-8
        dosDateTime(st.st_mtim.tv_sec, e.dosTime, e.dosDate);
        bool zip64 = static_cast<std::uint64_t>(st.st_size) >= kMax32;

        ByteSink h;
        h.u32(0x04034b50);
        h.u16(zip64 ? 45 : 20);
        h.u16(e.flags);
        h.u16(8);
        h.u16(e.dosTime);
        h.u16(e.dosDate);
        h.u32(0);
        h.u32(zip64 ? kMax32 : 0);
        h.u32(zip64 ? kMax32 : 0);
        h.u16(static_cast<std::uint16_t>(e.name.size()));
        h.u16(static_cast<std::uint16_t>((zip64 ? 20 : 0) + (fitsUnixTime32(e.mtime) ? 9 : 0)));
        h.text(e.name);
        if (zip64) {
            h.u16(0x0001);
            h.u16(16);
            h.u64(0);
            h.u64(0);
        }
        if (fitsUnixTime32(e.mtime)) {
            h.u16(0x5455);
            h.u16(5);
            h.bytes.push_back(1);
            h.u32(static_cast<std::uint32_t>(e.mtime));
        }
        if (e.name.size() > 0xFFFF) {
            throw engine::ArgumentError("file name '" + e.name + "' is too long for an archive");
        }
        emit(h.bytes.data(), h.bytes.size());

        try {
            deflateFrom(src.get(), file, e);
        } catch (...) {
            rewind(e.offset);
            throw;
        }
        if (!zip64 && (e.size >= kMax32 || e.packedSize >= kMax32)) {
            rewind(e.offset);
            throw engine::IoError("file '" + file + "' grew while it was archived");
        }
        ByteSink sizes;
        sizes.u32(e.crc);
        sizes.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(e.packedSize));
        sizes.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(e.size));
        flush();
        patch(sizes.bytes, e.offset + 14);
        if (zip64) {
            ByteSink ext;
            ext.u64(e.size);
            ext.u64(e.packedSize);
            patch(ext.bytes, e.offset + 30 + e.name.size() + 4);
        }
        entries_.push_back(std::move(e));
    }

    // Writes the central directory and the end records.
    void finish() {
        std::uint64_t cdStart = pos_;
        for (const WrittenEntry& e : entries_) {
            bool bigSize = e.size >= kMax32;
            bool bigPacked = e.packedSize >= kMax32;
            bool bigOffset = e.offset >= kMax32;
            std::uint16_t extLen =
                static_cast<std::uint16_t>((bigSize + bigPacked + bigOffset) * 8);
            bool zip64 = extLen > 0;
            ByteSink c;
            c.u32(0x02014b50);
            c.u16((3 << 8) | 45);  // made on a Unix host, so the mode below applies
            c.u16(zip64 ? 45 : 20);
            c.u16(e.flags);
            c.u16(8);
            c.u16(e.dosTime);
            c.u16(e.dosDate);
            c.u32(e.crc);
            c.u32(bigPacked ? kMax32 : static_cast<std::uint32_t>(e.packedSize));
            c.u32(bigSize ? kMax32 : static_cast<std::uint32_t>(e.size));
            c.u16(static_cast<std::uint16_t>(e.name.size()));
            c.u16(static_cast<std::uint16_t>((zip64 ? 4 + extLen : 0) +
                                             (fitsUnixTime32(e.mtime) ? 9 : 0)));
            c.u16(0);
            c.u16(0);
            c.u16(0);
            c.u32((S_IFREG | e.mode) << 16);
            c.u32(bigOffset ? kMax32 : static_cast<std::uint32_t>(e.offset));
            c.text(e.name);
            if (zip64) {
                c.u16(0x0001);
                c.u16(extLen);
                if (bigSize) {
                    c.u64(e.size);
                }
                if (bigPacked) {
                    c.u64(e.packedSize);
                }
                if (bigOffset) {
                    c.u64(e.offset);
                }
            }
            if (fitsUnixTime32(e.mtime)) {
                c.u16(0x5455);
                c.u16(5);
                c.bytes.push_back(1);
                c.u32(static_cast<std::uint32_t>(e.mtime));
            }
            emit(c.bytes.data(), c.bytes.size());
        }
        std::uint64_t cdSize = pos_ - cdStart;
        std::uint64_t count = entries_.size();
        bool zip64 = count >= 0xFFFF || cdStart >= kMax32 || cdSize >= kMax32;
        ByteSink end;
        if (zip64) {
            std::uint64_t recordAt = pos_;
            end.u32(0x06064b50);
            end.u64(44);
            end.u16((3 << 8) | 45);
            end.u16(45);
            end.u32(0);
            end.u32(0);
            end.u64(count);
            end.u64(count);
            end.u64(cdSize);
            end.u64(cdStart);
            end.u32(0x07064b50);
            end.u32(0);
            end.u64(recordAt);
            end.u32(1);
        }
        end.u32(0x06054b50);
        end.u16(0);
        end.u16(0);
        end.u16(zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
        end.u16(zip64 ? 0xFFFF : static_cast<std::uint16_t>(count));
        end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(cdSize));
        end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(cdStart));
        end.u16(0);
        emit(end.bytes.data(), end.bytes.size());
        flush();
    }

private:
    static bool isAscii(const std::string& s) {
        for (unsigned char ch : s) {
            if (ch >= 0x80) {
                return false;
            }
        }
        return true;
    }

    void deflateFrom(int src, const std::string& file, WrittenEntry& e) {
        z_stream zs{};
        if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8,
                         Z_DEFAULT_STRATEGY) != Z_OK) {
            throw std::bad_alloc();
        }
        std::unique_ptr<z_stream, int (*)(z_stream*)> guard(&zs, deflateEnd);
        std::vector<std::uint8_t> in(kIoChunk);
        std::vector<std::uint8_t> out(kIoChunk);
        uLong crc = crc32(0, nullptr, 0);
        std::uint64_t size = 0;
        std::uint64_t packed = 0;
        int flush = Z_NO_FLUSH;
        do {
            std::size_t got = readSome(src, in.data(), in.size(), file);
            crc = crc32_z(crc, in.data(), got);
            size += got;
            flush = got < in.size() ? Z_FINISH : Z_NO_FLUSH;
            zs.next_in = in.data();
            zs.avail_in = static_cast<uInt>(got);
            do {
                zs.next_out = out.data();
                zs.avail_out = static_cast<uInt>(out.size());
                deflate(&zs, flush);
                std::size_t produced = out.size() - zs.avail_out;
                emit(out.data(), produced);
                packed += produced;
            } while (zs.avail_out == 0);
        } while (flush != Z_FINISH);
        e.crc = static_cast<std::uint32_t>(crc);
        e.size = size;
        e.packedSize = packed;
    }

    void emit(const std::uint8_t* p, std::size_t n) {
        buffer_.insert(buffer_.end(), p, p + n);
        pos_ += n;
        if (buffer_.size() >= kIoChunk) {
            flush();
        }
    }

    void flush() {
        try {
            writeAll(fd_, buffer_.data(), buffer_.size(), path_);
        } catch (const engine::IoError& e) {
            throw ArchiveWriteError(e.what());
        }
        buffer_.clear();
    }

    void patch(const std::vector<std::uint8_t>& bytes, std::uint64_t at) {
        try {
            pwriteAll(fd_, bytes.data(), bytes.size(), static_cast<off_t>(at), path_);
        } catch (const engine::IoError& e) {
            throw ArchiveWriteError(e.what());
        }
    }

    // Drops a half-added entry so the archive stays as it was.
    void rewind(std::uint64_t to) {
        buffer_.clear();
        pos_ = to;
        if (::ftruncate(fd_, static_cast<off_t>(to)) != 0 ||
            ::lseek(fd_, static_cast<off_t>(to), SEEK_SET) < 0) {
            throw ArchiveWriteError("cannot write file '" + path_ + "': " + std::strerror(errno));
        }
    }

    int fd_;
    std::string path_;
    std::uint64_t pos_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::vector<WrittenEntry> entries_;
};

}  // namespace

std::string Utility::GetFileHash(const std::string& filePath) {
    if (!isRegularFile(filePath)) {
        return "";
    }
    // Read-only: a digest must not need write access to the file.
    Fd fd(::open(filePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return "";
        }
        throwIo("cannot open file", filePath, errno);
    }
    ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1) {
        throw engine::Error("MD5 digest is not available");
    }
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kHashChunk]);
    for (;;) {
        std::size_t got = readSome(fd.get(), buffer.get(), kHashChunk, filePath);
        if (got > 0 && EVP_DigestUpdate(ctx.get(), buffer.get(), got) != 1) {
            throw engine::Error("MD5 digest failed");
        }
        if (got < kHashChunk) {
            break;
        }
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        throw engine::Error("MD5 digest failed");
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0xF]);
    }
    return text;
}

std::optional<std::vector<std::uint8_t>> Utility::UnZipFile(const std::string& zipFilePath) {
    if (!isRegularFile(zipFilePath)) {
        return std::nullopt;
    }
    Fd fd(::open(zipFilePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        if (errno == ENOENT) {
            return std::nullopt;
        }
        throwIo("cannot open file", zipFilePath, errno);
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        throwIo("cannot read file", zipFilePath, errno);
    }
    // Whole-buffer inflation is several times faster than streaming; the size is known up front.
    std::size_t size = static_cast<std::size_t>(st.st_size);
    std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[std::max<std::size_t>(size, 1)]);
    std::size_t got = readSome(fd.get(), in.get(), size, zipFilePath);
    fd.reset();
    return gunzipBuffer(in.get(), got, zipFilePath);
}

bool Utility::UnZipFileToFiles(const std::string& zipFilePath, const std::string& destPath) {
    std::error_code ec;
    fs::create_directories(destPath, ec);
    if (ec) {
        throwIo("cannot create folder", destPath, ec.value());
    }
    if (!isRegularFile(zipFilePath)) {
        return false;
    }
    try {
        extractArchive(zipFilePath, destPath);
        return true;
    } catch (const std::exception&) {
        engine::Log::error("unzip fail: " + zipFilePath);
        return false;
    }
}

void Utility::ZipToFile(const std::vector<std::uint8_t>& data, const std::string& zipFilePath) {
    ensureParentFolder(zipFilePath);
    Compressor c(libdeflate_alloc_compressor(6));  // the customary default level
    if (!c) {
        throw std::bad_alloc();
    }
    std::size_t bound = libdeflate_gzip_compress_bound(c.get(), data.size());
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[bound]);
    std::size_t packed =
        libdeflate_gzip_compress(c.get(), data.data(), data.size(), out.get(), bound);
    if (packed == 0) {
        throw engine::Error("gzip compression of '" + zipFilePath + "' failed");
    }
    PendingFile file(AT_FDCWD, zipFilePath);
    writeAll(file.fd(), out.get(), packed, zipFilePath);
    file.commit();
}

void Utility::ZipFilesToZipFile(const std::string& zipFilePath,
                                const std::vector<std::string>& files) {
    ensureParentFolder(zipFilePath);
    PendingFile archive(AT_FDCWD, zipFilePath);
    FlatZipWriter writer(archive.fd(), zipFilePath);
    // A file that cannot be read ends the list; the archive keeps the entries before it.
    std::exception_ptr failure;
    for (const std::string& file : files) {
        try {
            writer.add(file);
        } catch (const ArchiveWriteError&) {
            throw;  // the archive itself is broken: nothing is kept
        } catch (const engine::ArgumentError&) {
            failure = std::current_exception();
            break;
        } catch (const engine::IoError&) {
            failure = std::current_exception();
            break;
        }
    }
    writer.finish();
    archive.commit();
    if (failure) {
        std::rethrow_exception(failure);
    }
}
