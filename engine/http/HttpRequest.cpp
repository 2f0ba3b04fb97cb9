/*
 * Carries one GET or POST from configuration through sending to its end. Headers and body can
 * change until send() sets the sent flag and hands the request to a client, which from then on
 * drives the transfer. The end is recorded by finish(), whose done flag is what abort(),
 * downloadProgress() and untilDone() look at. Disposal, explicit or through the destructor, first
 * ends a running transfer, then leaves the client, and tells the sink last.
 */
#include "engine/http/HttpRequest.h"

#include <strings.h>

#include <algorithm>

#include "engine/Player.h"
#include "engine/base/Errors.h"
#include "engine/http/HttpClient.h"

namespace engine {

const char* httpResultName(HttpResult result) {
    switch (result) {
        case HttpResult::InProgress:
            return "InProgress";
        case HttpResult::Success:
            return "Success";
        case HttpResult::ConnectionError:
            return "ConnectionError";
        case HttpResult::ProtocolError:
            return "ProtocolError";
        case HttpResult::DataProcessingError:
            return "DataProcessingError";
    }
    // Reached only by a value that is none of the enumerators.
    return "Unknown";
}

std::unique_ptr<MemoryRequest> HttpRequest::get(std::string url) {
    return get(std::move(url), std::make_shared<MemorySink>());
}

std::unique_ptr<MemoryRequest> HttpRequest::post(std::string url, std::vector<std::uint8_t> body,
                                                 const std::string& contentType) {
    auto request =
        std::make_unique<MemoryRequest>("POST", std::move(url), std::make_shared<MemorySink>());
    request->setBody(std::move(body), contentType);
    return request;
}

std::unique_ptr<MemoryRequest> HttpRequest::post(std::string url, const std::string& body,
                                                 const std::string& contentType) {
    return post(std::move(url), std::vector<std::uint8_t>(body.begin(), body.end()), contentType);
}

HttpRequest::HttpRequest(std::string method, std::string url, std::shared_ptr<HttpSink> sink)
    : method_(std::move(method)), url_(std::move(url)), sink_(std::move(sink)) {
    // Checks the members, because the parameters have already been moved from. The comparison is
    // case-sensitive, so "get" is refused.
    if (method_ != "GET" && method_ != "POST") {
        throw ArgumentError("HttpRequest: unsupported method " + method_);
    }
    if (!sink_) {
        throw ArgumentError("HttpRequest: no sink");
    }
}

HttpRequest::~HttpRequest() {
    dispose();
}

void HttpRequest::setHeader(const std::string& name, const std::string& value) {
    if (sent_) {
        throw ArgumentError("HttpRequest: headers cannot change once the request is sent");
    }
    // A line break in a name or value would end the header line early and begin another; a colon
    // would cut the name short.
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos ||
        value.find_first_of("\r\n") != std::string::npos) {
        throw ArgumentError("HttpRequest: malformed header " + name);
    }
    // Setting "accept" after "Accept" leaves one field, at the end of the list, with the new
    // spelling and value.
    auto same = [&](const auto& h) { return strcasecmp(h.first.c_str(), name.c_str()) == 0; };
    std::erase_if(requestHeaders_, same);
    requestHeaders_.emplace_back(name, value);
}

void HttpRequest::setBody(std::vector<std::uint8_t> body, const std::string& contentType) {
    if (sent_) {
        throw ArgumentError("HttpRequest: the body cannot change once the request is sent");
    }
    body_ = std::move(body);
    // An empty type leaves a Content-Type set earlier as it is.
    if (!contentType.empty()) {
        setHeader("Content-Type", contentType);
    }
}

void HttpRequest::send() {
    send(Player::current().service<HttpClient>());
}

void HttpRequest::send(HttpClient& client) {
    if (sent_ || disposed_) {
        throw ArgumentError("HttpRequest: a request is sent once, before it is disposed");
    }
    // Set before the client runs, so that code reached from start() already finds the headers and
    // body fixed and a second send refused.
    sent_ = true;
    client.start(*this);
}

void HttpRequest::abort() {
    // Does nothing before a client holds the request or after it is done, so a finished request
    // keeps its result.
    if (client_ != nullptr && !done_) {
        client_->endAfterSink(*this, HttpResult::ConnectionError,
                              [] { return std::string("Request aborted"); });
    }
}

void HttpRequest::dispose() {
    if (disposed_) {
        return;
    }
    abort();
    if (client_ != nullptr) {
        client_->remove(*this);
    }
    // Set before the hook runs, so a dispose() made from within onDispose, or later by the
    // destructor, returns at once.
    disposed_ = true;
    runSinkHook("dispose", [this] { sink_->onDispose(); });
}

std::optional<std::string> HttpRequest::tellSinkFinished() {
    if (sinkFinished_) {
        return std::nullopt;
    }
    // Marked before the call, so the hook cannot be entered twice; a repeated call answers
    // nullopt, as does a hook that did not throw.
    sinkFinished_ = true;
    return runSinkHook("finished", [this] { sink_->onFinished(); });
}

void HttpRequest::finish(HttpResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
    done_ = true;
}

std::optional<std::string> HttpRequest::responseHeader(const std::string& name) const {
    return findHeader(responseHeaders_, name);
}

// With 50 of 200 announced bytes received this gives 0.25. Without an announced length it stays 0
// until success makes it 1, and a failed transfer keeps the fraction it reached. The cap holds
// when more bytes arrive than were announced.
float HttpRequest::downloadProgress() const {
    if (!sent_) {
        return -1;
    }
    if (done_ && result_ == HttpResult::Success) {
        return 1;
    }
    if (contentLength_ && *contentLength_ > 0) {
        return static_cast<float>(std::min<double>(
            1.0, static_cast<double>(received_) / static_cast<double>(*contentLength_)));
    }
    return 0;
}

detail::WaitAwaiter HttpRequest::untilDone() const {
    // The condition reads this object, so the request must outlive the wait.
    return waitUntilTrue([this] { return done_; });
}

}  // namespace engine
