#pragma once

#include <string>

#include "engine/io/FileDescriptor.h"

namespace quilltest {

// A clear-text port on 127.0.0.1 that listens but never answers: tests ask it how many
// connections reached it, to show that nothing was sent in the clear.
class ClearTextPort {
public:
    ClearTextPort();

    // "http://127.0.0.1:<port><path>".
    std::string url(const std::string& path) const;
    // Connections made to the port so far (each is taken and closed).
    int connections();

private:
    engine::FileDescriptor fd_;
    int port_ = 0;
    int connections_ = 0;
};

}  // namespace quilltest
