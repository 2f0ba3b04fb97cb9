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

#include "engine/Errors.h"
#include "engine/io/ReplaceFile.h"
#include "net/MappedFile.h"
#include "net/PosixIo.h"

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

void startMember(inflate_state& state) {
    isal_inflate_init(&state);
    state.crc_flag = ISAL_GZIP;
}

// Inflates every member of the file into `out`, which offers data(), capacity() and grow(n),
// and returns the number of bytes written.
template <class Output>
std::size_t inflateInto(const MappedFile& file, Output& out) {
    const std::span<const std::uint8_t> in = file.bytes();
    const std::string& path = file.path();
    auto state = std::make_unique<inflate_state>();
    startMember(*state);
    std::size_t inPos = 0;
    std::size_t outLen = 0;
    std::size_t released = 0;
    for (;;) {
        const std::size_t inWindow = std::min(MappedFile::kWindow, in.size() - inPos);
        const std::size_t outRoom = std::min<std::size_t>(
            out.capacity() - outLen, std::numeric_limits<std::uint32_t>::max());
        state->next_in = const_cast<std::uint8_t*>(in.data() + inPos);
        state->avail_in = static_cast<std::uint32_t>(inWindow);
        state->next_out = out.data() + outLen;
        state->avail_out = static_cast<std::uint32_t>(outRoom);
        const int result = isal_inflate(state.get());
        inPos += inWindow - state->avail_in;
        outLen += outRoom - state->avail_out;
        if (result < 0) {
            throw engine::FormatError("'" + path + "' is not valid gzip data");
        }
        if (inPos - released >= MappedFile::kWindow) {
            file.release(released, inPos);
            released = inPos;
        }
        if (state->block_state == ISAL_BLOCK_FINISH) {
            if (inPos == in.size()) {
                break;
            }
            startMember(*state);  // another member follows
        } else if (state->avail_out == 0 && outLen == out.capacity()) {
            if (out.capacity() > std::numeric_limits<std::size_t>::max() / 4) {
                throw engine::OverflowError("'" + path + "' decompresses beyond memory");
            }
            out.grow(std::max(out.capacity() * 2, out.capacity() + in.size()));
        } else if (inPos == in.size()) {
            throw engine::FormatError("'" + path + "' is not valid gzip data: it ends early");
        }
    }
    file.release(released, in.size());
    return outLen;
}

// A vector as the inflater's output.
class VectorOutput {
public:
    explicit VectorOutput(std::size_t capacity) : bytes_(outputBuffer(capacity)) {}
    std::uint8_t* data() { return bytes_.data(); }
    std::size_t capacity() const { return bytes_.size(); }
    void grow(std::size_t capacity) { bytes_.resize(capacity); }
    std::vector<std::uint8_t> take(std::size_t size) {
        bytes_.resize(size);
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

void checkSize(const MappedFile& file) {
    if (file.size() < 18) {
        throw engine::FormatError("'" + file.path() + "' is not gzip data");
    }
}

}  // namespace

std::vector<std::uint8_t> Gzip::decompress(const MappedFile& file) {
    checkSize(file);
    VectorOutput out(sizeGuess(file.bytes()));
    return out.take(inflateInto(file, out));
}

engine::MemoryFile Gzip::decompressToMemoryFile(const MappedFile& file) {
    checkSize(file);
    engine::MemoryFile::Writer out(sizeGuess(file.bytes()));
    return out.seal(inflateInto(file, out));
}

void Gzip::compressToFile(std::span<const std::uint8_t> data, const std::string& path) {
    posix::ensureParentFolder(path);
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
