/*
 * Refuses to hand out a body, throwing NotImplementedError for both its bytes and its text.
 */
#include "engine/http/HttpSink.h"

#include "engine/Errors.h"

namespace engine {

const std::vector<std::uint8_t>& HttpSink::data() const {
    throw NotImplementedError("this response sink keeps no body in memory");
}

std::string HttpSink::text() const {
    throw NotImplementedError("this response sink keeps no body in memory");
}

}  // namespace engine
