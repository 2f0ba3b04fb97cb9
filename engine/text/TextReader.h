#pragma once

#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/text/TextDecoder.h"
#include "engine/text/TextEncoding.h"

namespace engine {

// Reads decoded text line by line from bytes. A byte-order mark at the start chooses the
// encoding (UTF-8, UTF-16 or UTF-32, either byte order) and is not part of the text; without
// one the given encoding applies. Lines end at CR, LF or CR LF.
class TextReader {
public:
    // Reads the stream, which the reader owns and closes with itself; one that failed to open
    // fails here with IoError.
    explicit TextReader(std::unique_ptr<std::istream> stream,
                        const TextEncoding& encoding = TextEncoding::utf8(), bool detectBom = true);
    // Reads bytes that the caller keeps alive while the reader is used.
    explicit TextReader(std::span<const std::uint8_t> bytes,
                        const TextEncoding& encoding = TextEncoding::utf8(), bool detectBom = true);
    // Opens the file; a missing or unreadable one fails with IoError naming the path.
    explicit TextReader(const std::filesystem::path& path,
                        const TextEncoding& encoding = TextEncoding::utf8(), bool detectBom = true);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // The next line without its line end, valid until the next call; nothing at the end.
    std::optional<std::string_view> readLine();
    // The decoded text read ahead and not yet returned, valid until the next read; a caller that
    // takes lines from it itself passes over them with skip(n).
    std::string_view buffered() const { return {buf_.data() + pos_, buf_.size() - pos_}; }
    void skip(std::size_t n) {
        pos_ += n;
        scanned_ = 0;
    }
    // The encoding in use (after byte-order-mark detection, once the first bytes were read).
    const TextEncoding& currentEncoding() const;
    // Releases the source; reading afterwards finds the end.
    void close();

    class Source;

private:
    TextReader(std::unique_ptr<Source> source, const TextEncoding& encoding, bool detectBom);
    bool fill();
    std::size_t chunkSize() const;

    std::unique_ptr<Source> source_;
    TextEncoding encoding_;
    std::unique_ptr<TextDecoder> decoder_;
    bool detectBom_;
    bool started_ = false;
    bool sourceDone_ = false;
    std::string buf_;  // decoded text; [pos_, size) not yet returned
    std::size_t pos_ = 0;
    std::size_t scanned_ = 0;  // bytes after pos_ already known to hold no line end
    std::string raw_;          // undecoded bytes carried to the next fill
};

}  // namespace engine
