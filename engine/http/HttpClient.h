#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/OpenSslHandles.h"
#include "engine/PlayerService.h"
#include "engine/http/CurlHandles.h"

namespace engine {

class HttpRequest;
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
    const std::string& extraCaFile() const { return extraCaFile_; }

    // A connection that cannot be made, or a transfer that receives nothing, for this long ends
    // as a connection error. Applies to requests sent afterwards.
    void setStallTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds stallTimeout() const { return stallTimeout_; }

    std::size_t activeRequests() const { return active_.size(); }

    // Advances every transfer and delivers what arrived to the sinks.
    void frameBegin() override;
    void shutdown() override;

    // Waits up to `ms` for network activity (idle loops and tests stepping frames).
    void waitForActivity(int ms);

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
    void abortAll(const std::string& why);
    static int sslContext(void* curl, void* sslCtx, void* self);

    CurlMultiHandle multi_;
    std::vector<HttpRequest*> active_;
    std::vector<CertificateHandle> extraCas_;
    std::string extraCaFile_;
    std::chrono::milliseconds stallTimeout_{60000};
};

}  // namespace engine
