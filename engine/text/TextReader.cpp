/*
 * Turns a stream, a byte span or a file into decoded lines. The constructors wrap their input in a
 * Source, and readLine() searches the decoded text in buf_, calling fill() when it finds no line
 * end it can act on. fill() pulls a chunk from the source, settles the encoding from the first
 * bytes and appends decoded text to buf_, while undecoded bytes wait in raw_. The input is used up
 * once sourceDone_ is set and raw_ is empty, and close() puts the reader into that same state.
 */
#include "engine/text/TextReader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "engine/base/Errors.h"
#include "engine/io/FileDescriptor.h"
#include "engine/text/ByteScan.h"
#include "engine/text/StreamCheck.h"
#include "engine/text/Utf16.h"

namespace engine {

class TextReader::Source {
public:
    virtual ~Source() = default;
    // Up to `size` bytes into `dst`; 0 at the end.
    virtual std::size_t read(char* dst, std::size_t size) = 0;
    // How many bytes are left, when the source knows; small texts then get small buffers.
    virtual std::size_t remaining() const { return SIZE_MAX; }
};

namespace {

constexpr std::size_t kChunk = std::size_t{256} * 1024;

class StreamSource : public TextReader::Source {
public:
    explicit StreamSource(std::unique_ptr<std::istream> s) : s_(std::move(s)) {
        if (failedToOpen(*s_)) {
            throw IoError("cannot open the text stream: it failed to open");
        }
    }
    std::size_t read(char* dst, std::size_t size) override {
        // A read that came up short has set eofbit and failbit, so the call after it returns 0
        // here, which fill() takes as the end.
        if (!s_->good()) {
            return 0;
        }
        s_->read(dst, static_cast<std::streamsize>(size));
        // Meeting the end early sets failbit too, so only bad() counts as an error; gcount() still
        // tells how many bytes arrived.
        if (s_->bad()) {
            throw IoError("reading the text stream failed");
        }
        return static_cast<std::size_t>(s_->gcount());
    }

private:
    std::unique_ptr<std::istream> s_;
};

class SpanSource : public TextReader::Source {
public:
    explicit SpanSource(std::span<const std::uint8_t> b) : b_(b) {}
    std::size_t read(char* dst, std::size_t size) override {
        const std::size_t n = std::min(size, b_.size() - at_);
        // An empty span may have a null data pointer, which memcpy must not be given even for zero
        // bytes.
        if (n > 0) {
            std::memcpy(dst, b_.data() + at_, n);
        }
        at_ += n;
        return n;
    }
    std::size_t remaining() const override { return b_.size() - at_; }

private:
    std::span<const std::uint8_t> b_;
    std::size_t at_ = 0;
};

class FileSource : public TextReader::Source {
public:
    explicit FileSource(const std::filesystem::path& path)
        : path_(path), fd_(FileDescriptor::open(path, O_RDONLY)) {
        if (!fd_) {
            throw IoError("cannot open '" + path.string() + "': " + std::strerror(errno));
        }
        // A folder opens but cannot be read; refuse it here, where a bad path is reported.
        struct stat st {};
        if (::fstat(fd_.get(), &st) == 0 && S_ISDIR(st.st_mode)) {
            throw IoError("cannot open '" + path.string() + "': " + std::strerror(EISDIR));
        }
    }
    std::size_t read(char* dst, std::size_t size) override {
        const std::ptrdiff_t n = fd_.readSome(dst, size);
        if (n < 0) {
            throw IoError("cannot read '" + path_.string() + "': " + std::strerror(errno));
        }
        return static_cast<std::size_t>(n);
    }

private:
    std::filesystem::path path_;
    FileDescriptor fd_;
};

// The first CR or LF in [from, size), or size.
std::size_t findLineEnd(const char* b, std::size_t from, std::size_t size) {
    return static_cast<std::size_t>(scan::findEither(b, b + from, b + size, '\r', '\n') - b);
}

}  // namespace

TextReader::TextReader(std::unique_ptr<Source> source, const TextEncoding& encoding, bool detectBom)
    : source_(std::move(source)), encoding_(encoding), detectBom_(detectBom) {}

TextReader::TextReader(std::unique_ptr<std::istream> stream, const TextEncoding& encoding,
                       bool detectBom)
    : TextReader(stream ? std::make_unique<StreamSource>(std::move(stream)) : nullptr, encoding,
                 detectBom) {
    // A null stream is passed on as a null source, because StreamSource dereferences its pointer
    // at once; the delegated constructor merely stores it, so the check can wait until here.
    if (!source_) {
        throw ArgumentError("stream is missing");
    }
}

TextReader::TextReader(std::span<const std::uint8_t> bytes, const TextEncoding& encoding,
                       bool detectBom)
    : TextReader(std::make_unique<SpanSource>(bytes), encoding, detectBom) {}

TextReader::TextReader(const std::filesystem::path& path, const TextEncoding& encoding,
                       bool detectBom)
    : TextReader(std::make_unique<FileSource>(path), encoding, detectBom) {}

// Defined here because destroying source_ needs the complete Source type, which the header only
// declares.
TextReader::~TextReader() = default;

const TextEncoding& TextReader::currentEncoding() const {
    return encoding_;
}

// Setting sourceDone_ and emptying raw_ makes fill() return false before it would touch the null
// source_, so closing twice or reading afterwards is harmless.
void TextReader::close() {
    source_.reset();
    sourceDone_ = true;
    raw_.clear();
    buf_.clear();
    pos_ = 0;
    scanned_ = 0;
}

// A span with 100 bytes left gets a 100-byte chunk, while files and streams, which do not report
// their rest, get kChunk. A used-up span still gets 16.
std::size_t TextReader::chunkSize() const {
    return std::clamp<std::size_t>(source_->remaining(), 16, kChunk);
}

// False means nothing more can come. True does not promise new text: the read may have met the end
// or brought too few bytes to decode, so readLine() searches again and loops.
bool TextReader::fill() {
    if (sourceDone_ && raw_.empty()) {
        return false;
    }
    // Dropping the returned text moves buf_, which invalidates views handed out earlier. scanned_
    // counts from pos_, so it stays right after the shift.
    if (pos_ > 0) {
        buf_.erase(0, pos_);
        pos_ = 0;
    }
    if (started_ && decoder_->encoding().kind() == TextEncoding::Kind::Utf8 && raw_.empty()) {
        // Fast path: read straight into the text buffer and keep what is valid in place.
        const std::size_t old = buf_.size();
        const std::size_t chunk = chunkSize();
        buf_.resize(old + chunk);
        const std::size_t got = source_->read(buf_.data() + old, chunk);
        // A short read is not the end; only an empty one is.
        if (got == 0) {
            sourceDone_ = true;
        }
        const auto* p = reinterpret_cast<const std::uint8_t*>(buf_.data() + old);
        // If a chunk of 100 bytes ends in E2 82, the start of a three-byte character, ok is 98 and
        // those two bytes go to raw_. They must be copied before buf_ is cut back. An invalid byte
        // in the middle likewise sends the rest of the chunk to the decoder.
        const std::size_t ok = utf16::validUtf8Prefix(p, got);
        raw_.assign(buf_.data() + old + ok, got - ok);
        buf_.resize(old + ok);
        if (!raw_.empty()) {
            const std::size_t used = decoder_->decode(
                reinterpret_cast<const std::uint8_t*>(raw_.data()), raw_.size(), sourceDone_, buf_);
            // Whatever the decoder leaves makes the next fill() take the slower path below, which
            // appends new bytes behind it.
            raw_.erase(0, used);
        }
        return true;
    }
    if (!sourceDone_) {
        const std::size_t old = raw_.size();
        const std::size_t chunk = chunkSize();
        raw_.resize(old + chunk);
        const std::size_t got = source_->read(raw_.data() + old, chunk);
        raw_.resize(old + got);
        if (got == 0) {
            sourceDone_ = true;
        }
    }
    if (!started_) {
        // A two-byte input returns here once; the next call reads nothing, sets sourceDone_ and
        // goes on with the two bytes.
        if (raw_.size() < 4 && !sourceDone_) {
            return true;  // a byte-order mark may still follow
        }
        started_ = true;
        if (detectBom_) {
            if (auto bom = TextEncoding::detectBom(
                    reinterpret_cast<const std::uint8_t*>(raw_.data()), raw_.size())) {
                encoding_ = bom->encoding;
                raw_.erase(0, bom->bomSize);
            }
        }
        // Created only after detection, since encoding_ may just have been replaced and the mark's
        // bytes removed from raw_.
        decoder_ = std::make_unique<TextDecoder>(encoding_);
    }
    const std::size_t used = decoder_->decode(reinterpret_cast<const std::uint8_t*>(raw_.data()),
                                              raw_.size(), sourceDone_, buf_);
    raw_.erase(0, used);
    return true;
}

std::optional<std::string_view> TextReader::readLine() {
    for (;;) {
        const std::size_t n = buf_.size();
        const std::size_t i = findLineEnd(buf_.data(), pos_ + scanned_, n);
        if (i < n) {
            const bool lastByte = i + 1 == n;
            // With "ab\r" buffered and "\ncd" still to come, returning at once would make the LF
            // look like an empty line. scanned_ becomes 2, so the search after fill() starts at
            // the CR again and then sees both. The condition rules out the case where fill()
            // returns false, so its result is not needed.
            if (buf_[i] == '\r' && lastByte && !(sourceDone_ && raw_.empty())) {
                // An LF may follow in the next piece.
                scanned_ = i - pos_;
                fill();
                continue;
            }
            std::string_view line(buf_.data() + pos_, i - pos_);
            std::size_t next = i + 1;
            if (buf_[i] == '\r' && next < n && buf_[next] == '\n') {
                ++next;
            }
            pos_ = next;
            scanned_ = 0;
            return line;
        }
        // The searched part is remembered, so a long line spanning many chunks is not scanned from
        // its start after each fill().
        scanned_ = n - pos_;
        if (!fill()) {
            // pos_ may move to the end below; a leftover scanned_ would then start the next search
            // beyond buf_.
            scanned_ = 0;
            // Text without a final line end is still a line, but "a\n" gives just "a", with no
            // empty line after it.
            if (pos_ < buf_.size()) {
                std::string_view line(buf_.data() + pos_, buf_.size() - pos_);
                pos_ = buf_.size();
                return line;
            }
            return std::nullopt;
        }
    }
}

}  // namespace engine
