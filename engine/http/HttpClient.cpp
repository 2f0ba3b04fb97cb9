#include "engine/http/HttpClient.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>

#include "engine/Log.h"
#include "engine/PlayerSettings.h"
#include "engine/base/Errors.h"
#include "engine/http/HttpObserver.h"
#include "engine/http/HttpRequest.h"

namespace engine {
namespace {
std::uint64_t nextSerial = 1;

void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trim(std::string s) {
    const auto notSpace = [](unsigned char c) { return c != ' ' && c != '\t'; };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}

std::optional<std::uint64_t> contentLengthOf(const HttpHeaders& headers) {
    const auto value = findHeader(headers, "Content-Length");
    if (!value || findHeader(headers, "Transfer-Encoding")) {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long long length = std::strtoull(value->c_str(), &end, 10);
    if (end == value->c_str() || *end != '\0') {
        return std::nullopt;
    }
    return length;
}

bool overTls(const std::string& url) {
    return strncasecmp(url.c_str(), "https:", 6) == 0;
}

// Sets a transfer's options and keeps the first that libcurl refuses (one it was built without,
// a value it does not take), so that no request is made without every option it was given.
class EasyOptions {
public:
    explicit EasyOptions(CURL* easy) : easy_(easy) {}

    template <class Value>
    void operator()(CURLoption option, Value value) {
        if (!refused_.empty()) {
            return;
        }
        // Called through the function itself: the checking macro of libcurl's header wants the
        // option as a constant.
        const CURLcode code = (curl_easy_setopt)(easy_, option, value);
        if (code != CURLE_OK) {
            const curl_easyoption* known = curl_easy_option_by_id(option);
            const std::string name = known != nullptr ? std::string("CURLOPT_") + known->name
                                                      : "option " + std::to_string(option);
            refused_ = "libcurl refused " + name + ": " + curl_easy_strerror(code);
        }
    }

    // "" while every option has been taken.
    const std::string& refused() const { return refused_; }

private:
    CURL* easy_;
    std::string refused_;
};
}  // namespace

// Called by libcurl inside curl_multi_perform, so on the main thread; it only records.
struct HttpCallbacks {
    static size_t header(char* buffer, size_t size, size_t count, void* user) {
        auto& r = *static_cast<HttpRequest*>(user);
        const size_t n = size * count;
        if (r.finalHeaders_) {
            return n;  // trailers of a chunked body
        }
        std::string line(buffer, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.pop_back();
        }
        if (line.rfind("HTTP/", 0) == 0) {
            r.headersSeen_.clear();
            const auto space = line.find(' ');
            r.statusSeen_ = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
        } else if (line.empty()) {
            const bool redirect = r.statusSeen_ >= 300 && r.statusSeen_ < 400 &&
                                  findHeader(r.headersSeen_, "Location");
            if (r.statusSeen_ >= 200 && !redirect) {
                r.finalHeaders_ = true;
                r.responseCode_ = r.statusSeen_;
                r.responseHeaders_ = r.headersSeen_;
                r.contentLength_ = contentLengthOf(r.responseHeaders_);
            }
        } else if (line.front() != ' ' && line.front() != '\t') {
            const auto colon = line.find(':');
            if (colon != std::string::npos) {
                r.headersSeen_.emplace_back(trim(line.substr(0, colon)),
                                            trim(line.substr(colon + 1)));
            }
        }
        return n;
    }

    static size_t write(char* data, size_t size, size_t count, void* user) {
        auto& r = *static_cast<HttpRequest*>(user);
        const size_t n = size * count;
        if (r.finalHeaders_) {
            r.pending_.insert(r.pending_.end(), data, data + n);
            r.received_ += n;
        }
        return n;
    }
};

HttpClient::HttpClient(const PlayerSettings& settings) {
    globalInit();
    multi_.reset(curl_multi_init());
    if (!multi_) {
        throw IoError("HttpClient: libcurl could not start");
    }
    // A CA file that cannot be read leaves the system's CAs alone; the run goes on without it.
    if (!settings.trustedCaFile.empty()) {
        try {
            setExtraCaFile(settings.trustedCaFile);
        } catch (const std::exception& e) {
            Log::error(std::string("trusted CA file: ") + e.what());
        }
    }
}

HttpClient::~HttpClient() {
    abortAll("the HTTP client shut down");
}

std::vector<CertificateHandle> HttpClient::readCaFile(const std::string& path) {
    const BioHandle bio(BIO_new_file(path.c_str(), "r"));
    if (!bio) {
        ERR_clear_error();
        throw IoError("cannot read the CA file " + path);
    }
    std::vector<CertificateHandle> loaded;
    while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
        loaded.emplace_back(cert);
    }
    ERR_clear_error();
    if (loaded.empty()) {
        throw IoError("no certificate in the CA file " + path);
    }
    return loaded;
}

void HttpClient::setExtraCaFile(const std::string& path) {
    extraCas_ = path.empty() ? std::vector<CertificateHandle>{} : readCaFile(path);
    extraCaFile_ = path;
}

void HttpClient::setStallTimeout(std::chrono::milliseconds timeout) {
    if (timeout.count() <= 0) {
        throw ArgumentError("HttpClient: the stall timeout must be positive");
    }
    stallTimeout_ = timeout;
}

int HttpClient::sslContext(void*, void* sslCtx, void* self) {
    auto& client = *static_cast<HttpClient*>(self);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    for (const CertificateHandle& cert : client.extraCas_) {
        X509_STORE_add_cert(store, cert.get());  // a duplicate is harmless
    }
    ERR_clear_error();
    return CURLE_OK;
}

void HttpClient::start(HttpRequest& r) {
    r.client_ = this;
    r.serial_ = nextSerial++;
    active_.push_back(&r);
    if (observer_ != nullptr) {
        observer_->started(r);
    }
    r.easy_.reset(curl_easy_init());
    std::string failure = r.easy_ ? configure(r) : "cannot create a transfer";
    if (failure.empty() && curl_multi_add_handle(multi_.get(), r.easy_.get()) != CURLM_OK) {
        failure = "cannot start the transfer";
    }
    if (!failure.empty()) {
        remove(r);
        end(r, HttpResult::ConnectionError, std::move(failure));
    }
}

std::string HttpClient::configure(HttpRequest& r) {
    EasyOptions set(r.easy_.get());
    set(CURLOPT_URL, r.url_.c_str());
    set(CURLOPT_PRIVATE, &r);
    set(CURLOPT_ERRORBUFFER, r.errorBuffer_);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    // A request begun over TLS stays on it: after a redirect to clear text anyone on the path
    // could supply the body.
    set(CURLOPT_REDIR_PROTOCOLS_STR, overTls(r.url_) ? "https" : "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 32L);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Peers are always verified; extra trust is added to the system's, never replacing it.
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extraCas_.empty()) {
        set(CURLOPT_SSL_CTX_FUNCTION, &HttpClient::sslContext);
        set(CURLOPT_SSL_CTX_DATA, this);
    }
    // No overall limit: only a connection that cannot be made, or a transfer that stays silent.
    // Longer limits overflow, ours and libcurl's arithmetic; some 24 days are as good as none.
    const long stallMs = static_cast<long>(
        std::min<std::int64_t>(stallTimeout_.count(), std::numeric_limits<int>::max()));
    set(CURLOPT_CONNECTTIMEOUT_MS, stallMs);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, std::max(1L, (stallMs + 999) / 1000));
    set(CURLOPT_HEADERFUNCTION, &HttpCallbacks::header);
    set(CURLOPT_HEADERDATA, &r);
    set(CURLOPT_WRITEFUNCTION, &HttpCallbacks::write);
    set(CURLOPT_WRITEDATA, &r);
    if (r.method_ == "POST") {
        set(CURLOPT_POST, 1L);
        set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body_.size()));
        set(CURLOPT_POSTFIELDS, r.body_.data());
    }
    // An append answers the list's first item (the one held, once there is one), or null when
    // out of memory, leaving the list as it was.
    auto append = [&](const std::string& line) {
        curl_slist* first = curl_slist_append(r.headerList_.get(), line.c_str());
        if (first != nullptr && !r.headerList_) {
            r.headerList_.reset(first);
        }
        return first != nullptr;
    };
    bool listed = true;
    for (const auto& [name, value] : r.requestHeaders_) {
        std::string line = name;
        line.append(": ").append(value);
        listed = listed && append(line);
    }
    listed = listed && append("Expect:");
    set(CURLOPT_HTTPHEADER, r.headerList_.get());
    if (!set.refused().empty()) {
        return set.refused();
    }
    return listed ? "" : "cannot start the transfer";
}

void HttpClient::remove(HttpRequest& r) {
    if (r.easy_) {
        curl_multi_remove_handle(multi_.get(), r.easy_.get());
        r.easy_.reset();
    }
    r.headerList_.reset();
    std::erase(active_, &r);
    r.client_ = nullptr;
}

bool HttpClient::isActive(const HttpRequest* r, std::uint64_t serial) const {
    return std::find(active_.begin(), active_.end(), r) != active_.end() && r->serial_ == serial;
}

void HttpClient::frameBegin() {
    if (active_.empty()) {
        return;
    }
    CURLM* multi = multi_.get();
    int running = 0;
    curl_multi_perform(multi, &running);

    // What ended, collected first: finishing a request changes the multi handle.
    std::vector<std::pair<HttpRequest*, CURLcode>> ended;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg == CURLMSG_DONE) {
            HttpRequest* r = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &r);
            ended.emplace_back(r, msg->data.result);
        }
    }
    // Sink hooks run out here, where they may abort or dispose any request.
    std::vector<std::pair<HttpRequest*, std::uint64_t>> snapshot;
    for (HttpRequest* r : active_) {
        snapshot.emplace_back(r, r->serial_);
    }
    for (auto [r, serial] : snapshot) {
        if (isActive(r, serial) && r->easy_) {
            deliver(*r, serial);
        }
    }
    for (auto [r, code] : ended) {
        const auto it = std::find_if(snapshot.begin(), snapshot.end(),
                                     [r = r](const auto& s) { return s.first == r; });
        if (it != snapshot.end() && isActive(r, it->second) && r->easy_) {
            complete(*r, it->second, code);
        }
    }
}

bool HttpClient::stillRunning(HttpRequest& r, std::uint64_t serial,
                              std::optional<std::string> failure) {
    if (!isActive(&r, serial)) {
        return false;
    }
    if (failure) {
        endAsSinkFailure(r, std::move(*failure));
        return false;
    }
    return true;
}

void HttpClient::endAsSinkFailure(HttpRequest& r, std::optional<std::string> why) {
    endAfterSink(r, HttpResult::DataProcessingError, [&] {
        // Read only now: the sink may learn why it failed as it hears the end (a file that does
        // not close).
        std::string reason = why ? std::move(*why) : std::string(r.sink_->failure());
        return reason.empty() ? std::string("the response sink stopped the transfer") : reason;
    });
}

void HttpClient::deliver(HttpRequest& r, std::uint64_t serial) {
    // Kept alive here: a hook may dispose the request that owns the sink. A hook that throws
    // ends its own request only.
    const std::shared_ptr<HttpSink> sink = r.sink_;
    if (r.finalHeaders_ && !r.headersDelivered_) {
        r.headersDelivered_ = true;
        auto failure = HttpRequest::runSinkHook("response start", [&] {
            sink->onResponseStart(r.responseCode_, r.responseHeaders_, r.contentLength_);
        });
        if (!stillRunning(r, serial, std::move(failure))) {
            return;
        }
    }
    if (!r.pending_.empty() && sink->failure().empty()) {
        // Two buffers take turns, keeping their room: no fresh allocation (and page faults) for
        // every frame's data.
        std::vector<std::uint8_t> chunk = std::move(r.pending_);
        r.pending_ = std::move(r.spare_);
        r.pending_.clear();
        bool goOn = false;
        auto failure = HttpRequest::runSinkHook(
            "data", [&] { goOn = sink->onData(chunk.data(), chunk.size()); });
        if (!stillRunning(r, serial, std::move(failure))) {
            return;
        }
        chunk.clear();
        r.spare_ = std::move(chunk);
        if (!goOn) {
            endAsSinkFailure(r);
        }
    } else if (!r.pending_.empty()) {
        // The sink failed before any body came (e.g. its file could not be opened).
        r.pending_.clear();
        endAsSinkFailure(r);
    }
}

void HttpClient::complete(HttpRequest& r, std::uint64_t serial, int curlCode) {
    const auto code = static_cast<CURLcode>(curlCode);
    std::string error = r.errorBuffer_[0] != '\0' ? std::string(r.errorBuffer_)
                                                  : std::string(curl_easy_strerror(code));
    if (code == CURLE_UNSUPPORTED_PROTOCOL && overTls(r.url_) && r.statusSeen_ >= 300 &&
        r.statusSeen_ < 400) {
        // The redirect names another scheme, so its location is absolute.
        if (const auto location = findHeader(r.headersSeen_, "Location")) {
            error = "refused a redirect from https to " + *location;
        }
    }
    // Unregistered only once the hooks have run, so that a hook can still dispose the request.
    curl_multi_remove_handle(multi_.get(), r.easy_.get());
    r.easy_.reset();
    const std::shared_ptr<HttpSink> sink = r.sink_;
    if (code == CURLE_OK) {
        auto failure = HttpRequest::runSinkHook("complete", [&] { sink->onComplete(); });
        if (!stillRunning(r, serial, std::move(failure))) {
            return;
        }
    }
    if (!stillRunning(r, serial, r.tellSinkFinished())) {
        return;
    }
    HttpResult result = HttpResult::Success;
    if (code == CURLE_BAD_CONTENT_ENCODING) {
        result = HttpResult::DataProcessingError;
    } else if (code != CURLE_OK) {
        result = HttpResult::ConnectionError;
    } else if (!r.sink_->failure().empty()) {
        result = HttpResult::DataProcessingError;
        error = r.sink_->failure();
    } else if (r.responseCode_ >= 400) {
        result = HttpResult::ProtocolError;
        error = "HTTP/1.1 " + std::to_string(r.responseCode_);
    } else {
        error.clear();
    }
    remove(r);
    end(r, result, std::move(error));
}

void HttpClient::end(HttpRequest& r, HttpResult result, std::string error) {
    r.finish(result, std::move(error));
    if (observer_ != nullptr) {
        observer_->finished(r);
    }
}

void HttpClient::endAfterSink(HttpRequest& r, HttpResult result,
                              const std::function<std::string()>& why) {
    remove(r);
    const auto life = r.lifetime();
    r.tellSinkFinished();
    if (!life.expired()) {
        end(r, result, why());
    } else if (observer_ != nullptr) {
        observer_->destroyed(&r);
    }
}

void HttpClient::abortAll(const std::string& why) {
    while (!active_.empty()) {
        HttpRequest& r = *active_.back();
        if (r.done_) {
            remove(r);
        } else {
            endAfterSink(r, HttpResult::ConnectionError, [&] { return why; });
        }
    }
}

void HttpClient::shutdown() {
    abortAll("the app is quitting");
}

void HttpClient::waitForActivity(int ms) {
    if (!active_.empty()) {
        idle(ms);
    }
}

void HttpClient::idle(int ms) {
    // Unlike curl_multi_wait, this sleeps the whole time when there is nothing to watch; a
    // signal ends it early.
    curl_multi_poll(multi_.get(), nullptr, 0, ms, nullptr);
}

}  // namespace engine
