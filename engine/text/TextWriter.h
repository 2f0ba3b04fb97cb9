#pragma once

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/text/TextEncoder.h"
#include "engine/text/TextEncoding.h"

namespace engine {

// Writes UTF-8 text as bytes of an encoding, buffered; the encoding's byte-order mark, if it
// has one, goes first.
class TextWriter {
public:
    // Writes to the stream, which the writer owns and closes with itself; one that failed to open
    // fails here with IoError.
    explicit TextWriter(std::unique_ptr<std::ostream> stream,
                        const TextEncoding& encoding = TextEncoding::utf8WithoutBom());
    // Creates the file or empties an existing one; failure is an IoError naming the path.
    explicit TextWriter(const std::filesystem::path& path,
                        const TextEncoding& encoding = TextEncoding::utf8WithoutBom());
    // Flushes what is buffered; an error there is logged, since a destructor cannot report it.
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void write(std::string_view text);
    void write(char c) { write(std::string_view(&c, 1)); }
    // Hands everything buffered to the stream or file; IoError when it cannot be written.
    void flush();
    // Flushes and releases the stream or file; later writes fail with IoError.
    void close();

    class Sink;

private:
    void drain(bool final);

    std::unique_ptr<Sink> sink_;
    TextEncoder encoder_;
    std::string pending_;  // UTF-8 text not yet encoded
    std::string bytes_;    // encoded bytes not yet written
};

}  // namespace engine
