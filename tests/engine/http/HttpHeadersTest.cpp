#include <gtest/gtest.h>

#include "engine/http/HttpHeaders.h"

TEST(HttpHeaders, FindHeaderIgnoresCaseAndTakesTheLastOfARepeatedField) {
    // As a host that sets a field twice sends it: the later one is in force.
    const engine::HttpHeaders headers = {{"Content-Type", "text/plain"},
                                         {"Set-Cookie", "a=1"},
                                         {"content-length", "5"},
                                         {"SET-COOKIE", "b=2"},
                                         {"X-Empty", ""}};
    struct Case {
        const char* name;
        std::optional<std::string> value;
    };
    for (const Case& c :
         {Case{"content-type", "text/plain"}, Case{"Content-Length", "5"},
          Case{"set-cookie", "b=2"}, Case{"X-Empty", ""}, Case{"Content", std::nullopt},
          Case{"Content-Types", std::nullopt}, Case{"", std::nullopt}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::findHeader(headers, c.name), c.value);
    }
}
