// A libcurl that refuses one option, as one built without a feature or too old for it does.
// This program's own curl_easy_setopt comes before libcurl's in the symbol lookup of libquill,
// so every transfer option the client sets passes through it; it refuses the option named in
// `refused` and hands every other one on to libcurl.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <optional>

#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

namespace {

std::optional<CURLoption> refused;

}  // namespace

extern "C" CURLcode curl_easy_setopt(CURL* easy, CURLoption option, ...) {
    using Setopt = CURLcode (*)(CURL*, CURLoption, ...);
    static const auto real = reinterpret_cast<Setopt>(dlsym(RTLD_NEXT, "curl_easy_setopt"));
    if (refused == option) {
        return CURLE_NOT_BUILT_IN;
    }
    // One argument, of the type the option's number range gives.
    va_list args;
    va_start(args, option);
    CURLcode code = CURLE_OK;
    if (option < CURLOPTTYPE_OBJECTPOINT) {
        code = real(easy, option, va_arg(args, long));
    } else if (option >= CURLOPTTYPE_OFF_T && option < CURLOPTTYPE_BLOB) {
        code = real(easy, option, va_arg(args, curl_off_t));
    } else {
        code = real(easy, option, va_arg(args, void*));
    }
    va_end(args);
    return code;
}

namespace {

using engine::HttpRequest;
using engine::HttpResult;

// Each option that keeps a request safe, refused in turn: the request ends as a failure naming
// it and never reaches the host, and the next request, with every option taken, goes through.
TEST(HttpClientRefusedOption, EndsTheRequestUnsentAndNamesTheOption) {
    quilltest::TestHttpsServer server;  // outlives the player, which closes its connections
    quilltest::TestPlayer player;
    quilltest::trustTestServer(server);
    server.serve("/a.txt", "hello", "text/plain");
    const std::pair<CURLoption, const char*> cases[] = {
        {CURLOPT_PROTOCOLS_STR, "CURLOPT_PROTOCOLS_STR"},
        {CURLOPT_REDIR_PROTOCOLS_STR, "CURLOPT_REDIR_PROTOCOLS_STR"},
        {CURLOPT_SSL_VERIFYPEER, "CURLOPT_SSL_VERIFYPEER"},
        {CURLOPT_SSL_VERIFYHOST, "CURLOPT_SSL_VERIFYHOST"},
        {CURLOPT_SSL_CTX_FUNCTION, "CURLOPT_SSL_CTX_FUNCTION"},
        {CURLOPT_SSL_CTX_DATA, "CURLOPT_SSL_CTX_DATA"},
    };
    for (const auto& [option, name] : cases) {
        SCOPED_TRACE(name);
        refused = option;
        auto failed = HttpRequest::get(server.url("/a.txt"));
        failed->send();
        ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return failed->done(); }));
        refused.reset();
        EXPECT_EQ(failed->result(), HttpResult::ConnectionError);
        EXPECT_NE(failed->error().find(name), std::string::npos) << failed->error();
        EXPECT_EQ(failed->data(), std::vector<std::uint8_t>{});
        EXPECT_EQ(server.requests("/a.txt").size(), 0u);
        EXPECT_EQ(player->service<engine::HttpClient>().activeRequests(), 0u);

        auto next = HttpRequest::get(server.url("/a.txt"));
        next->send();
        ASSERT_TRUE(quilltest::stepUntilNet(*player, [&] { return next->done(); }));
        EXPECT_EQ(next->result(), HttpResult::Success) << next->error();
        EXPECT_EQ(next->text(), "hello");
        server.clearRequests();
    }
}

}  // namespace
