/*
 * Builds a ZIP through minizip, whose file callbacks all land in an ArchiveStream that writes to a
 * ReplaceFile's pending file. Archive drives the library: its constructor begins the archive,
 * add() writes one entry, and finish() writes the closing directory. The callbacks can only return
 * codes, so the stream remembers a failure and check() later turns it into an exception. The
 * exception's type then decides the outcome: an ArchiveWriteError abandons the pending file, while
 * other entry errors end the list but keep what was written before them.
 */
#include "net/FlatZipWriter.h"

#include <fcntl.h>
#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>

#include "engine/base/Errors.h"
#include "engine/io/FileDescriptor.h"
#include "engine/io/PosixIo.h"
#include "engine/io/ReplaceFile.h"

namespace net {
namespace {

constexpr std::size_t kIoChunk = 1 << 20;
// Also the mark that a 32-bit ZIP size field reserves for "see the zip64 field", so plain entries
// must stay below it.
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;

// A failure writing the archive itself (or of an entry already begun), as opposed to opening
// one of the files put into it.
class ArchiveWriteError : public engine::IoError {
public:
    using engine::IoError::IoError;
};

// The archive's storage as the archive library sees it: the file being written, with
// writes gathered so that the many small header fields cost no system call each.
class ArchiveStream {
public:
    ArchiveStream(engine::FileDescriptor& file, std::string path)
        : file_(file), path_(std::move(path)) {}

    // The callbacks get this object back as a raw pointer, so it must neither move nor go while
    // the library has the archive open.
    zlib_filefunc64_def functions() {
        zlib_filefunc64_def f{};
        // Opens nothing: the file is open already, and the stream itself serves as the library's
        // handle.
        f.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
        f.zread_file = [](voidpf, voidpf s, void* buf, uLong size) -> uLong {
            return static_cast<ArchiveStream*>(s)->read(buf, size);
        };
        f.zwrite_file = [](voidpf, voidpf s, const void* buf, uLong size) -> uLong {
            return static_cast<ArchiveStream*>(s)->write(buf, size);
        };
        f.ztell64_file = [](voidpf, voidpf s) -> ZPOS64_T {
            return static_cast<ArchiveStream*>(s)->pos_;
        };
        f.zseek64_file = [](voidpf, voidpf s, ZPOS64_T offset, int origin) -> long {
            return static_cast<ArchiveStream*>(s)->seek(offset, origin);
        };
        // Only flushes; the descriptor stays open for the ReplaceFile that owns it.
        f.zclose_file = [](voidpf, voidpf s) -> int {
            return static_cast<ArchiveStream*>(s)->flush() ? 0 : -1;
        };
        f.zerror_file = [](voidpf, voidpf s) -> int {
            return static_cast<ArchiveStream*>(s)->failed_ ? 1 : 0;
        };
        f.opaque = this;
        return f;
    }

    // Throws when a write failed, naming the archive and the system's reason.
    void check() const {
        if (failed_) {
            throw ArchiveWriteError("cannot write file '" + path_ + "': " + std::strerror(err_));
        }
    }

private:
    // The buffer holds one unbroken run starting at bufferStart_, so a write elsewhere flushes it
    // first. With 100 bytes buffered from 0 and a seek back to 14, 14 differs from 100: the 100
    // bytes go out and a new run starts at 14. A result of 0 tells the library that the write
    // failed.
    uLong write(const void* buf, uLong size) {
        if (pos_ != bufferStart_ + buffer_.size() && !flush()) {
            return 0;
        }
        if (buffer_.empty()) {
            bufferStart_ = pos_;
        }
        const auto* p = static_cast<const std::uint8_t*>(buf);
        buffer_.insert(buffer_.end(), p, p + size);
        pos_ += size;
        if (buffer_.size() >= kIoChunk && !flush()) {
            return 0;
        }
        return size;
    }

    // Buffered bytes are not in the file yet, so they are flushed before reading.
    uLong read(void* buf, uLong size) {
        if (!flush()) {
            return 0;
        }
        const ssize_t got = ::pread(file_.get(), buf, size, static_cast<off_t>(pos_));
        if (got < 0) {
            fail(errno);
            return 0;
        }
        pos_ += static_cast<std::uint64_t>(got);
        return static_cast<uLong>(got);
    }

    // Moves only the position; write() notices the jump later. Seeking from the end must flush
    // first, or the file's size would miss the buffered bytes.
    long seek(ZPOS64_T offset, int origin) {
        if (origin == ZLIB_FILEFUNC_SEEK_SET) {
            pos_ = offset;
        } else if (origin == ZLIB_FILEFUNC_SEEK_CUR) {
            pos_ += offset;
        } else {
            if (!flush()) {
                return -1;
            }
            struct stat st {};
            if (::fstat(file_.get(), &st) != 0) {
                fail(errno);
                return -1;
            }
            pos_ = static_cast<std::uint64_t>(st.st_size) + offset;
        }
        return 0;
    }

    // A failure is final: later calls return false without trying again, so no bytes are written
    // after a gap.
    bool flush() {
        if (failed_) {
            return false;
        }
        if (!file_.writeAllAt(buffer_.data(), buffer_.size(), bufferStart_)) {
            fail(errno);
            return false;
        }
        bufferStart_ += buffer_.size();
        buffer_.clear();
        return true;
    }

    // Saves the error code because later calls may overwrite errno before check() reports it.
    void fail(int err) {
        failed_ = true;
        err_ = err;
    }

    engine::FileDescriptor& file_;
    std::string path_;
    std::uint64_t pos_ = 0;
    // File offset of the first byte in buffer_.
    std::uint64_t bufferStart_ = 0;
    std::vector<std::uint8_t> buffer_;
    bool failed_ = false;
    int err_ = 0;
};

std::uint32_t dosDateTime(std::time_t t) {
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr || tm.tm_year < 80) {
        return (1 << 5) | 1;  // 1980-01-01, the earliest the format holds
    }
    // The year has seven bits counted from 1980, so 2107 (tm_year 207) is the last. Seconds are
    // stored halved, which makes 58 the highest value used here.
    if (tm.tm_year > 207) {
        tm = std::tm{};
        tm.tm_year = 207;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    // 2024-03-05 10:20:30 gives the time 10<<11 | 20<<5 | 15 = 21135 and the date 44<<9 | 3<<5 | 5
    // = 22629; the date takes the upper 16 bits.
    const auto time =
        static_cast<std::uint32_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    const auto date =
        static_cast<std::uint32_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    return (date << 16) | time;
}

bool isAscii(const std::string& s) {
    for (unsigned char ch : s) {
        if (ch >= 0x80) {
            return false;
        }
    }
    return true;
}

// The extended-timestamp field: the modification time in full seconds, where it fits.
std::vector<std::uint8_t> timestampField(std::int64_t mtime) {
    // The field holds a signed 32-bit time; outside that range the entry goes without it and has
    // only the DOS time.
    if (mtime < 0 || mtime > 0x7FFFFFFF) {
        return {};
    }
    const auto t = static_cast<std::uint32_t>(mtime);
    // Field id and data length 5, each low byte first, then a flags byte marking the modification
    // time as present and the time's four bytes.
    return {0x55,
            0x54,
            5,
            0,
            1,
            static_cast<std::uint8_t>(t),
            static_cast<std::uint8_t>(t >> 8),
            static_cast<std::uint8_t>(t >> 16),
            static_cast<std::uint8_t>(t >> 24)};
}

// One archive being written. Not copyable, because the library handle points into stream_.
class Archive {
public:
    Archive(engine::FileDescriptor& file, const std::string& path)
        : stream_(file, path), path_(path) {
        zlib_filefunc64_def functions = stream_.functions();
        zip_ = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
        if (zip_ == nullptr) {
            // The stream is asked first, since it knows the system's reason; the general message
            // is left for failures inside the library.
            stream_.check();
            throw ArchiveWriteError("cannot create archive '" + path + "'");
        }
    }
    ~Archive() {
        // Still set only when finish() was not reached; closing frees the library's state, and the
        // result no longer matters.
        if (zip_ != nullptr) {
            zipClose(zip_, nullptr);
        }
    }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    // Adds one file. Errors before the entry is begun are engine::IoError or ArgumentError;
    // once it is begun, ArchiveWriteError.
    void add(const std::string& file) {
        // Non-blocking, so a FIFO in the list fails below instead of waiting for a writer.
        engine::FileDescriptor src = engine::FileDescriptor::open(file, O_RDONLY | O_NONBLOCK);
        if (!src) {
            engine::posix::throwIo("cannot open file", file, errno);
        }
        // Asks the open descriptor rather than the path, so type, size and time belong to the very
        // file that is read below.
        struct stat st {};
        if (::fstat(src.get(), &st) != 0) {
            engine::posix::throwIo("cannot read file", file, errno);
        }
        if (!S_ISREG(st.st_mode)) {
            throw engine::IoError("'" + file + "' is not a file");
        }
        const std::string name = std::filesystem::path(file).filename().string();
        // The entry header stores the name's length in 16 bits.
        if (name.size() > 0xFFFF) {
            throw engine::ArgumentError("file name '" + name + "' is too long for an archive");
        }
        zip_fileinfo info{};
        info.dosDate = dosDateTime(st.st_mtim.tv_sec);
        // The upper half carries the Unix mode: 0644 on a regular file becomes 0100644, or 0x81A4,
        // shifted to 0x81A40000.
        info.external_fa = static_cast<uLong>(S_IFREG | (st.st_mode & 07777)) << 16;
        const std::vector<std::uint8_t> extra = timestampField(st.st_mtim.tv_sec);
        // Must be decided before any data, because the local header in front of the data has to
        // reserve room for 64-bit sizes.
        const bool zip64 = static_cast<std::uint64_t>(st.st_size) >= kMax32;
        // Bit 11 declares the name to be UTF-8; plain ASCII names need no such mark.
        const uLong utf8Name = isAscii(name) ? 0 : (1u << 11);
        // The timestamp goes into both the local and the central header. Negative window bits give
        // raw deflate, as ZIP requires, and 3 << 8 names Unix as the host, so that unpackers read
        // the mode above.
        if (zipOpenNewFileInZip4_64(zip_, name.c_str(), &info, extra.data(),
                                    static_cast<uInt>(extra.size()), extra.data(),
                                    static_cast<uInt>(extra.size()), nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY,
                                    nullptr, 0, (3 << 8) | 45, utf8Name, zip64 ? 1 : 0) != ZIP_OK) {
            stream_.check();
            throw ArchiveWriteError("cannot add '" + name + "' to archive '" + path_ + "'");
        }
        std::uint64_t size = 0;
        std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[kIoChunk]);
        for (;;) {
            const std::ptrdiff_t got = src.readFull(buffer.get(), kIoChunk);
            if (got < 0) {
                // The entry has begun, so this is an ArchiveWriteError even though the source file
                // failed: write() must not keep half an entry.
                throw ArchiveWriteError("cannot read file '" + file + "': " + std::strerror(errno));
            }
            if (got == 0) {
                break;
            }
            size += static_cast<std::uint64_t>(got);
            if (zipWriteInFileInZip(zip_, buffer.get(), static_cast<unsigned>(got)) != ZIP_OK) {
                stream_.check();
                throw ArchiveWriteError("cannot write archive '" + path_ + "'");
            }
        }
        // Counts the bytes really read, since a file may grow after fstat; a size from kMax32 up
        // does not fit the header chosen above.
        if (!zip64 && size >= kMax32) {
            throw ArchiveWriteError("file '" + file + "' grew while it was archived");
        }
        if (zipCloseFileInZip(zip_) != ZIP_OK) {
            stream_.check();
            throw ArchiveWriteError("cannot write archive '" + path_ + "'");
        }
    }

    // Clears zip_ before any throw, so that the destructor does not close the archive twice.
    void finish() {
        const int result = zipClose(zip_, nullptr);
        zip_ = nullptr;
        stream_.check();
        if (result != ZIP_OK) {
            throw ArchiveWriteError("cannot write archive '" + path_ + "'");
        }
    }

private:
    ArchiveStream stream_;
    std::string path_;
    zipFile zip_ = nullptr;
};

}  // namespace

void FlatZipWriter::write(const std::string& zipFilePath, const std::vector<std::string>& files) {
    engine::posix::ensureParentFolder(zipFilePath);
    // Declared before the archive, so that on an exception the archive closes while the pending
    // file still exists.
    engine::ReplaceFile pending(zipFilePath);
    Archive archive(pending.file(), zipFilePath);
    std::exception_ptr failure;
    for (const std::string& file : files) {
        // ArchiveWriteError derives from IoError and so has to be caught ahead of it.
        try {
            archive.add(file);
        } catch (const ArchiveWriteError&) {
            throw;  // an entry is half written: nothing is kept
        } catch (const engine::ArgumentError&) {
            failure = std::current_exception();
            break;
        } catch (const engine::IoError&) {
            failure = std::current_exception();
            break;
        }
    }
    // Closing writes the central directory and flushes the buffer, so it must come before the
    // commit. The saved error is rethrown last: the caller gets both the shortened archive and the
    // reason.
    archive.finish();
    pending.commit();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

}  // namespace net
