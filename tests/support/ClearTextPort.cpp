/*
 * Listens on a loopback port that the kernel picks and counts connections by draining the backlog
 * on demand, so it needs no thread of its own.
 */
#include "tests/support/ClearTextPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <stdexcept>

namespace quilltest {

// SOCK_NONBLOCK lets `connections` end: with the backlog empty, accept fails at once instead of
// waiting.
ClearTextPort::ClearTextPort()
    : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    const int fd = fd_.get();
    // The port in `addr` is still 0, which makes bind choose a free one; getsockname then writes
    // the chosen port back.
    const bool ok = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::listen(fd, 16) == 0 &&
                    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    if (!ok) {
        throw std::runtime_error("clear-text port: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
}

std::string ClearTextPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ClearTextPort::connections() {
    // The kernel completes connections in the backlog without an accept: each one waits there.
    while (engine::FileDescriptor(::accept(fd_.get(), nullptr, nullptr))) {
        // The total is kept between calls, so a later call adds only new arrivals.
        ++connections_;
    }
    return connections_;
}

}  // namespace quilltest
