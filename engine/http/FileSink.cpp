#include "engine/http/FileSink.h"

#include <cerrno>
#include <cstring>

namespace engine {

FileSink::FileSink(std::filesystem::path path, bool writeErrorBodies)
    : path_(std::move(path)), writeErrorBodies_(writeErrorBodies) {}

FileSink::~FileSink() {
    close();
}

void FileSink::onResponseStart(long status, const HttpHeaders&, std::optional<std::uint64_t>) {
    close();
    droppingBody_ = !writeErrorBodies_ && status >= 400;
    if (droppingBody_) {
        return;
    }
    file_ = std::fopen(path_.c_str(), "wb");
    if (file_ == nullptr) {
        setFailure("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
}

bool FileSink::onData(const std::uint8_t* data, std::size_t size) {
    if (droppingBody_) {
        return true;
    }
    if (file_ == nullptr) {
        if (failure().empty()) {
            setFailure("no file is open for " + path_.string());
        }
        return false;
    }
    if (std::fwrite(data, 1, size, file_) != size) {
        setFailure("cannot write " + path_.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void FileSink::onFinished() {
    if (file_ != nullptr && std::fclose(file_) != 0 && failure().empty()) {
        setFailure("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
    file_ = nullptr;
}

void FileSink::close() {
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

}  // namespace engine
