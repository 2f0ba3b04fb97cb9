#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "engine/base/Errors.h"
#include "engine/http/FileSink.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpObserver.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/MemorySink.h"
#include "engine/http/ScriptSink.h"
#include "engine/text/CharsetDecoder.h"
#include "engine/text/TextEncoder.h"
#include "tests/support/ClearTextPort.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

using engine::HttpRequest;
using engine::HttpResult;
using quilltest::TestHttpsServer;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    HttpClientTest() { quilltest::trustTestServer(server); }

    engine::HttpClient& client() { return player->service<engine::HttpClient>(); }

    // Sends and steps frames until the request is done.
    void run(HttpRequest& request) {
        request.send();
        ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return request.done(); }));
    }

    // The server outlives the player, so the client closes its connections first.
    TestHttpsServer server;
    quilltest::TestPlayer player;
};

std::string bigBody(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>('a' + i % 26);
    }
    return s;
}

TEST_F(HttpClientTest, GetDeliversBodyStatusHeadersAndProgress) {
    server.serve("/a.txt", "hello", "text/plain");
    auto req = HttpRequest::get(server.url("/a.txt?x=1"));
    req->setHeader("X-Probe", "42");
    EXPECT_EQ(req->downloadProgress(), -1);
    EXPECT_FALSE(req->done());
    req->send();
    EXPECT_EQ(req->result(), HttpResult::InProgress);
    EXPECT_GE(req->downloadProgress(), 0);
    ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return req->done(); }));

    EXPECT_EQ(req->result(), HttpResult::Success);
    EXPECT_STREQ(engine::httpResultName(req->result()), "Success");
    EXPECT_EQ(req->responseCode(), 200);
    EXPECT_EQ(req->text(), "hello");
    EXPECT_EQ(req->responseHeader("content-type"), "text/plain");
    EXPECT_EQ(req->responseHeader("Content-Length"), "5");
    EXPECT_EQ(req->downloadProgress(), 1);
    EXPECT_EQ(req->error(), "");

    const auto seen = server.requests("/a.txt");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].query, "x=1");
    EXPECT_EQ(seen[0].header("X-Probe"), "42");
    EXPECT_EQ(client().activeRequests(), 0u);
}

TEST_F(HttpClientTest, PostSendsBodyAndContentType) {
    server.serve("/post", "ok", "text/plain");
    auto req = HttpRequest::post(server.url("/post"), std::string("{\"a\":1}"), "application/json");
    run(*req);
    EXPECT_EQ(req->result(), HttpResult::Success);
    const auto seen = server.requests("/post");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].body, "{\"a\":1}");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/json");
}

TEST_F(HttpClientTest, FailuresEndWithTheirResult) {
    // Long enough that a loaded machine still answers in time, short enough to keep the test quick.
    client().setStallTimeout(std::chrono::milliseconds(2000));
    server.fail("/404", 404, "missing");
    server.fail("/500", 500);
    server.cutAfter("/cut", bigBody(100000), 30000);
    server.stall("/stall");
    server.stallAfter("/stall-body", bigBody(1000), 10);
    struct Case {
        std::string url;
        HttpResult result;
        long status;
    };
    const std::vector<Case> cases = {
        {server.url("/404"), HttpResult::ProtocolError, 404},
        {server.url("/500"), HttpResult::ProtocolError, 500},
        {TestHttpsServer::refusedUrl(), HttpResult::ConnectionError, 0},
        {server.url("/cut"), HttpResult::ConnectionError, 200},
        {server.url("/stall"), HttpResult::ConnectionError, 0},
        {server.url("/stall-body"), HttpResult::ConnectionError, 200},
        {"ftp://127.0.0.1/x", HttpResult::ConnectionError, 0},
        {"not a url", HttpResult::ConnectionError, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto req = HttpRequest::get(c.url);
        run(*req);
        EXPECT_EQ(req->result(), c.result) << req->error();
        EXPECT_EQ(req->responseCode(), c.status);
        EXPECT_FALSE(req->error().empty());
    }
    // An error status still delivers its body to the sink.
    auto req = HttpRequest::get(server.url("/404"));
    run(*req);
    EXPECT_EQ(req->text(), "missing");
}

// The longest stall limit the client takes neither overflows nor ends the transfer at once.
TEST_F(HttpClientTest, TheLongestStallTimeoutStillSends) {
    client().setStallTimeout(std::chrono::milliseconds::max());
    server.serve("/a.txt", "hello", "text/plain");
    auto req = HttpRequest::get(server.url("/a.txt"));
    run(*req);
    EXPECT_EQ(req->result(), HttpResult::Success) << req->error();
    EXPECT_EQ(req->text(), "hello");
}

TEST_F(HttpClientTest, AnHttpsRequestNeverFollowsARedirectToClearText) {
    // Were the redirect followed, the silent port would end it as a stall: seconds, not a minute.
    client().setStallTimeout(std::chrono::milliseconds(2000));
    quilltest::ClearTextPort clear;
    server.serve("/final", "over TLS");
    server.redirect("/hop", server.url("/final"), 301);
    server.redirect("/to-https", server.url("/hop"), 302);
    for (int status : {301, 302, 303, 307, 308}) {
        SCOPED_TRACE(status);
        const std::string to = clear.url("/file-" + std::to_string(status));
        server.redirect("/to-http", to, status);
        auto req = HttpRequest::get(server.url("/to-http"));
        run(*req);
        EXPECT_EQ(req->result(), HttpResult::ConnectionError);
        EXPECT_NE(req->error().find(to), std::string::npos) << req->error();
        EXPECT_EQ(req->data(), std::vector<std::uint8_t>{});
    }
    EXPECT_EQ(clear.connections(), 0);
    auto kept = HttpRequest::get(server.url("/to-https"));
    run(*kept);
    EXPECT_EQ(kept->result(), HttpResult::Success) << kept->error();
    EXPECT_EQ(kept->text(), "over TLS");
    EXPECT_EQ(server.requests("/final").size(), 1u);
}

TEST_F(HttpClientTest, UntrustedCertificateIsRefused) {
    client().setExtraCaFile("");
    server.serve("/a", "x");
    auto req = HttpRequest::get(server.url("/a"));
    run(*req);
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    EXPECT_TRUE(server.requests().empty());

    // Trusted again, the name "localhost" verifies too.
    quilltest::trustTestServer(server);
    auto again = HttpRequest::get(server.url("/a", "localhost"));
    run(*again);
    EXPECT_EQ(again->result(), HttpResult::Success) << again->error();
}

TEST_F(HttpClientTest, ExtraCaFileMustHoldACertificate) {
    quilltest::TempDir dir;
    const auto bad = dir.path() / "bad.pem";
    std::ofstream(bad) << "not a certificate";
    EXPECT_THROW(client().setExtraCaFile(bad.string()), engine::IoError);
    EXPECT_THROW(client().setExtraCaFile((dir.path() / "none.pem").string()), engine::IoError);
    EXPECT_EQ(client().extraCaFile(), server.caFile());
}

// The trusted CA comes from the player's settings; one that cannot be read is logged and the
// run goes on with the system's CAs only.
TEST(HttpClientSettingsTest, TrustedCaFileComesFromThePlayersSettings) {
    TestHttpsServer server;
    server.serve("/a", "x");
    quilltest::TempDir dir;
    const auto bad = dir.path() / "bad.pem";
    std::ofstream(bad) << "not a certificate";
    struct Case {
        std::string caFile;
        HttpResult result;
        bool logged;
    };
    for (const Case& c : {Case{server.caFile(), HttpResult::Success, false},
                          Case{bad.string(), HttpResult::ConnectionError, true},
                          Case{"", HttpResult::ConnectionError, false}}) {
        SCOPED_TRACE(c.caFile);
        quilltest::TestPlayer player(
            [&](engine::PlayerSettings& s) { s.trustedCaFile = c.caFile; });
        quilltest::LogCapture log;
        auto& client = player->service<engine::HttpClient>();
        EXPECT_EQ(client.extraCaFile(), c.logged ? "" : c.caFile);
        EXPECT_EQ(log.texts(engine::LogLevel::Error).size(), c.logged ? 1u : 0u);
        auto req = HttpRequest::get(server.url("/a"));
        req->send();
        ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return req->done(); }));
        EXPECT_EQ(req->result(), c.result) << req->error();
    }
}

TEST_F(HttpClientTest, ChunkedBodyArrivesWhole) {
    const std::string body = bigBody(70000);
    server.serveChunked("/chunked", body, 1000);
    auto req = HttpRequest::get(server.url("/chunked"));
    run(*req);
    EXPECT_EQ(req->result(), HttpResult::Success);
    EXPECT_EQ(req->responseHeader("Content-Length"), std::nullopt);
    EXPECT_EQ(std::string(req->data().begin(), req->data().end()), body);
}

class RecordingSink : public engine::ScriptSink {
public:
    explicit RecordingSink(std::size_t size, std::size_t stopAfter = SIZE_MAX)
        : ScriptSink(size), stopAfter_(stopAfter) {}
    std::vector<std::uint64_t> lengths;
    std::string body;
    std::size_t largestChunk = 0;
    int completes = 0;
    int disposals = 0;

protected:
    void receiveContentLength(std::uint64_t length) override { lengths.push_back(length); }
    bool receiveData(const std::uint8_t* data, std::size_t length) override {
        EXPECT_EQ(data, buffer().data());
        largestChunk = std::max(largestChunk, length);
        body.append(reinterpret_cast<const char*>(data), length);
        return body.size() < stopAfter_;
    }
    void completeContent() override { ++completes; }
    void dispose() override { ++disposals; }

private:
    std::size_t stopAfter_;
};

TEST_F(HttpClientTest, ScriptSinkHooksSeeLengthChunksCompletionAndDisposal) {
    const std::string body = bigBody(50000);
    server.serve("/big", body);
    auto req = HttpRequest::get(server.url("/big"), std::make_shared<RecordingSink>(4096));
    RecordingSink* sink = &req->sink();
    run(*req);
    EXPECT_EQ(req->result(), HttpResult::Success);
    EXPECT_EQ(sink->lengths, std::vector<std::uint64_t>{50000});
    EXPECT_EQ(sink->body, body);
    EXPECT_LE(sink->largestChunk, 4096u);
    EXPECT_EQ(sink->completes, 1);
    EXPECT_EQ(sink->disposals, 0);
    req->dispose();
    req->dispose();
    EXPECT_EQ(sink->disposals, 1);
}

TEST_F(HttpClientTest, RangeRequestSeesPartialContent) {
    const std::string body = bigBody(1000);
    server.serve("/r", body);
    server.serve("/ignore", body, "application/octet-stream", TestHttpsServer::RangeMode::Ignore);

    auto req = HttpRequest::get(server.url("/r"), std::make_shared<RecordingSink>(100));
    req->setHeader("Range", "bytes=600-");
    RecordingSink* sink = &req->sink();
    run(*req);
    EXPECT_EQ(req->responseCode(), 206);
    EXPECT_EQ(req->responseHeader("Content-Range"), "bytes 600-999/1000");
    EXPECT_EQ(sink->lengths, std::vector<std::uint64_t>{400});
    EXPECT_EQ(sink->body, body.substr(600));
    EXPECT_EQ(server.requests("/r").at(0).header("Range"), "bytes=600-");

    auto ignored = HttpRequest::get(server.url("/ignore"));
    ignored->setHeader("Range", "bytes=600-");
    run(*ignored);
    EXPECT_EQ(ignored->responseCode(), 200);
    EXPECT_EQ(ignored->data().size(), 1000u);

    auto beyond = HttpRequest::get(server.url("/r"));
    beyond->setHeader("Range", "bytes=1000-");
    run(*beyond);
    EXPECT_EQ(beyond->result(), HttpResult::ProtocolError);
    EXPECT_EQ(beyond->responseCode(), 416);
    EXPECT_EQ(beyond->responseHeader("Content-Range"), "bytes */1000");
}

TEST_F(HttpClientTest, SinkRefusingDataStopsTheTransfer) {
    server.serve("/big", bigBody(200000));
    auto req = HttpRequest::get(server.url("/big"), std::make_shared<RecordingSink>(1000, 3000));
    RecordingSink* sink = &req->sink();
    run(*req);
    EXPECT_EQ(req->result(), HttpResult::DataProcessingError);
    EXPECT_EQ(sink->body.size(), 3000u);
    EXPECT_EQ(sink->completes, 0);
}

TEST_F(HttpClientTest, AbortEndsAsConnectionErrorAndDeliversNothingMore) {
    server.stallAfter("/slow", bigBody(1000), 100);
    auto req = HttpRequest::get(server.url("/slow"), std::make_shared<RecordingSink>(64));
    RecordingSink* sink = &req->sink();
    req->send();
    ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return sink->body.size() == 100; }));
    EXPECT_NEAR(req->downloadProgress(), 0.1f, 1e-6);
    req->abort();
    EXPECT_TRUE(req->done());
    EXPECT_EQ(req->result(), HttpResult::ConnectionError);
    EXPECT_EQ(req->error(), "Request aborted");
    EXPECT_EQ(client().activeRequests(), 0u);
    player.frames(3);
    EXPECT_EQ(sink->body.size(), 100u);
    EXPECT_EQ(sink->completes, 0);
}

TEST_F(HttpClientTest, DestroyingARunningRequestOrThePlayerIsClean) {
    server.stall("/stall");
    {
        auto req = HttpRequest::get(server.url("/stall"));
        req->send();
        player.frames(2);
        EXPECT_EQ(client().activeRequests(), 1u);
    }
    EXPECT_EQ(client().activeRequests(), 0u);

    // A request that outlives its player ends as a connection error.
    auto survivor = HttpRequest::get(server.url("/stall"));
    {
        quilltest::TestPlayer other;
        quilltest::trustTestServer(server);
        survivor->send();
        other.frames(2);
    }
    EXPECT_TRUE(survivor->done());
    EXPECT_EQ(survivor->result(), HttpResult::ConnectionError);
}

// A sink whose end destroys the request that owns it, as a hook may.
class SelfDestroyingSink : public engine::HttpSink {
public:
    std::unique_ptr<HttpRequest>* owner = nullptr;
    bool refuseData = false;
    int finished = 0;

    bool onData(const std::uint8_t*, std::size_t) override { return !refuseData; }
    void onFinished() override {
        ++finished;
        owner->reset();
    }
};

// The requests an observer has heard start and not yet end, as a host keeps them.
class RunningRequests : public engine::HttpObserver {
public:
    void started(const HttpRequest& request) override { running.insert(&request); }
    void finished(const HttpRequest& request) override { EXPECT_EQ(running.erase(&request), 1u); }
    void destroyed(const HttpRequest* request) override { EXPECT_EQ(running.erase(request), 1u); }
    std::set<const HttpRequest*> running;
};

// The request is gone, and an observer hears of it, so that a host holds no pointer to it.
TEST_F(HttpClientTest, ASinkMayDestroyItsOwnRequestAsItHearsTheEnd) {
    enum class End { Abort, SinkRefusesData, PlayerQuits, Completes };
    server.stallAfter("/slow", bigBody(1000), 100);
    server.serve("/whole", bigBody(1000));
    RunningRequests observer;
    client().setObserver(&observer);
    for (const End end : {End::Abort, End::SinkRefusesData, End::Completes, End::PlayerQuits}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto sink = std::make_shared<SelfDestroyingSink>();
        sink->refuseData = end == End::SinkRefusesData;
        std::unique_ptr<HttpRequest> request =
            HttpRequest::get(server.url(end == End::Completes ? "/whole" : "/slow"), sink);
        sink->owner = &request;
        request->send();
        if (end == End::Abort) {
            ASSERT_TRUE(
                quilltest::stepUntilNet(*player, [&] { return request->downloadProgress() > 0; }));
            request->abort();
        } else if (end == End::PlayerQuits) {
            player->service<engine::HttpClient>().shutdown();
        } else {
            ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return request == nullptr; }));
        }
        EXPECT_EQ(request, nullptr);
        EXPECT_EQ(sink->finished, 1);
        EXPECT_EQ(client().activeRequests(), 0u);
        EXPECT_TRUE(observer.running.empty());
    }
    client().setObserver(nullptr);
}

// Only a request whose sink keeps the body in memory answers with it; asking any other request
// does not compile.
template <class Request>
concept AnswersWithABody = requires(const Request& r) {
    r.data();
    r.text();
};
static_assert(AnswersWithABody<engine::MemoryRequest>);
static_assert(!AnswersWithABody<engine::SinkRequest<engine::FileSink>>);
static_assert(!AnswersWithABody<engine::SinkRequest<RecordingSink>>);
static_assert(!AnswersWithABody<HttpRequest>);

TEST_F(HttpClientTest, FileSinkWritesTheBodyAndKeepsNoneInMemory) {
    const std::string body = bigBody(40000);
    server.serve("/f", body);
    const auto path = player.root().path() / "out.bin";
    auto req = HttpRequest::get(server.url("/f"), std::make_shared<engine::FileSink>(path));
    run(*req);
    EXPECT_EQ(req->result(), HttpResult::Success);
    EXPECT_EQ(quilltest::readText(path), body);

    server.serve("/empty", "");
    const auto empty = player.root().path() / "empty.bin";
    auto none = HttpRequest::get(server.url("/empty"), std::make_shared<engine::FileSink>(empty));
    run(*none);
    EXPECT_EQ(none->result(), HttpResult::Success);
    EXPECT_TRUE(std::filesystem::exists(empty));

    auto bad = HttpRequest::get(server.url("/f"), std::make_shared<engine::FileSink>(
                                                      player.root().path() / "no/such/dir/x"));
    run(*bad);
    EXPECT_EQ(bad->result(), HttpResult::DataProcessingError);
    EXPECT_NE(bad->error().find("cannot write"), std::string::npos);
}

// The bytes of `text` in `encoding`, with or without its byte-order mark.
std::string encoded(const std::string& text, const engine::TextEncoding& encoding, bool mark) {
    const auto bytes = engine::encodeText(text, encoding);
    const std::size_t skip = mark ? 0 : encoding.preamble().size();
    return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(skip), bytes.end());
}

TEST_F(HttpClientTest, MemorySinkTextFollowsTheDeclaredCharset) {
    using engine::TextEncoding;
    const std::string wide = "A\xC3\xB1\xF0\x9F\x98\x80z";  // A, n with tilde, an emoji, z
    const std::string nulWide = std::string("\0", 1) + wide;
    struct Case {
        std::string body;
        std::string contentType;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"caf\xE9", "text/plain; charset=ISO-8859-1", "caf\xC3\xA9"},
        {"caf\xE9", "text/plain; Charset=\"latin1\"", "caf\xC3\xA9"},
        {"\xEF\xBB\xBFhi", "text/plain", "\xEF\xBB\xBFhi"},
        {"a\xFF"
         "b",
         "text/plain; charset=utf-8",
         "a\xEF\xBF\xBD"
         "b"},
        {"\x80", "text/plain; charset=windows-1252", "\xE2\x82\xAC"},
        {"", "text/plain", ""},
        // UTF-16 and UTF-32 without a byte order: a leading mark chooses it and is no text.
        {encoded(wide, TextEncoding::utf16BE(), true), "text/plain; charset=utf-16", wide},
        {encoded(wide, TextEncoding::utf16LE(), true), "text/plain; charset=UTF-16", wide},
        {encoded(wide, TextEncoding::utf16LE(), false), "text/plain; charset=utf-16", wide},
        // FF FE 00 00 is a UTF-16 mark and then U+0000, not a UTF-32 mark.
        {encoded(nulWide, TextEncoding::utf16LE(), true), "text/plain; charset=utf-16", nulWide},
        {encoded(wide, TextEncoding::utf32BE(), true), "text/plain; charset=utf-32", wide},
        {encoded(wide, TextEncoding::utf32LE(), true), "text/plain; charset=\"UTF-32\"", wide},
        {encoded(wide, TextEncoding::utf32LE(), false), "text/plain; charset=utf-32", wide},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].contentType);
        const std::string path = "/c" + std::to_string(i);
        server.serve(path, cases[i].body, cases[i].contentType);
        auto req = HttpRequest::get(server.url(path));
        run(*req);
        EXPECT_EQ(req->text(), cases[i].text);
    }
}

TEST(CharsetDecoderTest, EveryUsualSpellingOfAUnicodeFormGivesItsByteOrder) {
    using engine::TextEncoding;
    const std::string text = "A\xC3\xB1\xF0\x9F\x98\x80z";  // a surrogate pair in UTF-16
    struct Case {
        std::vector<std::string> names;
        TextEncoding encoding;
    };
    const std::vector<Case> cases = {
        {{"UTF-16LE", "UTF16LE", "utf_16le", "UCS-2LE", "ucs2le"}, TextEncoding::utf16LE()},
        {{"UTF-16BE", "UTF16BE", "UCS-2BE", "ucs2be"}, TextEncoding::utf16BE()},
        {{"UTF-32LE", "UTF32LE", "utf_32le", "UCS-4LE", "ucs4le"}, TextEncoding::utf32LE()},
        {{"UTF-32BE", "UTF32BE", "UCS-4BE"}, TextEncoding::utf32BE()},
    };
    for (const auto& c : cases) {
        const std::string body = encoded(text, c.encoding, false);
        for (const auto& name : c.names) {
            SCOPED_TRACE(name);
            EXPECT_EQ(TextEncoding::named(name), c.encoding);
            EXPECT_EQ(
                engine::CharsetDecoder::decode(
                    std::span(reinterpret_cast<const std::uint8_t*>(body.data()), body.size()),
                    name),
                text);
        }
    }
}

TEST(CharsetDecoderTest, Utf8ReplacesEachMalformedSequence) {
    auto utf8 = [](std::string s) {
        return engine::CharsetDecoder::utf8(
            std::span(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    };
    const std::string r = "\xEF\xBF\xBD";
    EXPECT_EQ(utf8("\xEF\xBB\xBF"
                   "a"),
              "\xEF\xBB\xBF"
              "a");
    EXPECT_EQ(utf8("\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(utf8("\xC0\xAF"), r + r);          // overlong
    EXPECT_EQ(utf8("\xED\xA0\x80"), r + r + r);  // surrogate
    EXPECT_EQ(utf8("\xE2\x82"
                   "x"),
              r + "x");                                  // cut short
    EXPECT_EQ(utf8("\xF4\x90\x80\x80"), r + r + r + r);  // above U+10FFFF
    EXPECT_EQ(utf8("\x80\xBF"), r + r);
    EXPECT_EQ(engine::CharsetDecoder::charsetOf("text/html;charset=UTF-8"), "utf-8");
    EXPECT_EQ(engine::CharsetDecoder::charsetOf("text/html"), "");
}

}  // namespace
