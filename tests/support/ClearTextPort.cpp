#include "tests/support/ClearTextPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace quilltest {

ClearTextPort::ClearTextPort() {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    const bool ok = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                    ::listen(fd_, 16) == 0 &&
                    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
    if (!ok) {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        throw std::runtime_error("clear-text port: cannot listen on 127.0.0.1");
    }
    port_ = ntohs(addr.sin_port);
}

ClearTextPort::~ClearTextPort() {
    ::close(fd_);
}

std::string ClearTextPort::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

int ClearTextPort::connections() {
    // The kernel completes connections in the backlog without an accept: each one waits there.
    for (int c; (c = ::accept(fd_, nullptr, nullptr)) >= 0;) {
        ::close(c);
        ++connections_;
    }
    return connections_;
}

}  // namespace quilltest
