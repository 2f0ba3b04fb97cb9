/*
 * Follows the client's requests through observer calls and turns the first bad outcome into one
 * line of text. A started request enters a list that showProgress walks; finishing or being
 * destroyed takes it out. A finished request goes on to record, which words the failure, and a
 * fetch that succeeded can still count as one if it was the manifest and its body does not read.
 * Once a failure is kept, later ones are not examined.
 */
#include "player/TransferWatch.h"

#include <algorithm>
#include <optional>

#include "engine/JsonRecord.h"
#include "engine/Log.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/MemorySink.h"
#include "launcher/GameDllConfig.h"
#include "launcher/TextUtil.h"

namespace {

// The launcher's cache-busting query only hides the address a reader looks for.
std::string shownUrl(const std::string& url) {
    // Without a '?' find gives npos, and substr then returns the whole address.
    return url.substr(0, url.find('?'));
}

bool isManifest(const std::string& url) {
    return shownUrl(url).ends_with("/HotUpdate/hot_files.json");
}

// Why a manifest fetched whole does not give the launcher a manifest; nullopt when it does.
std::optional<std::string> manifestProblem(const engine::HttpRequest& request) {
    // Only a body held in memory can be read back here; with another kind of sink the content goes
    // unjudged.
    const auto* sink = dynamic_cast<const engine::MemorySink*>(&request.sink());
    if (sink == nullptr) {
        return std::nullopt;
    }
    const std::string text = sink->text();
    if (isBlank(text)) {
        return "is empty";
    }
    if (!engine::JsonRecord::read<GameDllConfig>(text)) {
        return "is not a manifest (a JSON object of \"zip\", \"dlls\" and \"aots\")";
    }
    return std::nullopt;
}

}  // namespace

TransferWatch::TransferWatch(engine::HttpClient& client, std::string proxyNote)
    : client_(client), proxyNote_(std::move(proxyNote)) {
    client_.setObserver(this);
}

// The client holds a plain pointer to this object, so it must be cleared here, and the client must
// outlive the watch.
TransferWatch::~TransferWatch() {
    client_.setObserver(nullptr);
}

void TransferWatch::started(const engine::HttpRequest& request) {
    running_.push_back({&request, Clock::now()});
}

void TransferWatch::finished(const engine::HttpRequest& request) {
    // Done before the failure check, so the list stays right after a failure has been kept.
    std::erase_if(running_, [&](const Running& r) { return r.request == &request; });
    if (firstFailure_.empty()) {
        record(request);
    }
}

// The pointer is only compared, not followed. A request that already finished is no longer listed,
// and the call then changes nothing.
void TransferWatch::destroyed(const engine::HttpRequest* request) {
    std::erase_if(running_, [&](const Running& r) { return r.request == request; });
}

void TransferWatch::record(const engine::HttpRequest& request) {
    const std::string url = shownUrl(request.url());
    switch (request.result()) {
        case engine::HttpResult::Success:
            if (isManifest(url)) {
                if (auto problem = manifestProblem(request)) {
                    firstFailure_ = "the manifest " + url + " " + *problem;
                }
            }
            return;
        case engine::HttpResult::ProtocolError:
            firstFailure_ =
                "GET " + url + ": HTTP status " + std::to_string(request.responseCode());
            return;
        case engine::HttpResult::ConnectionError:
            // A proxy can be the reason no connection came about, so the setting is named beside
            // the error.
            firstFailure_ = "GET " + url + ": " + request.error();
            if (!proxyNote_.empty()) {
                firstFailure_ += " (" + proxyNote_ + ")";
            }
            return;
        default:
            firstFailure_ = "GET " + url + ": " + request.error();
            return;
    }
}

void TransferWatch::showProgress(Clock::time_point now) {
    for (Running& r : running_) {
        // A fetch started at 0 s logs at the first call from 1.0 s on; if that comes at 1.3 s, the
        // next line waits until 2.3 s.
        if (now - r.shown < std::chrono::seconds(1)) {
            continue;
        }
        r.shown = now;
        std::string line = "fetching " + shownUrl(r.request->url()) + ": " +
                           std::to_string(r.request->downloadedBytes());
        if (const auto total = r.request->contentLength()) {
            line += " of " + std::to_string(*total);
        }
        engine::Log::info(line + " bytes");
    }
}
