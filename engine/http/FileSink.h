#pragma once

#include <filesystem>

#include "engine/http/HttpSink.h"
#include "engine/io/FileDescriptor.h"

namespace engine {

// Writes the body to a file as it arrives. The file is made (or truncated) when the response
// starts and closed when the transfer ends; the body is not kept in memory. Without
// `writeErrorBodies`, the body of an error status (400 and up) is dropped and the file left alone.
class FileSink : public HttpSink {
public:
    explicit FileSink(std::filesystem::path path, bool writeErrorBodies = true);

    const std::filesystem::path& path() const { return path_; }

    void onResponseStart(long status, const HttpHeaders& headers,
                         std::optional<std::uint64_t> contentLength) override;
    bool onData(const std::uint8_t* data, std::size_t size) override;
    void onFinished() override;
    void onDispose() override { file_.reset(); }

private:
    std::filesystem::path path_;
    FileDescriptor file_;
    bool writeErrorBodies_ = true;
    bool droppingBody_ = false;
};

}  // namespace engine
