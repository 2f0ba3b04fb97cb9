#include "engine/http/FileSink.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

namespace engine {

FileSink::FileSink(std::filesystem::path path, bool writeErrorBodies)
    : path_(std::move(path)), writeErrorBodies_(writeErrorBodies) {}

void FileSink::onResponseStart(long status, const HttpHeaders&, std::optional<std::uint64_t>) {
    file_.reset();
    droppingBody_ = !writeErrorBodies_ && status >= 400;
    if (droppingBody_) {
        return;
    }
    file_ = FileDescriptor::open(path_, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file_) {
        setFailure("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
}

bool FileSink::onData(const std::uint8_t* data, std::size_t size) {
    if (droppingBody_) {
        return true;
    }
    if (!file_) {
        if (failure().empty()) {
            setFailure("no file is open for " + path_.string());
        }
        return false;
    }
    if (!file_.writeAll(data, size)) {
        setFailure("cannot write " + path_.string() + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

void FileSink::onFinished() {
    if (!file_.close() && failure().empty()) {
        setFailure("cannot write " + path_.string() + ": " + std::strerror(errno));
    }
}

}  // namespace engine
