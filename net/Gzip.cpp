#include "net/Gzip.h"

#include <endian.h>
#include <isa-l/igzip_lib.h>
#include <libdeflate.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "engine/base/Errors.h"
#include "engine/io/MappedFile.h"
#include "engine/io/PosixIo.h"
#include "engine/io/ReplaceFile.h"

namespace net {
namespace {

// No deflate stream expands its input by more than this factor.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

// The trailer's size field is exact for one member below 4 GiB. Damaged data can claim any
// size, so the guess is held to what deflate can expand to.
std::size_t sizeGuess(std::span<const std::uint8_t> in) {
    std::uint32_t isize = 0;
    std::memcpy(&isize, in.data() + in.size() - 4, 4);
    isize = le32toh(isize);
    return std::max<std::size_t>(
        std::min<std::uint64_t>(isize, std::uint64_t{in.size()} * kMaxDeflateRatio), 1);
}

// An output buffer of `size` bytes, its pages faulted in by one call rather than one fault per
// page as the inflater first writes them; where the system cannot, they fault in as usual.
std::vector<std::uint8_t> outputBuffer(std::size_t size) {
    std::vector<std::uint8_t> out;
    out.reserve(size);
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(out.data()) + page - 1) / page * page;
    const auto end = (reinterpret_cast<std::uintptr_t>(out.data()) + size) / page * page;
#ifdef MADV_POPULATE_WRITE
    if (begin < end) {
        ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
    }
#endif
    out.resize(size);
    return out;
}

// Begins the member whose header starts at `at`. The inflater reads a header whose reserved
// flag bits (5 to 7) are set as if they were clear; they may announce fields it would then
// take for data, so such a member is refused, as zlib and gzip refuse it.
void startMember(inflate_state& state, const engine::MappedFile& file, std::size_t at) {
    constexpr std::uint8_t kReservedFlags = 0xe0;
    const std::span<const std::uint8_t> in = file.bytes();
    if (at + 3 < in.size() && (in[at + 3] & kReservedFlags) != 0) {
        throw engine::FormatError("'" + file.path() +
                                  "' is not valid gzip data: a member sets a reserved flag");
    }
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP;
}

// Inflates every member of the file into `out`, which offers room() (where the next bytes
// go; never empty) and produced(n) (that many of them were written).
template <class Output>
void inflateInto(const engine::MappedFile& file, Output& out) {
    const std::span<const std::uint8_t> in = file.bytes();
    auto state = std::make_unique<inflate_state>();
    std::size_t inPos = 0;
    startMember(*state, file, inPos);
    std::size_t released = 0;
    for (;;) {
        const std::size_t inWindow = std::min(engine::MappedFile::kWindow, in.size() - inPos);
        const std::span<std::uint8_t> room = out.room();
        const auto outRoom = static_cast<std::uint32_t>(
            std::min<std::size_t>(room.size(), std::numeric_limits<std::uint32_t>::max()));
        state->next_in = const_cast<std::uint8_t*>(in.data() + inPos);
        state->avail_in = static_cast<std::uint32_t>(inWindow);
        state->next_out = room.data();
        state->avail_out = outRoom;
        const int result = isal_inflate(state.get());
        inPos += inWindow - state->avail_in;
        out.produced(outRoom - state->avail_out);
        if (result < 0) {
            throw engine::FormatError("'" + file.path() + "' is not valid gzip data");
        }
        if (inPos - released >= engine::MappedFile::kWindow) {
            file.release(released, inPos);
            released = inPos;
        }
        if (state->block_state == ISAL_BLOCK_FINISH) {
            if (inPos == in.size()) {
                break;
            }
            startMember(*state, file, inPos);  // another member follows
        } else if (state->avail_out != 0 && inPos == in.size()) {
            throw engine::FormatError("'" + file.path() +
                                      "' is not valid gzip data: it ends early");
        }
    }
    file.release(released, in.size());
}

// A vector as the inflater's output, allocated once from the trailer's size and grown only
// when the data holds more.
class VectorOutput {
public:
    explicit VectorOutput(const engine::MappedFile& file)
        : file_(file), bytes_(outputBuffer(sizeGuess(file.bytes()))) {}
    std::span<std::uint8_t> room() {
        if (size_ == bytes_.size()) {
            if (bytes_.size() > std::numeric_limits<std::size_t>::max() / 4) {
                throw engine::OverflowError("'" + file_.path() + "' decompresses beyond memory");
            }
            bytes_.resize(std::max(bytes_.size() * 2, bytes_.size() + file_.size()));
        }
        return std::span(bytes_).subspan(size_);
    }
    void produced(std::size_t n) { size_ += n; }
    std::vector<std::uint8_t> take() {
        bytes_.resize(size_);
        return std::move(bytes_);
    }

private:
    const engine::MappedFile& file_;
    std::vector<std::uint8_t> bytes_;
    std::size_t size_ = 0;
};

// An in-memory file as the inflater's output. The inflater writes a small buffer that stays in
// cache, which is appended to the file each time it fills.
class MemoryFileOutput {
public:
    std::span<std::uint8_t> room() {
        if (used_ == kChunk) {
            flush();
        }
        return std::span(chunk_.get(), kChunk).subspan(used_);
    }
    void produced(std::size_t n) { used_ += n; }
    engine::MemoryFile seal() {
        flush();
        return file_.seal();
    }

private:
    static constexpr std::size_t kChunk = std::size_t{256} << 10;
    void flush() {
        file_.append(std::span(chunk_.get(), used_));
        used_ = 0;
    }
    engine::MemoryFile::Writer file_;
    std::unique_ptr<std::uint8_t[]> chunk_ = std::make_unique_for_overwrite<std::uint8_t[]>(kChunk);
    std::size_t used_ = 0;
};

void checkSize(const engine::MappedFile& file) {
    if (file.size() < 18) {
        throw engine::FormatError("'" + file.path() + "' is not gzip data");
    }
}

}  // namespace

std::vector<std::uint8_t> Gzip::decompress(const engine::MappedFile& file) {
    checkSize(file);
    VectorOutput out(file);
    inflateInto(file, out);
    return out.take();
}

engine::MemoryFile Gzip::decompressToMemoryFile(const engine::MappedFile& file) {
    checkSize(file);
    MemoryFileOutput out;
    inflateInto(file, out);
    return out.seal();
}

void Gzip::compressToFile(std::span<const std::uint8_t> data, const std::string& path) {
    engine::posix::ensureParentFolder(path);
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> c(
        libdeflate_alloc_compressor(6), libdeflate_free_compressor);
    if (!c) {
        throw std::bad_alloc();
    }
    std::size_t bound = libdeflate_gzip_compress_bound(c.get(), data.size());
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[bound]);
    std::size_t packed =
        libdeflate_gzip_compress(c.get(), data.data(), data.size(), out.get(), bound);
    if (packed == 0) {
        throw engine::Error("gzip compression of '" + path + "' failed");
    }
    engine::ReplaceFile file(path);
    file.write(std::span<const std::uint8_t>(out.get(), packed));
    file.commit();
}

}  // namespace net
