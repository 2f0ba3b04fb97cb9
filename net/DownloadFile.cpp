#include "net/DownloadFile.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

#include "engine/Clock.h"
#include "engine/GameCode.h"
#include "engine/Log.h"
#include "engine/base/Errors.h"

namespace fs = std::filesystem;

namespace {

struct ByteRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::optional<std::uint64_t> total;  // absent for "*"
};

bool parseNumber(std::string_view text, std::uint64_t& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// "bytes first-last/total" or "bytes first-last/*".
std::optional<ByteRange> parseContentRange(const std::string& value) {
    std::string_view v = value;
    if (v.size() < 6 || strncasecmp(v.data(), "bytes ", 6) != 0) {
        return std::nullopt;
    }
    v.remove_prefix(6);
    const auto dash = v.find('-');
    const auto slash = v.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    ByteRange r;
    if (!parseNumber(v.substr(0, dash), r.first) ||
        !parseNumber(v.substr(dash + 1, slash - dash - 1), r.last) || r.last < r.first) {
        return std::nullopt;
    }
    const std::string_view total = v.substr(slash + 1);
    if (total != "*") {
        std::uint64_t t = 0;
        if (!parseNumber(total, t)) {
            return std::nullopt;
        }
        r.total = t;
    }
    return r;
}

// The total of "bytes */total", the answer to a range that starts past the end.
std::optional<std::uint64_t> unsatisfiedRangeTotal(const std::string& value) {
    std::string_view v = value;
    if (v.size() < 8 || strncasecmp(v.data(), "bytes */", 8) != 0) {
        return std::nullopt;
    }
    std::uint64_t total = 0;
    if (!parseNumber(v.substr(8), total)) {
        return std::nullopt;
    }
    return total;
}

// Game callbacks run inside the HTTP client's delivery: an error one raises is logged and changes
// neither the download nor the callbacks after it.
template <class Event, class... Args>
void raise(const Event& event, const Args&... args) {
    engine::runEachGameHandler("DownloadFile: a callback failed", event.handlers(), args...);
}

}  // namespace

// ---- DownFileHandler ----

DownloadFile::DownFileHandler::DownFileHandler(const std::string& filePath)
    : ScriptSink(kBufferSize) {
    savePath_ = filePath;
    std::replace(savePath_.begin(), savePath_.end(), '\\', '/');
    fileName_ = fs::path(filePath).filename().string();
    if (savePath_.find('/') == std::string::npos) {
        throw engine::ArgumentError("DownloadFile: the save path \"" + filePath +
                                    "\" has no folder part (expected folder/name)");
    }
    if (fileName_.empty() || fileName_ == "." || fileName_ == "..") {
        throw engine::ArgumentError("DownloadFile: the save path \"" + filePath +
                                    "\" names no file");
    }
    const std::string partial = partialPath();
    fs_ = engine::FileDescriptor::open(partial, O_WRONLY | O_CREAT | O_APPEND);
    if (!fs_) {
        throw engine::IoError("DownloadFile: cannot open " + partial + ": " + std::strerror(errno));
    }
    const off_t size = ::lseek(fs_.get(), 0, SEEK_END);
    if (size < 0) {
        const std::string why = std::strerror(errno);
        OnDispose();
        throw engine::IoError("DownloadFile: cannot read the size of " + partial + ": " + why);
    }
    downedLength_ = static_cast<std::uint64_t>(size);
}

DownloadFile::DownFileHandler::~DownFileHandler() {
    OnDispose();
}

DownloadFile::DownFileHandler& DownloadFile::DownFileHandler::OnReceiveTotalLength(
    const LengthCallback& callback) {
    if (callback) {
        eventTotalLength_.add(callback);
    }
    return *this;
}

DownloadFile::DownFileHandler& DownloadFile::DownFileHandler::OnProgress(
    const ProgressCallback& callback) {
    if (callback) {
        eventProgress_.add(callback);
    }
    return *this;
}

DownloadFile::DownFileHandler& DownloadFile::DownFileHandler::OnError(
    const TextCallback& callback) {
    if (callback) {
        eventError_.add(callback);
    }
    return *this;
}

DownloadFile::DownFileHandler& DownloadFile::DownFileHandler::OnCompleted(
    const TextCallback& callback) {
    if (callback) {
        eventComplete_.add(callback);
    }
    return *this;
}

void DownloadFile::DownFileHandler::DownloadError(const std::string& url) {
    raise(eventError_, url);
}

void DownloadFile::DownFileHandler::OnDispose() {  // NOLINT(bugprone-virtual-near-miss)
    fs_.reset();
}

void DownloadFile::DownFileHandler::Dispose() {
    OnDispose();
}

std::string DownloadFile::DownFileHandler::DirectoryPath() const {
    return savePath_.substr(0, savePath_.rfind('/'));
}

void DownloadFile::DownFileHandler::fail(const std::string& why) {
    answer_ = Answer::Refuse;
    if (failure().empty()) {
        setFailure("DownloadFile: " + why);
    }
}

// Only the requested file's bytes may reach the partial file: the continuation of a range at our
// offset, or the whole file (which restarts it). Anything else leaves the partial file as it is.
void DownloadFile::DownFileHandler::receiveResponse(long status,
                                                    const engine::HttpHeaders& headers) {
    if (status == 416) {
        // The range from our offset is empty. When the host's file is exactly as long as the
        // partial file (an empty file at 0 bytes too), the partial file is the whole file.
        const auto value = engine::findHeader(headers, "Content-Range");
        const auto total = value ? unsatisfiedRangeTotal(*value) : std::nullopt;
        if (total && *total == downedLength_) {
            answer_ = Answer::Whole;
            contentLength_ = downedLength_;
            raise(eventTotalLength_, contentLength_);
        } else {
            answer_ = Answer::Refuse;
        }
        return;
    }
    if (status >= 400) {
        // The client reports the status; the error body is dropped.
        answer_ = Answer::Refuse;
        return;
    }
    if (status == 200) {
        answer_ = downedLength_ == 0 ? Answer::Append : Answer::Restart;
        if (answer_ == Answer::Restart) {
            restartFromZero();
        }
        return;
    }
    if (status == 206) {
        const auto value = engine::findHeader(headers, "Content-Range");
        const auto range = value ? parseContentRange(*value) : std::nullopt;
        if (!range) {
            fail("a partial answer without a readable Content-Range");
        } else if (range->first != downedLength_) {
            fail("the host answered from byte " + std::to_string(range->first) + ", not " +
                 std::to_string(downedLength_));
        } else if (range->total && range->last + 1 != *range->total) {
            fail("the host answered only up to byte " + std::to_string(range->last) + " of " +
                 std::to_string(*range->total));
        } else {
            answer_ = Answer::Append;
        }
        return;
    }
    fail("unexpected HTTP status " + std::to_string(status));
}

void DownloadFile::DownFileHandler::restartFromZero() {
    OnDispose();
    const std::string partial = partialPath();
    fs_ = engine::FileDescriptor::open(partial, O_WRONLY | O_CREAT | O_TRUNC);
    downedLength_ = 0;
    if (!fs_) {
        fail("cannot restart " + partial + ": " + std::strerror(errno));
    }
}

void DownloadFile::DownFileHandler::receiveContentLength(std::uint64_t length) {
    if (answer_ == Answer::Refuse || answer_ == Answer::Whole) {
        return;
    }
    contentLength_ = length + downedLength_;
    raise(eventTotalLength_, contentLength_);
}

bool DownloadFile::DownFileHandler::receiveData(const std::uint8_t* data, std::size_t length) {
    if (answer_ == Answer::Refuse || answer_ == Answer::Whole) {
        return failure().empty();  // an error body: read on, write nothing
    }
    if (data == nullptr || length == 0) {
        engine::Log::info("没有获取到数据缓存！");
        return false;
    }
    if (!fs_) {
        fail("the partial file " + partialPath() + " is closed");
        return false;
    }
    if (!fs_.writeAll(data, length)) {
        fail("cannot write " + partialPath() + ": " + std::strerror(errno));
        return false;
    }
    downedLength_ += length;
    if (eventProgress_) {
        const float progress = contentLength_ == 0 ? std::numeric_limits<float>::infinity()
                                                   : static_cast<float>(downedLength_) /
                                                         static_cast<float>(contentLength_);
        raise(eventProgress_, progress);
    }
    return true;
}

void DownloadFile::DownFileHandler::completeContent() {
    if (answer_ == Answer::Refuse) {
        return;
    }
    const std::string target = DirectoryPath() + "/" + fileName_;
    const std::string partial = partialPath();
    if (fs_) {
        // Closed here, where a write the kernel deferred reports its failure.
        if (!fs_.close()) {
            fail("cannot write " + partial + ": " + std::strerror(errno));
            return;
        }
    }
    if (contentLength_ != 0 && downedLength_ != contentLength_) {
        fail("the partial file holds " + std::to_string(downedLength_) + " bytes, not " +
             std::to_string(contentLength_));
        return;
    }
    std::error_code ec;
    if (fs::exists(partial, ec)) {
        // A rename replaces the target in one step: there is never a moment without either file.
        fs::rename(partial, target, ec);
        if (ec) {
            engine::Log::error("DownloadFile: cannot move " + partial + " to " + target + ": " +
                               ec.message());
            fail("cannot move " + partial + " to " + target + ": " + ec.message());
            return;
        }
    } else {
        engine::Log::info("生成文件失败=>下载的文件不存在！");
    }
    completed_ = true;
    raise(eventComplete_, target);
}

// ---- DownloadFile ----

std::shared_ptr<DownloadFile::DownFileHandler> DownloadFile::StartDownload(
    const std::string& url, const std::string& savePath) {
    if (listRequest.contains(url)) {
        engine::Log::info("下载列表已经存在路径=>" + url);
        return nullptr;
    }
    auto handler = std::make_shared<DownFileHandler>(savePath);
    auto request = engine::HttpRequest::get(UrlWithTimestampParam(url), handler);
    request->setHeader("Range", "bytes=" + std::to_string(handler->DownedLength()) + "-");
    request->send();
    listRequest.emplace(url, std::move(request));
    return handler;
}

bool DownloadFile::IsDownloading(const std::string& url) const {
    return listRequest.contains(url);
}

bool DownloadFile::IsDownloading(const std::string& url,
                                 std::shared_ptr<DownFileHandler>& handler) const {
    const auto it = listRequest.find(url);
    if (it == listRequest.end()) {
        handler = nullptr;
        return false;
    }
    handler = it->second->sharedSink();
    return true;
}

void DownloadFile::StopDownload(const std::string& url) {
    const auto it = listRequest.find(url);
    if (it == listRequest.end()) {
        engine::Log::info("不存在下载的请求=>" + url);
        return;
    }
    std::unique_ptr<Request> request = std::move(it->second);
    listRequest.erase(it);
    request->sink().OnDispose();
    request->abort();
    request->dispose();
}

void DownloadFile::ReleaseAll() {
    auto requests = std::move(listRequest);
    listRequest.clear();
    for (auto& [url, request] : requests) {
        request->sink().OnDispose();
        request->dispose();
    }
}

std::string DownloadFile::UrlWithTimestampParam(const std::string& url) {
    if (std::all_of(url.begin(), url.end(), [](unsigned char c) { return std::isspace(c); })) {
        return "";
    }
    const char joint = url.find('?') != std::string::npos ? '&' : '?';
    return url + joint + "t=" + std::to_string(engine::Clock::nowTicks());
}

void DownloadFile::update() {
    for (auto it = listRequest.begin(); it != listRequest.end(); ++it) {
        engine::HttpResult result = it->second->result();
        if (result == engine::HttpResult::InProgress) {
            continue;
        }
        DownFileHandler& handler = it->second->sink();
        if (handler.completed()) {
            result = engine::HttpResult::Success;  // a 416 that found the file whole
        }
        engine::Log::info(engine::httpResultName(result));
        const std::string url = it->first;
        std::unique_ptr<Request> request = std::move(it->second);
        listRequest.erase(it);
        if (result != engine::HttpResult::Success) {
            // Closed first: an error callback may resume into the same partial file, which must
            // then hold every byte this request wrote.
            handler.OnDispose();
            handler.DownloadError(url);
        }
        request->dispose();
        return;
    }
}
