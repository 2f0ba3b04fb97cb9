#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/http/HttpObserver.h"
#include "engine/http/HttpRequest.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

namespace {

using engine::HttpRequest;
using quilltest::TestHttpsServer;

// Records what it hears, and checks that a request ends only once it has started.
class Recorder : public engine::HttpObserver {
public:
    void started(const HttpRequest& request) override {
        events.push_back("started " + request.url());
        running.push_back(&request);
    }
    void finished(const HttpRequest& request) override {
        const auto at = std::find(running.begin(), running.end(), &request);
        ASSERT_NE(at, running.end()) << request.url();
        running.erase(at);
        events.push_back("finished " + request.url() + " " + httpResultName(request.result()) +
                         " " + request.error());
    }
    std::vector<std::string> events;
    std::vector<const HttpRequest*> running;
};

// A host keeps pointers to the requests it hears of until they end, so every request that
// starts must end once, however it ends, before it is gone.
TEST(HttpObserver, HearsEveryRequestStartAndEndOnceHoweverItEnds) {
    TestHttpsServer server;
    server.serve("/ok", "body");
    server.fail("/missing", 404);
    server.stall("/stalled");
    server.stall("/left");
    const std::string refused = TestHttpsServer::refusedUrl("/refused");
    Recorder recorder;
    {
        quilltest::TestPlayer player;
        quilltest::trustTestServer(server);
        auto& client = player->service<engine::HttpClient>();
        client.setObserver(&recorder);
        auto ok = HttpRequest::get(server.url("/ok"));
        auto missing = HttpRequest::get(server.url("/missing"));
        auto failed = HttpRequest::get(refused);
        auto aborted = HttpRequest::get(server.url("/stalled"));
        auto disposed = HttpRequest::get(server.url("/stalled"));
        auto left = HttpRequest::get(server.url("/left"));
        for (HttpRequest* r : {&*ok, &*missing, &*failed, &*aborted, &*disposed, &*left}) {
            r->send();
        }
        ASSERT_TRUE(quilltest::stepUntilNet(
            *player, [&] { return ok->done() && missing->done() && failed->done(); }));
        aborted->abort();
        disposed.reset();
        player->quit();  // ends what still runs
        EXPECT_TRUE(recorder.running.empty());
        client.setObserver(nullptr);
    }
    const auto has = [&](const std::string& event) {
        return std::count(recorder.events.begin(), recorder.events.end(), event);
    };
    EXPECT_EQ(recorder.events.size(), 12u);
    EXPECT_EQ(has("finished " + server.url("/ok") + " Success "), 1);
    EXPECT_EQ(has("finished " + server.url("/missing") + " ProtocolError HTTP/1.1 404"), 1);
    EXPECT_EQ(has("finished " + server.url("/stalled") + " ConnectionError Request aborted"), 2);
    EXPECT_EQ(has("finished " + server.url("/left") + " ConnectionError the app is quitting"), 1);
}

}  // namespace
