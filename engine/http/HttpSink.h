#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/http/HttpHeaders.h"

namespace engine {

// Receives a response body. The HTTP client calls every hook on the main thread, outside of its
// transfer calls, so a hook may abort or dispose requests.
class HttpSink {
public:
    virtual ~HttpSink() = default;

    // The final response's status and headers have arrived; the length is that of the body to
    // come when the server announced it.
    virtual void onResponseStart(long status, const HttpHeaders& headers,
                                 std::optional<std::uint64_t> contentLength) {}
    // A piece of the body; false stops the transfer (a data-processing error).
    virtual bool onData(const std::uint8_t* data, std::size_t size) = 0;
    // The whole body has been received.
    virtual void onComplete() {}
    // The transfer has ended, in any way; called once, after onComplete when that ran.
    virtual void onFinished() {}
    // The request that owns the sink is being disposed.
    virtual void onDispose() {}

    // Why the sink stopped the transfer or failed to keep the body; "" when it did not.
    const std::string& failure() const { return failure_; }

protected:
    void setFailure(std::string why) { failure_ = std::move(why); }

private:
    std::string failure_;
};

}  // namespace engine
