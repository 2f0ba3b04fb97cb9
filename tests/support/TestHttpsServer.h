#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Player.h"

namespace quilltest {

// An HTTPS server on 127.0.0.1 for tests, on a port the system picks, with a certificate made
// for the run (names 127.0.0.1 and localhost) by a CA of its own, whose PEM file `caFile()`
// gives. Routes are set by path and may change while it runs; it serves on its own thread.
class TestHttpsServer {
public:
    enum class RangeMode { Honour, Ignore };
    using Headers = std::vector<std::pair<std::string, std::string>>;

    struct SeenRequest {
        std::string method;
        std::string path;
        std::string query;  // without the '?'
        std::string body;
        Headers headers;
        std::optional<std::string> header(const std::string& name) const;
    };

    TestHttpsServer();
    ~TestHttpsServer();
    TestHttpsServer(const TestHttpsServer&) = delete;
    TestHttpsServer& operator=(const TestHttpsServer&) = delete;

    // Answers 200 with the bytes; a Range request gets 206 and Content-Range, or 416 with
    // "Content-Range: bytes */<size>" from the end on (an empty body too), unless the range is
    // ignored.
    void serve(const std::string& path, std::string body,
               const std::string& contentType = "application/octet-stream",
               RangeMode range = RangeMode::Honour);
    void serve(const std::string& path, const std::vector<std::uint8_t>& body,
               const std::string& contentType = "application/octet-stream",
               RangeMode range = RangeMode::Honour);
    // Sends the bytes with chunked transfer coding, in chunks of `chunkSize`.
    void serveChunked(const std::string& path, std::string body, std::size_t chunkSize,
                      const std::string& contentType = "application/octet-stream");
    // Serves the files below `dir` for every path that no route names, read at request time so
    // that a test may change them between requests; a missing file answers 404.
    void serveFolder(const std::filesystem::path& dir);
    // Forgets every route and the served folder, and lets the stalled requests go.
    void clearRoutes();
    // Answers `status` (an error, or anything else served as it stands) with an optional body and
    // headers.
    void fail(const std::string& path, int status, std::string body = {}, Headers headers = {});
    // Answers `status` with "Location: <location>".
    void redirect(const std::string& path, const std::string& location, int status = 302);
    // Announces the whole length, sends the first `n` bytes, then closes the connection. When
    // the range is honoured, a Range request gets 206 from its start, cut at byte `n` of the body.
    void cutAfter(const std::string& path, std::string body, std::size_t n,
                  RangeMode range = RangeMode::Ignore);
    // Never answers (until the server stops or the routes are cleared).
    void stall(const std::string& path);
    // Announces the whole length, sends the first `n` bytes, then goes silent.
    void stallAfter(const std::string& path, std::string body, std::size_t n);

    // "https://127.0.0.1:<port><path>"; `host` may be "localhost".
    std::string url(const std::string& path, const std::string& host = "127.0.0.1") const;
    // A URL on 127.0.0.1 at a port where nothing listens.
    static std::string refusedUrl(const std::string& path = "/");
    int port() const;
    const std::string& caFile() const;

    // Every request seen so far, in order; optionally only those to one path.
    std::vector<SeenRequest> requests() const;
    std::vector<SeenRequest> requests(const std::string& path) const;
    void clearRequests();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Trusts the server's CA in the current player's HTTP client.
void trustTestServer(const TestHttpsServer& server);

// Steps frames, letting the network make progress between them, until `done` holds or
// `maxFrames` frames ran; true when `done` held.
bool stepUntilNet(engine::Player& player, const std::function<bool()>& done, int maxFrames = 3000);

}  // namespace quilltest
