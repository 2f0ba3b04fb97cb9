/*
 * Runs a scripted HTTPS server inside the test process, able to answer well, wrongly, partly or
 * not at all. The constructor makes a CA and a server certificate, binds a port and starts the
 * listening thread. Tests then store a Route for each path, and `handle`, on the server's threads,
 * records the request, copies the matching route and acts on its kind. Both sides meet in Impl,
 * whose mutex guards the routes, the folder, the request record and the release of stalled
 * answers. The functions at the end connect a player's HTTP client to the server and step frames
 * while requests run.
 */
#include "tests/support/TestHttpsServer.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "engine/http/HttpClient.h"
#include "tests/support/TestEnv.h"

namespace quilltest {
namespace {

void check(bool ok, const char* what) {
    if (!ok) {
        throw std::runtime_error(std::string("test server: ") + what);
    }
}

// The context carries both certificates because some values are computed from them: "hash" from
// the subject's public key, "keyid" from the issuer. The caller must therefore have set the key
// already. X509_add_ext stores a copy, so the extension is freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate for `key` named `commonName`, signed by `issuerKey` (self-signed when `issuer`
// is null).
X509* makeCertificate(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
                      long serial, bool ca) {
    X509* cert = X509_new();
    check(cert != nullptr, "X509_new");
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Valid from one hour before now until seven days after, so a client clock slightly behind
    // still accepts it.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 7 * 24 * 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Quillmoor tests"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    // A self-signed certificate takes its own subject as issuer, so the name entries above must be
    // complete by this point.
    X509_set_issuer_name(cert, issuer != nullptr ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer != nullptr ? issuer : cert;
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (ca) {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // Copies the issuer's subject key identifier, so the CA certificate must be finished
        // before the one it signs.
        addExtension(cert, signer, NID_authority_key_identifier, "keyid");
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        // Clients compare the host in the URL with these entries; an address needs an IP entry, as
        // a DNS entry would not match it.
        addExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers all fields set above. The caller owns the
    // returned certificate and must free it.
    check(X509_sign(cert, issuerKey, EVP_sha256()) > 0, "X509_sign");
    return cert;
}

// One record serves all kinds of answer, and each kind reads only some of the fields: `status` and
// `headers` matter to Fail alone, `range` to Serve, CutAfter and StallAfter. The defaults describe
// a plain 200 answer, which is also what a file from the served folder gets.
struct Route {
    enum class Kind { Serve, Chunked, Fail, CutAfter, Stall, StallAfter };
    Kind kind = Kind::Serve;
    std::string body;
    std::string contentType = "application/octet-stream";
    int status = 200;
    TestHttpsServer::Headers headers;
    TestHttpsServer::RangeMode range = TestHttpsServer::RangeMode::Honour;
    // The chunk size for Chunked; for CutAfter and StallAfter, the number of bytes of the full
    // body that may be sent.
    std::size_t n = 0;
};

// One "bytes=a-b", "bytes=a-" or "bytes=-n" range against `size`; nullopt when unreadable.
std::optional<std::pair<std::size_t, std::size_t>> parseRange(const std::string& header,
                                                              std::size_t size, bool& beyond) {
    // Tells the two nullopt results apart: with `beyond` set the range starts past the end and the
    // caller answers 416; otherwise it is unreadable and the caller ignores it.
    beyond = false;
    // Several ranges in one header count as unreadable too.
    if (header.rfind("bytes=", 0) != 0 || header.find(',') != std::string::npos) {
        return std::nullopt;
    }
    const std::string byteRange = header.substr(6);
    const auto dash = byteRange.find('-');
    if (dash == std::string::npos) {
        return std::nullopt;
    }
    const std::string a = byteRange.substr(0, dash);
    const std::string b = byteRange.substr(dash + 1);
    try {
        if (a.empty()) {
            const std::size_t suffix = std::stoull(b);
            // For a body of 10 bytes, "bytes=-3" gives 7 to 9, and "bytes=-20" is held to 0 to 9.
            const std::size_t start = suffix >= size ? 0 : size - suffix;
            // An empty body has no last byte: size - 1 would wrap round to a huge number.
            if (size == 0) {
                beyond = true;
                return std::nullopt;
            }
            return std::make_pair(start, size - 1);
        }
        const std::size_t start = std::stoull(a);
        // Also catches every start against an empty body, so size - 1 below cannot wrap.
        if (start >= size) {
            beyond = true;
            return std::nullopt;
        }
        // Both ends are inclusive. For 10 bytes, "bytes=4-" and "bytes=4-99" both give 4 to 9,
        // while "bytes=4-2" is unreadable.
        std::size_t end = b.empty() ? size - 1 : std::stoull(b);
        if (end < start) {
            return std::nullopt;
        }
        end = std::min(end, size - 1);
        return std::make_pair(start, end);
    } catch (const std::exception&) {
        // stoull throws on text without a leading number and on values too large, so "bytes=-" and
        // "bytes=x-5" end here.
        return std::nullopt;
    }
}
// The file below `folder` that a request path names; false when there is none (or the path
// climbs out of the folder).
bool readServedFile(const std::filesystem::path& folder, const std::string& path,
                    std::string& body) {
    // Drops the leading slash; joining an absolute path to `folder` would discard the folder.
    const std::filesystem::path relative = std::filesystem::path(path).relative_path();
    // Compares whole components, so a name such as "a..b" is still served.
    for (const auto& part : relative) {
        if (part == "..") {
            return false;
        }
    }
    const std::filesystem::path file = folder / relative;
    std::error_code ec;
    // The path "/" leaves nothing after the slash and names no file. With `ec`, a failed lookup
    // reads as "not a file" instead of throwing.
    if (relative.empty() || !std::filesystem::is_regular_file(file, ec)) {
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

// State shared by the test's thread and the server's threads. `caFile`, `server` and `port` are
// set while the constructor runs and then read without the lock; the members from `stopping` to
// `seen` are touched only with `mutex` held.
struct TestHttpsServer::Impl {
    TempDir dir;
    std::string caFile;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;
    // Times the routes were cleared: a stalled answer ends with its route, so that one test's
    // stall holds none of the server's threads in the next.
    std::uint64_t clears = 0;
    std::map<std::string, Route> routes;
    std::filesystem::path folder;
    std::vector<SeenRequest> seen;

    // Blocks the calling server thread until the routes are cleared or the server stops. It
    // compares `clears` with the value at entry: a request that starts at 3 leaves once the count
    // is 4, and one that arrives later waits for 5. If `stopping` is already set it returns at
    // once. The mutex is taken here, so the caller must not hold it.
    void stallUntilReleased() {
        std::unique_lock lock(mutex);
        const std::uint64_t route = clears;
        stopped.wait(lock, [&] { return stopping || clears != route; });
    }

    void handle(const httplib::Request& req, httplib::Response& res);
};

void TestHttpsServer::Impl::handle(const httplib::Request& req, httplib::Response& res) {
    // The ranges are ours to answer; left in place, the server library would apply them again.
    const_cast<httplib::Request&>(req).ranges.clear();
    SeenRequest record;
    record.method = req.method;
    record.path = req.path;
    // The target keeps the query that the path lacks: "/a?x=1" is recorded with path "/a" and
    // query "x=1".
    if (const auto q = req.target.find('?'); q != std::string::npos) {
        record.query = req.target.substr(q + 1);
    }
    record.body = req.body;
    for (const auto& [name, value] : req.headers) {
        record.headers.emplace_back(name, value);
    }
    Route route;
    bool found = false;
    std::filesystem::path served;
    {
        // The route is copied so that the answer is made without the lock. Held any longer, it
        // would block the tests' calls and other requests, and a stall would deadlock on the same
        // mutex.
        std::lock_guard lock(mutex);
        // Recorded before any answer is made, so requests that end in 404 or are still stalled
        // show up as well.
        seen.push_back(record);
        if (auto it = routes.find(req.path); it != routes.end()) {
            route = it->second;
            found = true;
        } else {
            // A named route wins over the folder; the path stays empty when no folder is set.
            served = folder;
        }
    }
    // The file is read outside the lock, into a default Route, so it honours ranges just as
    // `serve` does.
    if (!found && !served.empty()) {
        found = readServedFile(served, req.path, route.body);
    }
    if (!found) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    switch (route.kind) {
        case Route::Kind::Serve: {
            const auto rangeHeader = record.header("Range");
            if (route.range == RangeMode::Honour && rangeHeader) {
                bool beyond = false;
                // For "bytes=4-6" of 10 bytes, the answer is "bytes 4-6/10" with substr(4, 3); the
                // + 1 is there because the end is inclusive.
                if (auto r = parseRange(*rangeHeader, route.body.size(), beyond)) {
                    res.status = 206;
                    res.set_header("Content-Range", "bytes " + std::to_string(r->first) + "-" +
                                                        std::to_string(r->second) + "/" +
                                                        std::to_string(route.body.size()));
                    res.set_content(route.body.substr(r->first, r->second - r->first + 1),
                                    route.contentType.c_str());
                    return;
                }
                if (beyond) {
                    res.status = 416;
                    res.set_header("Content-Range", "bytes */" + std::to_string(route.body.size()));
                    return;
                }
            }
            // Reached without a range, with ranges ignored, or with an unreadable one: the whole
            // body goes out.
            res.status = 200;
            res.set_content(route.body, route.contentType.c_str());
            return;
        }
        case Route::Kind::Chunked: {
            // The provider runs after this method has returned and `route` is gone, so the lambda
            // shares ownership of the body.
            auto body = std::make_shared<std::string>(route.body);
            // A chunk size of 0 is raised to 1; empty writes would never move the offset to the
            // end.
            const std::size_t size = std::max<std::size_t>(1, route.n);
            res.status = 200;
            res.set_chunked_content_provider(
                route.contentType.c_str(),
                [body, size](std::size_t offset, httplib::DataSink& sink) {
                    // Five bytes in chunks of 2 go out as 2, 2 and 1; the next call, at offset 5,
                    // ends the body. An empty body ends on the first call.
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    sink.write(body->data() + offset, std::min(size, body->size() - offset));
                    return true;
                });
            return;
        }
        case Route::Kind::Fail:
            res.status = route.status;
            for (const auto& [name, value] : route.headers) {
                res.set_header(name, value);
            }
            res.set_content(route.body, "text/plain");
            return;
        case Route::Kind::Stall:
            stallUntilReleased();
            // Set only after release, so a client that is still connected gets a 503 rather than a
            // late success.
            res.status = 503;
            return;
        case Route::Kind::CutAfter:
        case Route::Kind::StallAfter: {
            const bool stallAtCut = route.kind == Route::Kind::StallAfter;
            std::size_t start = 0;
            res.status = 200;
            const auto rangeHeader = record.header("Range");
            if (route.range == RangeMode::Honour && rangeHeader) {
                bool beyond = false;
                if (auto r = parseRange(*rangeHeader, route.body.size(), beyond)) {
                    // Only the start of the range is used: the answer runs to the end of the body
                    // whatever end was asked for.
                    start = r->first;
                    res.status = 206;
                    res.set_header("Content-Range", "bytes " + std::to_string(start) + "-" +
                                                        std::to_string(route.body.size() - 1) +
                                                        "/" + std::to_string(route.body.size()));
                } else if (beyond) {
                    res.status = 416;
                    res.set_header("Content-Range", "bytes */" + std::to_string(route.body.size()));
                    return;
                }
            }
            auto body = std::make_shared<std::string>(route.body.substr(start));
            // Turns a cut counted in the full body into one counted from `start`. With 10 bytes
            // and n = 6, a start of 4 leaves 2 bytes to send and a start of 8 leaves none. Capping
            // both terms at n keeps the subtraction from wrapping.
            const std::size_t cut = std::min(route.n, route.body.size()) - std::min(route.n, start);
            // Announces everything from `start` on, not just the part before the cut, so the
            // client can tell that bytes are lacking.
            res.set_content_provider(
                body->size(), route.contentType.c_str(),
                [this, body, cut, stallAtCut](std::size_t offset, std::size_t length,
                                              httplib::DataSink& sink) {
                    if (offset >= cut) {
                        if (stallAtCut) {
                            stallUntilReleased();
                        }
                        return false;  // closes the connection mid-body
                    }
                    // The library may ask for more than remains before the cut; the smaller count
                    // stops exactly there, and the next call takes the branch above.
                    const std::size_t n = std::min(length, cut - offset);
                    sink.write(body->data() + offset, n);
                    return true;
                });
            return;
        }
    }
}

// The order matters: the CA must exist before the certificate it signs, both before the TLS
// server, and the port must be bound before the thread listens on it. When the constructor
// returns, `url` and `caFile` are ready for use.
TestHttpsServer::TestHttpsServer() : impl_(std::make_unique<Impl>()) {
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* key = EVP_EC_gen("P-256");
    check(caKey != nullptr && key != nullptr, "key generation");
    // No issuer and its own key make the CA self-signed. The two certificates share an issuer, so
    // their serial numbers must differ.
    X509* ca = makeCertificate(caKey, "Quillmoor test CA", nullptr, caKey, 1, true);
    X509* cert = makeCertificate(key, "127.0.0.1", ca, caKey, 2, false);

    // Only the CA's certificate is written, which is what a client needs to trust the server; the
    // keys stay in memory.
    impl_->caFile = (impl_->dir.path() / "ca.pem").string();
    FILE* f = std::fopen(impl_->caFile.c_str(), "w");
    check(f != nullptr && PEM_write_X509(f, ca) == 1, "writing the CA file");
    std::fclose(f);

    // The server takes its own references to the certificate and the key.
    impl_->server = std::make_unique<httplib::SSLServer>(cert, key);
    X509_free(cert);
    X509_free(ca);
    EVP_PKEY_free(key);
    EVP_PKEY_free(caKey);
    check(impl_->server->is_valid(), "TLS setup");

    // One request per connection: no idle keep-alive connection delays the server's stop.
    impl_->server->set_keep_alive_max_count(1);
    impl_->server->set_keep_alive_timeout(1);
    // The raw pointer stays valid because Impl lives on the heap and the destructor joins the
    // thread before Impl is freed.
    auto handler = [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
    };
    impl_->server->Get(".*", handler);
    impl_->server->Post(".*", handler);
    impl_->port = impl_->server->bind_to_any_port("127.0.0.1");
    check(impl_->port > 0, "bind");
    // Bound and listening already: connections wait in the backlog until the loop accepts.
    impl_->thread = std::thread([impl = impl_.get()] { impl->server->listen_after_bind(); });
    // A stop before the accept loop runs would be lost and the loop would never end; the loop
    // marks itself running as it starts.
    while (!impl_->server->is_running()) {
        std::this_thread::yield();
    }
}

// Stalled answers are released first: each one occupies a server thread, and the join would wait
// for it forever. The flag is set under the lock so that a thread just about to wait cannot miss
// the notification.
TestHttpsServer::~TestHttpsServer() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->stopped.notify_all();
    impl_->server->stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
}

void TestHttpsServer::serve(const std::string& path, std::string body,
                            const std::string& contentType, RangeMode range) {
    Route r;
    r.kind = Route::Kind::Serve;
    r.body = std::move(body);
    r.contentType = contentType;
    r.range = range;
    std::lock_guard lock(impl_->mutex);
    // Replaces any earlier route for the path. Requests already being answered keep the copy they
    // took.
    impl_->routes[path] = std::move(r);
}

void TestHttpsServer::serve(const std::string& path, const std::vector<std::uint8_t>& body,
                            const std::string& contentType, RangeMode range) {
    serve(path, std::string(body.begin(), body.end()), contentType, range);
}

void TestHttpsServer::serveChunked(const std::string& path, std::string body, std::size_t chunkSize,
                                   const std::string& contentType) {
    Route r;
    r.kind = Route::Kind::Chunked;
    r.body = std::move(body);
    r.n = chunkSize;
    r.contentType = contentType;
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(r);
}

void TestHttpsServer::serveFolder(const std::filesystem::path& dir) {
    std::lock_guard lock(impl_->mutex);
    impl_->folder = dir;
}

void TestHttpsServer::clearRoutes() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->routes.clear();
        // An empty path is how `handle` recognises that no folder is served.
        impl_->folder.clear();
        // Waiters test this count after waking; without the increment, the notification would send
        // them back to sleep.
        ++impl_->clears;
    }
    impl_->stopped.notify_all();
}

void TestHttpsServer::fail(const std::string& path, int status, std::string body, Headers headers) {
    Route r;
    r.kind = Route::Kind::Fail;
    r.status = status;
    r.body = std::move(body);
    r.headers = std::move(headers);
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(r);
}

void TestHttpsServer::redirect(const std::string& path, const std::string& location, int status) {
    // A redirect is a Fail route with one header and an empty body, so it needs no kind of its
    // own.
    fail(path, status, {}, {{"Location", location}});
}

void TestHttpsServer::cutAfter(const std::string& path, std::string body, std::size_t n,
                               RangeMode range) {
    Route r;
    r.kind = Route::Kind::CutAfter;
    r.range = range;
    r.body = std::move(body);
    r.n = n;
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(r);
}

void TestHttpsServer::stall(const std::string& path) {
    Route r;
    r.kind = Route::Kind::Stall;
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(r);
}

void TestHttpsServer::stallAfter(const std::string& path, std::string body, std::size_t n) {
    // `range` keeps its default, Honour, so a client that resumes with a Range header gets a 206
    // from its start; `cutAfter` ignores ranges unless told otherwise.
    Route r;
    r.kind = Route::Kind::StallAfter;
    r.body = std::move(body);
    r.n = n;
    std::lock_guard lock(impl_->mutex);
    impl_->routes[path] = std::move(r);
}

std::string TestHttpsServer::url(const std::string& path, const std::string& host) const {
    return "https://" + host + ":" + std::to_string(impl_->port) + path;
}

std::string TestHttpsServer::refusedUrl(const std::string& path) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    check(fd >= 0, "socket");
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the kernel for a free port, which getsockname reports; it has to be read before
    // the socket is closed.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    ::close(fd);  // bound but never listening: the port refuses connections
    // Checked only after the close, so a failed bind does not leave the descriptor open.
    check(ok, "bind for a refused port");
    return "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

int TestHttpsServer::port() const {
    return impl_->port;
}

const std::string& TestHttpsServer::caFile() const {
    return impl_->caFile;
}

std::vector<TestHttpsServer::SeenRequest> TestHttpsServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    // Returns a copy made under the lock, so the caller can walk it while new requests are being
    // recorded.
    return impl_->seen;
}

std::vector<TestHttpsServer::SeenRequest> TestHttpsServer::requests(const std::string& path) const {
    std::vector<SeenRequest> out;
    std::lock_guard lock(impl_->mutex);
    for (const auto& r : impl_->seen) {
        if (r.path == path) {
            out.push_back(r);
        }
    }
    return out;
}

void TestHttpsServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->seen.clear();
}

std::optional<std::string> TestHttpsServer::SeenRequest::header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
        // HTTP header names ignore case, so "range" finds "Range". If a name is repeated, the
        // first value in the list is returned.
        if (strcasecmp(n.c_str(), name.c_str()) == 0) {
            return v;
        }
    }
    return std::nullopt;
}

void trustTestServer(const TestHttpsServer& server) {
    // Applies to the player that is current at the time of the call, so create the player first,
    // and call again for each new one.
    engine::Player::current().service<engine::HttpClient>().setExtraCaFile(server.caFile());
}

bool stepUntilNet(engine::Player& player, const std::function<bool()>& done, int maxFrames) {
    auto& client = player.service<engine::HttpClient>();
    for (int i = 0; i < maxFrames; ++i) {
        // Tested before each frame, so a condition that already holds costs no step. The default
        // 3000 frames amount to 50 seconds of the player's time.
        if (done()) {
            return true;
        }
        player.step(1.0f / 60);
        client.waitForActivity(5);
    }
    // One more test, since the last frame may have fulfilled the condition; with `maxFrames` 0 it
    // is the only one.
    return done();
}

}  // namespace quilltest
