#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/OpenSslHandles.h"
#include "engine/PlayerService.h"
#include "engine/http/CurlHandles.h"

namespace engine {

class HttpObserver;
class HttpRequest;
enum class HttpResult;
struct HttpCallbacks;
struct PlayerSettings;

// The player's HTTP client: transfers run inside it and are advanced once per frame on the main
// thread; no thread of its own. TLS peers are always verified against the system's CAs and, when
// set, one more trusted CA file (from the player's settings, or set later).
class HttpClient : public PlayerService {
public:
    explicit HttpClient(const PlayerSettings& settings);
    ~HttpClient() override;
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Adds the CA certificates of a PEM file to those trusted; "" removes them again. Throws
    // IoError when the file holds no readable certificate.
    void setExtraCaFile(const std::string& path);
    // Every certificate of a PEM file, up to the first block that is not one. Throws IoError
    // when the file cannot be opened or holds none.
    static std::vector<CertificateHandle> readCaFile(const std::string& path);
    const std::string& extraCaFile() const { return extraCaFile_; }

    // A connection that cannot be made, or a transfer that receives nothing, for this long ends
    // as a connection error. Applies to requests sent afterwards.
    void setStallTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds stallTimeout() const { return stallTimeout_; }

    std::size_t activeRequests() const { return active_.size(); }

    // Tells `observer` (not owned; nullptr for none) of every request sent from now on.
    void setObserver(HttpObserver* observer) { observer_ = observer; }

    // Advances every transfer and delivers what arrived to the sinks.
    void frameBegin() override;
    void shutdown() override;

    // Waits up to `ms` for network activity; returns at once when no transfer runs (tests
    // stepping frames).
    void waitForActivity(int ms);
    // Sleeps up to `ms` also when no transfer runs, returning early when a transfer has news: a
    // player's idle frame.
    void idle(int ms);

private:
    friend class HttpRequest;
    void start(HttpRequest& request);
    // Sets the request's transfer options; why they could not all be set, or "".
    std::string configure(HttpRequest& request);
    void remove(HttpRequest& request);
    bool isActive(const HttpRequest* request, std::uint64_t serial) const;
    void deliver(HttpRequest& request, std::uint64_t serial);
    // After a sink hook: false when the request no longer runs, or when the hook threw, which
    // ends the request as a failure carrying the thrown message.
    bool stillRunning(HttpRequest& request, std::uint64_t serial,
                      std::optional<std::string> failure);
    // Ends the request as a data-processing error: `why`, else the reason its sink gives.
    void endAsSinkFailure(HttpRequest& request, std::optional<std::string> why = std::nullopt);
    void complete(HttpRequest& request, std::uint64_t serial, int curlCode);
    // Sets the request's outcome and tells the observer.
    void end(HttpRequest& request, HttpResult result, std::string error);
    // Unregisters the request, tells its sink that the transfer has ended, then ends it with the
    // reason `why` gives once the hook has run; a hook may destroy the request, which the
    // observer then hears of as destroyed.
    void endAfterSink(HttpRequest& request, HttpResult result,
                      const std::function<std::string()>& why);
    void abortAll(const std::string& why);
    static int sslContext(void* curl, void* sslCtx, void* self);

    CurlMultiHandle multi_;
    std::vector<HttpRequest*> active_;
    std::vector<CertificateHandle> extraCas_;
    std::string extraCaFile_;
    HttpObserver* observer_ = nullptr;
    std::chrono::milliseconds stallTimeout_{60000};
};

}  // namespace engine
