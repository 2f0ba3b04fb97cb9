#pragma once

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameCode.h"
#include "engine/Task.h"
#include "engine/http/CurlHandles.h"
#include "engine/http/HttpSink.h"
#include "engine/http/MemorySink.h"

namespace engine {

class HttpClient;
struct HttpCallbacks;
template <class Sink>
class SinkRequest;
using MemoryRequest = SinkRequest<MemorySink>;

enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// The name of a result as the log shows it.
const char* httpResultName(HttpResult result);

// One HTTP request. Made, configured, then sent through the player's HTTP client; its response
// arrives while the player steps frames. Destroying it (or `dispose`) aborts a transfer still
// running and disposes its sink. Every request is a SinkRequest of the sink it was made with, so
// that what only one kind of sink can answer (a body in memory) is asked of that kind alone.
class HttpRequest {
public:
    // A GET or POST request whose body is kept in memory.
    static std::unique_ptr<MemoryRequest> get(std::string url);
    static std::unique_ptr<MemoryRequest> post(std::string url, std::vector<std::uint8_t> body,
                                               const std::string& contentType);
    static std::unique_ptr<MemoryRequest> post(std::string url, const std::string& body,
                                               const std::string& contentType);
    // A GET request whose body goes to `sink`. Shared so that game code may keep a sink past its
    // request (the request still disposes it).
    template <class Sink>
    static std::unique_ptr<SinkRequest<Sink>> get(std::string url, std::shared_ptr<Sink> sink);

    virtual ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& method() const { return method_; }
    const std::string& url() const { return url_; }

    // Before sending only.
    void setHeader(const std::string& name, const std::string& value);
    void setBody(std::vector<std::uint8_t> body, const std::string& contentType);
    HttpSink& sink() const { return *sink_; }

    // Hands the request to the current player's HTTP client. Never throws for network reasons:
    // a request that cannot start ends at once as a connection error.
    void send();
    void send(HttpClient& client);
    // Ends a running transfer as a connection error.
    void abort();
    // Aborts, then disposes the sink; the request keeps its result.
    void dispose();

    bool sent() const { return sent_; }
    bool done() const { return done_; }
    HttpResult result() const { return result_; }
    // The status of the final response; 0 before one arrived.
    long responseCode() const { return responseCode_; }
    const HttpHeaders& responseHeaders() const { return responseHeaders_; }
    // The last value of a response header (case-insensitive name).
    std::optional<std::string> responseHeader(const std::string& name) const;
    // -1 before the request is sent, then 0..1.
    float downloadProgress() const;
    std::uint64_t downloadedBytes() const { return received_; }
    // The length of the final response's body when the server announced it.
    std::optional<std::uint64_t> contentLength() const { return contentLength_; }
    const std::string& error() const { return error_; }

    // Suspends a task until the request is done.
    detail::WaitAwaiter untilDone() const;

protected:
    // Throws ArgumentError for a method other than GET or POST, or no sink.
    HttpRequest(std::string method, std::string url, std::shared_ptr<HttpSink> sink);
    const std::shared_ptr<HttpSink>& sharedSink() const { return sink_; }

private:
    friend class HttpClient;
    friend struct HttpCallbacks;

    void finish(HttpResult result, std::string error);
    // Runs one hook of the sink (game code may make the sink); what it throws is logged with the
    // hook's name and its message comes back.
    template <class Hook>
    static std::optional<std::string> runSinkHook(const char* hook, Hook&& call) {
        return runGameCode(
            [hook] { return std::string("HttpClient: a sink's ") + hook + " hook failed"; },
            std::forward<Hook>(call));
    }
    // Tells the sink, once, that the transfer has ended; what its hook throws comes back.
    std::optional<std::string> tellSinkFinished();
    // Expires when the request is destroyed: a sink's hook may destroy its own request.
    std::weak_ptr<const char> lifetime() const { return life_; }

    std::string method_;
    std::string url_;
    HttpHeaders requestHeaders_;
    std::vector<std::uint8_t> body_;
    std::shared_ptr<HttpSink> sink_;
    bool disposed_ = false;
    bool sinkFinished_ = false;
    std::shared_ptr<const char> life_ = std::make_shared<const char>();

    HttpClient* client_ = nullptr;  // set while the client holds the request
    std::uint64_t serial_ = 0;      // tells a request from a later one at the same address
    CurlHeaderList headerList_;     // declared first: the transfer that uses it goes before it
    CurlEasyHandle easy_;
    char errorBuffer_[256] = {};

    // Filled while the transfer runs; what the sink has not yet seen waits in `pending_`.
    long statusSeen_ = 0;
    HttpHeaders headersSeen_;
    bool finalHeaders_ = false;
    bool headersDelivered_ = false;
    std::vector<std::uint8_t> pending_;
    std::vector<std::uint8_t> spare_;  // the previous chunk's buffer, for reuse

    bool sent_ = false;
    bool done_ = false;
    HttpResult result_ = HttpResult::InProgress;
    long responseCode_ = 0;
    HttpHeaders responseHeaders_;
    std::optional<std::uint64_t> contentLength_;
    std::uint64_t received_ = 0;
    std::string error_;
};

// A request that knows its sink's type, so the sink is reached without a cast and a memory
// sink's body straight from the request; asking a request of another sink for a body does not
// compile.
template <class Sink>
class SinkRequest final : public HttpRequest {
    static_assert(std::derived_from<Sink, HttpSink>);

public:
    SinkRequest(std::string method, std::string url, std::shared_ptr<Sink> sink)
        : HttpRequest(std::move(method), std::move(url), std::move(sink)) {}

    Sink& sink() const { return static_cast<Sink&>(HttpRequest::sink()); }
    std::shared_ptr<Sink> sharedSink() const {
        return std::static_pointer_cast<Sink>(HttpRequest::sharedSink());
    }

    // The body received so far, and its text decoded by the response's charset.
    const std::vector<std::uint8_t>& data() const requires std::derived_from<Sink, MemorySink> {
        return sink().data();
    }
    std::string text() const requires std::derived_from<Sink, MemorySink> { return sink().text(); }
};

template <class Sink>
std::unique_ptr<SinkRequest<Sink>> HttpRequest::get(std::string url, std::shared_ptr<Sink> sink) {
    return std::make_unique<SinkRequest<Sink>>("GET", std::move(url), std::move(sink));
}

}  // namespace engine
