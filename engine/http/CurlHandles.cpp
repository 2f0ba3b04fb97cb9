#include "engine/http/CurlHandles.h"

#include <curl/curl.h>

namespace engine {

void CurlEasyCleanup::operator()(void* easy) const {
    curl_easy_cleanup(static_cast<CURL*>(easy));
}

void CurlMultiCleanup::operator()(void* multi) const {
    curl_multi_cleanup(static_cast<CURLM*>(multi));
}

void CurlListFree::operator()(curl_slist* list) const {
    curl_slist_free_all(list);
}

}  // namespace engine
