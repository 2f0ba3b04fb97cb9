/*
 * Collects UTF-8 text, encodes it and passes the bytes to a stream or a file behind the Sink
 * interface. write() gathers text in pending_, and drain() encodes it into bytes_ and empties that
 * into the sink. The constructors put the preamble into bytes_, so it leaves ahead of any text,
 * and even when no text is written. A null sink_ means the writer is closed.
 */
#include "engine/text/TextWriter.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "engine/Log.h"
#include "engine/base/Errors.h"
#include "engine/io/FileDescriptor.h"
#include "engine/text/StreamCheck.h"

namespace engine {

class TextWriter::Sink {
public:
    virtual ~Sink() = default;
    virtual void write(const char* data, std::size_t size) = 0;
    virtual void flush() = 0;
    virtual void close() = 0;
};

namespace {

constexpr std::size_t kFlushAt = std::size_t{64} * 1024;

class StreamSink : public TextWriter::Sink {
public:
    explicit StreamSink(std::unique_ptr<std::ostream> s) : s_(std::move(s)) {
        if (failedToOpen(*s_)) {
            throw IoError("cannot open the text stream: it failed to open");
        }
    }
    void write(const char* data, std::size_t size) override {
        s_->write(data, static_cast<std::streamsize>(size));
        if (!*s_) {
            throw IoError("writing the text stream failed");
        }
    }
    void flush() override {
        s_->flush();
        if (!*s_) {
            throw IoError("flushing the text stream failed");
        }
    }
    // Destroying the stream is what releases it; TextWriter::close() has flushed it before, so a
    // failure of that flush is already reported.
    void close() override { s_.reset(); }

private:
    std::unique_ptr<std::ostream> s_;
};

class FileSink : public TextWriter::Sink {
public:
    explicit FileSink(const std::filesystem::path& path)
        : path_(path), fd_(FileDescriptor::open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644)) {
        if (!fd_) {
            fail("cannot create");
        }
    }
    void write(const char* data, std::size_t size) override {
        if (!fd_.writeAll(data, size)) {
            fail("cannot write");
        }
    }
    void flush() override {}
    void close() override {
        // Closing is checked because some file systems report a failed write only then.
        if (!fd_.close()) {
            fail("cannot close");
        }
    }

private:
    [[noreturn]] void fail(const char* what) {
        throw IoError(std::string(what) + " '" + path_.string() + "': " + std::strerror(errno));
    }
    std::filesystem::path path_;
    FileDescriptor fd_;
};

}  // namespace

TextWriter::TextWriter(std::unique_ptr<std::ostream> stream, const TextEncoding& encoding)
    : encoder_(encoding) {
    // Must come before the sink is made, as StreamSink dereferences the stream in its constructor.
    if (!stream) {
        throw ArgumentError("stream is missing");
    }
    sink_ = std::make_unique<StreamSink>(std::move(stream));
    auto bom = encoding.preamble();
    bytes_.append(reinterpret_cast<const char*>(bom.data()), bom.size());
}

TextWriter::TextWriter(const std::filesystem::path& path, const TextEncoding& encoding)
    : sink_(std::make_unique<FileSink>(path)), encoder_(encoding) {
    auto bom = encoding.preamble();
    bytes_.append(reinterpret_cast<const char*>(bom.data()), bom.size());
}

// An exception leaving a destructor would end the program. A caller that must know about a failure
// calls close() first, after which the call here does nothing.
TextWriter::~TextWriter() {
    try {
        close();
    } catch (const std::exception& e) {
        Log::error(std::string("text writer lost its last bytes: ") + e.what());
    }
}

void TextWriter::write(std::string_view text) {
    if (!sink_) {
        throw IoError("the text writer is closed");
    }
    pending_.append(text);
    // Writes of 40000 and 30000 bytes give 70000, above the limit of 65536, so the second one
    // drains. Passing false lets the encoder leave an unfinished character in pending_ for the
    // next write to complete.
    if (pending_.size() >= kFlushAt) {
        drain(false);
    }
}

void TextWriter::drain(bool final) {
    const std::size_t used = encoder_.encode(pending_, final, bytes_);
    pending_.erase(0, used);
    if (!bytes_.empty()) {
        sink_->write(bytes_.data(), bytes_.size());
        bytes_.clear();
    }
}

void TextWriter::flush() {
    if (!sink_) {
        throw IoError("the text writer is closed");
    }
    // Unlike in write(), the encoder is told that the text ends here, so flush between whole
    // characters.
    drain(true);
    sink_->flush();
}

void TextWriter::close() {
    if (!sink_) {
        return;
    }
    std::unique_ptr<Sink> sink;
    try {
        flush();
    } catch (...) {
        // sink_ is emptied on failure too, so the destructor does not try the same flush again.
        sink = std::move(sink_);
        throw;
    }
    // Moved out before closing, so the writer counts as closed even if the sink's close() throws.
    sink = std::move(sink_);
    sink->close();
}

}  // namespace engine
