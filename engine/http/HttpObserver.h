#pragma once

namespace engine {

class HttpRequest;

// Hears the transfers of an HTTP client, for a host's diagnostics (what failed, how far a long
// fetch is). Called on the main thread; it only reads the request.
class HttpObserver {
public:
    virtual ~HttpObserver() = default;
    // The request was handed to the client.
    virtual void started(const HttpRequest& request) {}
    // The request has ended, in any way: its result and error are set, its sink has finished.
    virtual void finished(const HttpRequest& request) {}
    // The request was destroyed by its sink's hook as the sink heard the end, before its result
    // was set: only its address is left, to forget.
    virtual void destroyed(const HttpRequest* request) {}
};

}  // namespace engine
