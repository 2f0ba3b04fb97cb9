#include "scene/test.h"

#include <cstdlib>
#include <utility>

#include "engine/Log.h"
#include "engine/http/HttpRequest.h"

std::string test::testAddress() {
    const char* setting = std::getenv("QUILL_TEST_REQUEST_URL");
    if (setting != nullptr && *setting != '\0') {
        return setting;
    }
    return "https://localhost/test";
}

void test::TestRequest() {
    startTask(request(testAddress()));
}

engine::Task test::request(std::string url) {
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
