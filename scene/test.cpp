/*
 * Sends one GET request as a task and logs the response text or the error.
 */
#include "scene/test.h"

#include <utility>

#include "engine/Log.h"
#include "engine/http/HttpRequest.h"

std::string& test::testAddress() {
    static std::string address = "https://localhost/test";
    return address;
}

void test::TestRequest() {
    startTask(request(testAddress()));
}

// The address is taken by value, so the coroutine owns its copy across the wait.
engine::Task<> test::request(std::string url) {
    auto req = engine::HttpRequest::get(std::move(url));
    req->send();
    co_await req->untilDone();
    if (req->result() == engine::HttpResult::Success) {
        engine::Log::info(req->text());
    } else {
        engine::Log::error(req->error());
    }
    req->dispose();
}
