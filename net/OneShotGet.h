#pragma once

#include <memory>

#include "engine/Task.h"
#include "engine/http/HttpRequest.h"

namespace net {

// The one GET that every fetch for game code makes: sends `request`, waits for it to end, calls
// `handOver` with the request when it succeeded or with nullptr when it did not, then disposes
// the request. The caller's part is only which request and what its callback gets.
template <class Sink, class HandOver>
engine::Task<> oneShotGet(std::unique_ptr<engine::SinkRequest<Sink>> request, HandOver handOver) {
    request->send();
    co_await request->untilDone();
    const bool succeeded = request->result() == engine::HttpResult::Success;
    handOver(succeeded ? request.get() : nullptr);
    request->dispose();
}

}  // namespace net
