#pragma once

#include <memory>

struct curl_slist;

namespace engine {

// Owned libcurl handles, each freed by its own libcurl call. libcurl's easy and multi handles
// are untyped, so these headers need not include libcurl's. An easy handle must leave its multi
// handle before it is freed; a multi handle must hold none when it is.
struct CurlEasyCleanup {
    void operator()(void* easy) const;
};
struct CurlMultiCleanup {
    void operator()(void* multi) const;
};
struct CurlListFree {
    void operator()(curl_slist* list) const;
};

using CurlEasyHandle = std::unique_ptr<void, CurlEasyCleanup>;
using CurlMultiHandle = std::unique_ptr<void, CurlMultiCleanup>;
using CurlHeaderList = std::unique_ptr<curl_slist, CurlListFree>;

}  // namespace engine
