#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/http/HttpObserver.h"

namespace engine {
class HttpClient;
}

// Watches the player's transfers: keeps the first thing that went wrong on the way (a failed
// fetch, a manifest that does not read), which a failed start-up names, and logs how far each
// long fetch has come. Observes the client from construction to destruction.
class TransferWatch : public engine::HttpObserver {
public:
    using Clock = std::chrono::steady_clock;

    // `proxyNote` names the proxy variable that libcurl follows, "" when none is set.
    TransferWatch(engine::HttpClient& client, std::string proxyNote);
    ~TransferWatch() override;
    TransferWatch(const TransferWatch&) = delete;
    TransferWatch& operator=(const TransferWatch&) = delete;

    void started(const engine::HttpRequest& request) override;
    void finished(const engine::HttpRequest& request) override;
    void destroyed(const engine::HttpRequest* request) override;

    // Logs a line for each fetch that has run longer than a second, at most once a second each.
    void showProgress(Clock::time_point now);

    // The first failure seen, "" when none.
    const std::string& firstFailure() const { return firstFailure_; }

private:
    struct Running {
        const engine::HttpRequest* request = nullptr;
        Clock::time_point shown;  // when it started, then when its last line was logged
    };

    void record(const engine::HttpRequest& request);

    engine::HttpClient& client_;
    std::string proxyNote_;
    std::vector<Running> running_;
    std::string firstFailure_;
};
