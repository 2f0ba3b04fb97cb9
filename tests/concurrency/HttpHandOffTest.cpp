// The HTTP client's transfers meet the host's serving threads: many requests in flight at once,
// answered on the server's threads while the main thread changes what the server answers.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

namespace {

TEST(HttpHandOff, ManyTransfersInFlightAreEachAnsweredWhole) {
    quilltest::TestHttpsServer server;
    quilltest::TestPlayer player;
    quilltest::trustTestServer(server);
    const std::string first(64 * 1024, 'a');
    const std::string second(64 * 1024, 'b');
    server.serve("/file", first);

    constexpr int kRequests = 24;
    const auto request = [&](int i) {
        auto r = engine::HttpRequest::get(server.url("/file?n=" + std::to_string(i)));
        r->send();
        return r;
    };
    std::vector<std::unique_ptr<engine::MemoryRequest>> requests;
    for (int i = 0; i < kRequests; ++i) {
        requests.push_back(request(i));
    }
    bool changed = false;
    const auto allDone = [&] {
        // While the transfers run, the route changes and the record is read from this thread.
        if (!changed && !server.requests("/file").empty()) {
            server.serve("/file", second);
            changed = true;
        }
        for (const auto& r : requests) {
            if (!r->done()) {
                return false;
            }
        }
        return true;
    };
    // Under the thread sanitizer the test host sometimes resets a connection of a burst this
    // large before it serves it (curl then reports "getpeername() failed with errno 107"; the
    // cause lies in the test host and is not yet found). Such a request is sent again; what the
    // test holds the client to is that every answer it delivers is whole.
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(quilltest::stepUntilNet(*player, allDone));
        bool resent = false;
        for (int i = 0; i < kRequests; ++i) {
            if (requests[i]->result() == engine::HttpResult::ConnectionError &&
                requests[i]->error().find("getpeername") != std::string::npos) {
                requests[i] = request(i);
                resent = true;
            }
        }
        if (!resent) {
            break;
        }
    }

    for (const auto& r : requests) {
        EXPECT_EQ(r->result(), engine::HttpResult::Success) << r->error();
        EXPECT_TRUE(r->text() == first || r->text() == second) << "a whole body of one version";
    }
    std::set<std::string> queries;
    for (const auto& seen : server.requests("/file")) {
        queries.insert(seen.query);
    }
    EXPECT_EQ(queries.size(), static_cast<std::size_t>(kRequests)) << "every request recorded";
    EXPECT_EQ(player->service<engine::HttpClient>().activeRequests(), 0u);
}

}  // namespace
