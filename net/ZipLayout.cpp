#include "net/ZipLayout.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "engine/base/Errors.h"
#include "engine/io/PosixIo.h"

namespace net {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEnd64Signature = 0x06064b50;
constexpr std::uint32_t kLocator64Signature = 0x07064b50;
constexpr std::size_t kLocalSize = 30;
constexpr std::size_t kCentralSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kLocator64Size = 20;
constexpr std::size_t kEnd64Size = 56;
constexpr std::size_t kMaxComment = 0xffff;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kDescriptorFlag = 0x0008;
// The least a data descriptor takes (CRC and both sizes, no signature): the span of an entry
// is never counted longer than the archive makes it.
constexpr std::uint64_t kMinDescriptorSize = 12;

std::uint64_t le(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) {
        value = value << 8 | bytes[at + i];
    }
    return value;
}
std::uint16_t le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(le(b, at, 2));
}
std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(le(b, at, 4));
}

class Reader {
public:
    Reader(engine::FileDescriptor& fd, const std::string& path) : fd_(fd), path_(path) {
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0) {
            engine::posix::throwIo("cannot read archive", path, errno);
        }
        size_ = static_cast<std::uint64_t>(st.st_size);
    }

    std::uint64_t size() const { return size_; }

    [[noreturn]] void refuse(const std::string& why) const {
        throw engine::FormatError("archive '" + path_ + "' " + why);
    }

    // `count` bytes at `offset`, all of which must lie below `limit`.
    std::vector<std::uint8_t> bytes(std::uint64_t offset, std::uint64_t count, std::uint64_t limit,
                                    const char* what) const {
        if (offset > limit || count > limit - offset) {
            refuse(std::string("places ") + what + " beyond where it may lie");
        }
        std::vector<std::uint8_t> out(count);
        const std::ptrdiff_t got = fd_.readFullAt(out.data(), out.size(), offset);
        if (got < 0) {
            engine::posix::throwIo("cannot read archive", path_, errno);
        }
        if (static_cast<std::uint64_t>(got) != count) {
            refuse("ends early");
        }
        return out;
    }

private:
    engine::FileDescriptor& fd_;
    const std::string& path_;
    std::uint64_t size_ = 0;
};

struct Directory {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    std::uint64_t entries = 0;
};

// The one end record whose comment runs exactly to the end of the file, and the directory it
// (or the zip64 record it follows) names. A second such record means a second archive hides in
// the comment, which readers would tell apart by which record they take.
Directory findDirectory(const Reader& in) {
    if (in.size() < kEndSize) {
        in.refuse("is too short");
    }
    const std::uint64_t tailStart =
        in.size() - std::min<std::uint64_t>(in.size(), kEndSize + kMaxComment + kLocator64Size);
    const std::vector<std::uint8_t> tail =
        in.bytes(tailStart, in.size() - tailStart, in.size(), "its end record");
    std::size_t end = 0;
    int found = 0;
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
        if (le32(tail, at) == kEndSignature && at + kEndSize + le16(tail, at + 20) == tail.size()) {
            end = at;
            ++found;
        }
    }
    if (found != 1) {
        in.refuse(found == 0 ? "has no end record" : "has more than one end record");
    }
    Directory dir{le32(tail, end + 16), le32(tail, end + 12), le16(tail, end + 10)};
    std::uint64_t directoryEnd = tailStart + end;
    if (end >= kLocator64Size && le32(tail, end - kLocator64Size) == kLocator64Signature) {
        const std::uint64_t at = le(tail, end - kLocator64Size + 8, 8);
        const std::uint64_t locatorAt = tailStart + end - kLocator64Size;
        const std::vector<std::uint8_t> record =
            in.bytes(at, kEnd64Size, locatorAt, "its zip64 end record");
        if (le32(record, 0) != kEnd64Signature) {
            in.refuse("has a damaged zip64 end record");
        }
        dir = Directory{le(record, 48, 8), le(record, 40, 8), le(record, 32, 8)};
        directoryEnd = at;
    }
    if (dir.offset > directoryEnd || dir.size > directoryEnd - dir.offset) {
        in.refuse("places its central directory beyond its end record");
    }
    return dir;
}

// An entry as the central directory states it.
struct Stated {
    ZipLayout::Entry entry;
    std::uint64_t localOffset = 0;
    std::uint16_t flags = 0;
};

// Sizes and offset the fixed fields mark with all ones come from the zip64 extra field, in the
// order the format gives them.
void applyZip64(const Reader& in, std::span<const std::uint8_t> extra, std::uint64_t& size,
                Stated& s) {
    for (std::size_t at = 0; at + 4 <= extra.size();) {
        const std::uint16_t id = le16(extra, at);
        const std::size_t length = le16(extra, at + 2);
        if (at + 4 + length > extra.size()) {
            break;
        }
        if (id == kZip64ExtraId) {
            std::size_t field = at + 4;
            for (std::uint64_t* value : {&size, &s.entry.compressedSize, &s.localOffset}) {
                if (*value == 0xffffffff) {
                    if (field + 8 > at + 4 + length) {
                        in.refuse("has a short zip64 field");
                    }
                    *value = le(extra, field, 8);
                    field += 8;
                }
            }
            return;
        }
        at += 4 + length;
    }
}

std::vector<Stated> readDirectory(const Reader& in, const Directory& dir) {
    const std::vector<std::uint8_t> bytes =
        in.bytes(dir.offset, dir.size, in.size(), "its central directory");
    const std::span<const std::uint8_t> cd(bytes);
    std::vector<Stated> out;
    out.reserve(std::min<std::uint64_t>(dir.entries, dir.size / kCentralSize));
    std::size_t at = 0;
    for (std::uint64_t i = 0; i < dir.entries; ++i) {
        if (at + kCentralSize > cd.size() || le32(cd, at) != kCentralSignature) {
            in.refuse("has a damaged central directory");
        }
        const std::size_t nameLength = le16(cd, at + 28);
        const std::size_t extraLength = le16(cd, at + 30);
        const std::size_t commentLength = le16(cd, at + 32);
        const std::size_t next = at + kCentralSize + nameLength + extraLength + commentLength;
        if (next > cd.size()) {
            in.refuse("has a damaged central directory");
        }
        Stated s;
        s.flags = le16(cd, at + 8);
        s.entry.compressedSize = le32(cd, at + 20);
        s.localOffset = le32(cd, at + 42);
        std::uint64_t size = le32(cd, at + 24);
        const auto name = cd.subspan(at + kCentralSize, nameLength);
        s.entry.name.assign(name.begin(), name.end());
        if (s.entry.name.find('\0') != std::string::npos) {
            in.refuse("names an entry with a NUL byte");
        }
        applyZip64(in, cd.subspan(at + kCentralSize + nameLength, extraLength), size, s);
        out.push_back(std::move(s));
        at = next;
    }
    return out;
}

}  // namespace

std::vector<ZipLayout::Entry> ZipLayout::read(engine::FileDescriptor& archive,
                                              const std::string& path) {
    const Reader in(archive, path);
    const Directory dir = findDirectory(in);
    std::vector<Stated> stated = readDirectory(in, dir);

    // Each entry spans its local header, its data and its descriptor; no two spans may overlap
    // and all lie before the central directory.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> spans;
    spans.reserve(stated.size());
    for (const Stated& s : stated) {
        const std::string& name = s.entry.name;
        const std::vector<std::uint8_t> header =
            in.bytes(s.localOffset, kLocalSize + name.size(), dir.offset, "a local header");
        if (le32(header, 0) != kLocalSignature) {
            in.refuse("has a damaged local header for '" + name + "'");
        }
        if (le16(header, 26) != name.size() ||
            std::memcmp(header.data() + kLocalSize, name.data(), name.size()) != 0) {
            in.refuse("has a local header that names another file than '" + name + "'");
        }
        const std::uint64_t dataAt = s.localOffset + kLocalSize + name.size() + le16(header, 28);
        const std::uint64_t tail = (s.flags & kDescriptorFlag) != 0 ? kMinDescriptorSize : 0;
        if (dataAt > dir.offset || s.entry.compressedSize > dir.offset - dataAt ||
            tail > dir.offset - dataAt - s.entry.compressedSize) {
            in.refuse("has entry data for '" + name + "' that runs into its central directory");
        }
        spans.emplace_back(s.localOffset, dataAt + s.entry.compressedSize + tail);
    }
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 1; i < spans.size(); ++i) {
        if (spans[i].first < spans[i - 1].second) {
            in.refuse("has entries that overlap");
        }
    }

    std::vector<Entry> entries;
    entries.reserve(stated.size());
    for (Stated& s : stated) {
        entries.push_back(std::move(s.entry));
    }
    return entries;
}

}  // namespace net
