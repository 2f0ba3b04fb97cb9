/*
 * Splits encoded bytes into rows of tab-separated cells through two layers. LineReader pulls bytes
 * in chunks, settles the encoding from a byte-order mark or the caller's choice, decodes to UTF-8
 * and hands out lines as views into its buffer. RowReader asks it for lines, cuts them into cells,
 * and fetches further lines while a quoted cell is open. The free functions below validate and
 * repair UTF-8 and search for line ends eight bytes at a time.
 */
#include "tests/tables/ReferenceScanner.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/text/TextDecoder.h"
#include "engine/text/Utf16.h"

namespace tabletest {
namespace {

// A positive len is the size of a valid sequence. Zero means the input ended inside a sequence
// that was valid so far. A negative len means that -len bytes are malformed and together become
// one replacement character.
struct Step {
    int len;
    char32_t cp;
};

// Needs at least one byte at p. The second byte has a narrower range after 0xE0, 0xED, 0xF0 and
// 0xF4, which shuts out overlong forms, surrogates and values above U+10FFFF. So ED A0 80, which
// would be U+D800, fails at its second byte.
Step decodeOne(const std::uint8_t* p, const std::uint8_t* end) {
    const std::uint8_t b0 = p[0];
    if (b0 < 0x80)
        return {1, b0};
    int need;
    std::uint8_t lo = 0x80, hi = 0xBF;
    char32_t cp;
    // 0xC0 and 0xC1 could only start overlong forms, so they fall through to the malformed case.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        cp = b0 & 0x0F;
        if (b0 == 0xE0)
            lo = 0xA0;
        if (b0 == 0xED)
            hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        cp = b0 & 0x07;
        if (b0 == 0xF0)
            lo = 0x90;
        if (b0 == 0xF4)
            hi = 0x8F;
    } else {
        return {-1, engine::utf16::kReplacement};
    }
    for (int i = 1; i <= need; ++i) {
        if (p + i >= end)
            return {0, 0};
        const std::uint8_t b = p[i];
        // i counts the good bytes before the bad one, which is left to be decoded anew. For E2 82
        // 41 the result is -2: one replacement covers E2 82, and 41 is then read as A.
        if (b < lo || b > hi)
            return {-i, engine::utf16::kReplacement};
        // The narrowed range applies to the second byte only.
        lo = 0x80;
        hi = 0xBF;
        cp = (cp << 6) | (b & 0x3F);
    }
    return {need + 1, cp};
}

// Reads exactly eight bytes, so the caller must check that they exist. A byte outside ASCII has
// its top bit set, and memcpy permits any alignment.
bool allAscii8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return (v & 0x8080808080808080ull) == 0;
}

// Returns how many leading bytes are complete, valid sequences. It stops at malformed and cut-off
// sequences alike, and the caller tells them apart with decodeOne.
std::size_t validUtf8Prefix(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    while (p < end) {
        if (end - p >= 8 && allAscii8(p)) {
            p += 8;
            continue;
        }
        if (*p < 0x80) {
            ++p;
            continue;
        }
        Step s = decodeOne(p, end);
        if (s.len <= 0)
            break;
        p += s.len;
    }
    return static_cast<std::size_t>(p - data);
}

// Copies valid runs in one go and puts a replacement in place of each malformed part. The return
// value is the number of bytes consumed. Unless final is set, a sequence cut off at the end is not
// consumed, so the caller must keep those bytes and pass them again with more data.
std::size_t appendSanitizedUtf8(std::string& out, const std::uint8_t* data, std::size_t size,
                                bool final) {
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t ok = validUtf8Prefix(data + pos, size - pos);
        out.append(reinterpret_cast<const char*>(data + pos), ok);
        pos += ok;
        if (pos == size)
            break;
        Step s = decodeOne(data + pos, data + size);
        if (s.len == 0) {
            if (!final)
                return pos;
            // No more bytes will come, so the whole cut-off tail becomes a single replacement.
            engine::utf16::appendUtf8(out, engine::utf16::kReplacement);
            return size;
        }
        engine::utf16::appendUtf8(out, engine::utf16::kReplacement);
        pos += static_cast<std::size_t>(-s.len);
    }
    return pos;
}

std::size_t findLineEnd(const char* b, std::size_t from, std::size_t size) {
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::size_t i = from;
    while (i + 8 <= size) {
        std::uint64_t v;
        std::memcpy(&v, b + i, 8);
        // XOR turns each matching byte into zero, and the subtraction below sets the top bit of a
        // zero byte. A borrow may also flag a neighbour, but only when a real match is in the
        // word, so the byte loop afterwards finds the exact place.
        const std::uint64_t lf = v ^ (ones * '\n');
        const std::uint64_t cr = v ^ (ones * '\r');
        if ((((lf - ones) & ~lf) | ((cr - ones) & ~cr)) & highs)
            break;
        i += 8;
    }
    for (; i < size; ++i) {
        if (b[i] == '\n' || b[i] == '\r')
            return i;
    }
    return size;
}

// The text reader: bytes in chunks, a byte-order mark, decoding, lines.
class LineReader {
public:
    // A chunk of 0 leaves the read size to chunkSize. The bytes are only viewed and must outlive
    // the reader.
    LineReader(std::span<const std::uint8_t> bytes, const engine::TextEncoding& encoding,
               std::size_t chunk)
        : bytes_(bytes), encoding_(encoding), chunk_(chunk) {}

    // The view points into buf_ and holds until the next call, which may move or grow the buffer.
    std::optional<std::string_view> readLine() {
        for (;;) {
            const std::size_t n = buf_.size();
            const std::size_t i = findLineEnd(buf_.data(), pos_ + scanned_, n);
            if (i < n) {
                const bool lastByte = i + 1 == n;
                // A CR at the end of the buffer may be the first half of a CR LF. If a and CR were
                // taken as a full line and the LF arrived next, an extra empty line would appear.
                // Only when nothing is left to read or decode does the CR end the line alone.
                if (buf_[i] == '\r' && lastByte && !(sourceDone_ && raw_.empty())) {
                    // The offset is relative to pos_, so it stays right when fill drops the
                    // consumed front and sets pos_ to 0.
                    scanned_ = i - pos_;
                    fill();
                    continue;
                }
                std::string_view line(buf_.data() + pos_, i - pos_);
                std::size_t next = i + 1;
                if (buf_[i] == '\r' && next < n && buf_[next] == '\n')
                    ++next;
                pos_ = next;
                scanned_ = 0;
                return line;
            }
            scanned_ = n - pos_;
            if (!fill()) {
                scanned_ = 0;
                // Text after the last line end forms a final line. If nothing follows that line
                // end, there is no further line.
                if (pos_ < buf_.size()) {
                    std::string_view line(buf_.data() + pos_, buf_.size() - pos_);
                    pos_ = buf_.size();
                    return line;
                }
                return std::nullopt;
            }
        }
    }

private:
    std::size_t read(char* dst, std::size_t size) {
        const std::size_t n = std::min(size, bytes_.size() - at_);
        if (n > 0)
            std::memcpy(dst, bytes_.data() + at_, n);
        at_ += n;
        return n;
    }

    // The lower bound of 16 keeps the request above zero when the source is used up, so a read
    // that returns 0 always means the end. With 10 bytes left the size is 16, or 3 if chunk_ is 3.
    std::size_t chunkSize() const {
        const std::size_t natural = std::clamp<std::size_t>(bytes_.size() - at_, 16, 256 * 1024);
        return chunk_ ? std::min(chunk_, natural) : natural;
    }

    std::size_t decode(const std::uint8_t* data, std::size_t size, bool final) {
        if (utf8_)
            return appendSanitizedUtf8(buf_, data, size, final);
        return decoder_->decode(data, size, final, buf_);
    }

    // Returns false only when nothing is left to read or decode. True means that the caller should
    // look again, not that text was added. Consumed text is dropped first, so views handed out
    // earlier become invalid.
    bool fill() {
        if (sourceDone_ && raw_.empty())
            return false;
        if (pos_ > 0) {
            buf_.erase(0, pos_);
            pos_ = 0;
        }
        // Shortcut for UTF-8 with no bytes pending: it reads straight into buf_ and checks the
        // text in place. Only the part from the first malformed or cut-off sequence onwards moves
        // to raw_ for repair. A cut-off tail stays there, which sends the next call down the
        // general path.
        if (started_ && utf8_ && raw_.empty()) {
            const std::size_t old = buf_.size();
            const std::size_t chunk = chunkSize();
            buf_.resize(old + chunk);
            const std::size_t got = read(buf_.data() + old, chunk);
            if (got == 0)
                sourceDone_ = true;
            const auto* p = reinterpret_cast<const std::uint8_t*>(buf_.data() + old);
            const std::size_t ok = validUtf8Prefix(p, got);
            raw_.assign(buf_.data() + old + ok, got - ok);
            buf_.resize(old + ok);
            if (!raw_.empty()) {
                const std::size_t used = decode(reinterpret_cast<const std::uint8_t*>(raw_.data()),
                                                raw_.size(), sourceDone_);
                raw_.erase(0, used);
            }
            return true;
        }
        if (!sourceDone_) {
            const std::size_t old = raw_.size();
            const std::size_t chunk = chunkSize();
            raw_.resize(old + chunk);
            const std::size_t got = read(raw_.data() + old, chunk);
            raw_.resize(old + got);
            if (got == 0)
                sourceDone_ = true;
        }
        if (!started_) {
            // The longest mark has four bytes. The UTF-32LE mark FF FE 00 00 starts with the
            // UTF-16LE mark, so deciding after two bytes could pick the wrong encoding.
            if (raw_.size() < 4 && !sourceDone_)
                return true;
            started_ = true;
            if (auto bom = engine::TextEncoding::detectBom(
                    reinterpret_cast<const std::uint8_t*>(raw_.data()), raw_.size())) {
                // A mark overrides the encoding that the caller passed.
                encoding_ = bom->encoding;
                raw_.erase(0, bom->bomSize);
            }
            utf8_ = encoding_.kind() == engine::TextEncoding::Kind::Utf8;
            decoder_ = std::make_unique<engine::TextDecoder>(encoding_);
        }
        const std::size_t used =
            decode(reinterpret_cast<const std::uint8_t*>(raw_.data()), raw_.size(), sourceDone_);
        // Bytes of an incomplete character stay in raw_ and are joined by the next read.
        raw_.erase(0, used);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    engine::TextEncoding encoding_;
    std::size_t chunk_;
    std::unique_ptr<engine::TextDecoder> decoder_;
    bool utf8_ = false;
    bool started_ = false;
    bool sourceDone_ = false;
    // Decoded UTF-8, where everything before pos_ has already been returned.
    std::string buf_;
    std::size_t pos_ = 0;
    // Count of bytes after pos_ already searched without finding a usable line end, so a long line
    // is not scanned again after each fill.
    std::size_t scanned_ = 0;
    // Bytes read but not yet decoded.
    std::string raw_;
};

// The cell splitter, TAB and double quote.
class RowReader {
public:
    RowReader(LineReader& lines, tdx::EmptyLineBehavior mode) : lines_(lines), mode_(mode) {}

    // Reuses the strings already in columns and cuts off the surplus at the end, so the caller may
    // pass the previous row again.
    bool readRow(std::vector<std::string>& columns) {
        for (;;) {
            if (!nextLine())
                return false;
            if (!line_->empty())
                break;
            switch (mode_) {
                case tdx::EmptyLineBehavior::Ignore:
                    continue;
                case tdx::EmptyLineBehavior::EndOfFile:
                    return false;
                case tdx::EmptyLineBehavior::EmptyColumn:
                    break;
                case tdx::EmptyLineBehavior::NoColumns:
                default:
                    columns.clear();
                    return true;
            }
            // The break inside the switch leaves only the switch. This one leaves the loop, so
            // that the empty line is split below into one empty cell.
            break;
        }
        std::size_t n = 0;
        for (;;) {
            std::string& cell = n < columns.size() ? columns[n] : columns.emplace_back();
            cell.clear();
            if (pos_ < line_->size() && (*line_)[pos_] == '"')
                readQuoted(cell);
            else
                readUnquoted(cell);
            ++n;
            // pos_ is now on a tab or at the end of the line, and line_ is empty if an unclosed
            // quote ran to the end of the input. For a and a tab, pos_ 1 is below size 2, so the
            // loop runs once more and adds an empty cell.
            if (!line_ || pos_ >= line_->size())
                break;
            ++pos_;
        }
        columns.resize(n);
        return true;
    }

private:
    bool nextLine() {
        line_ = lines_.readLine();
        pos_ = 0;
        return line_.has_value();
    }

    void readUnquoted(std::string& cell) {
        const std::string_view line = *line_;
        std::size_t end = pos_;
        while (end < line.size() && line[end] != '\t')
            ++end;
        cell.append(line.data() + pos_, end - pos_);
        pos_ = end;
    }

    // Starts on the opening quote. For "a""b"c it appends a, turns the doubled quote into one,
    // appends b, and leaves the c after the closing quote to readUnquoted, which gives a"bc.
    void readQuoted(std::string& cell) {
        ++pos_;
        for (;;) {
            if (pos_ >= line_->size()) {
                if (!nextLine())
                    return;
                // Added only once a next line exists, so an unclosed quote in the last line gains
                // no LF. The original form of the line break is not kept.
                cell.push_back('\n');
                continue;
            }
            const std::string_view line = *line_;
            const std::size_t at = line.find('"', pos_);
            if (at == std::string_view::npos) {
                cell.append(line.data() + pos_, line.size() - pos_);
                pos_ = line.size();
                continue;
            }
            cell.append(line.data() + pos_, at - pos_);
            if (at + 2 <= line.size() && line[at + 1] == '"') {
                cell.push_back('"');
                pos_ = at + 2;
                continue;
            }
            pos_ = at + 1;
            readUnquoted(cell);
            return;
        }
    }

    LineReader& lines_;
    tdx::EmptyLineBehavior mode_;
    // A view into the buffer of lines_, replaced by each nextLine. It is empty before the first
    // line and after the last.
    std::optional<std::string_view> line_;
    std::size_t pos_ = 0;
};

}  // namespace

// chunk caps the size of each read, and 0 leaves it to the reader. A cap of 1 puts a border
// between reads inside every CR LF and every multi-byte character.
std::vector<std::vector<std::string>> referenceRows(std::span<const std::uint8_t> bytes,
                                                    const engine::TextEncoding& encoding,
                                                    tdx::EmptyLineBehavior mode,
                                                    std::size_t chunk) {
    LineReader lines(bytes, encoding, chunk);
    RowReader reader(lines, mode);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    while (reader.readRow(row))
        rows.push_back(row);
    return rows;
}

}  // namespace tabletest
