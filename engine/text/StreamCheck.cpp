/*
 * Checks the stream's state first, then asks a file buffer whether it is open.
 */
#include "engine/text/StreamCheck.h"

#include <fstream>

namespace engine {

bool failedToOpen(const std::ios& stream) {
    if (stream.fail() || stream.rdbuf() == nullptr) {
        return true;
    }
    // Other buffers, such as a string's, give null here and count as open.
    const auto* file = dynamic_cast<const std::filebuf*>(stream.rdbuf());
    return file != nullptr && !file->is_open();
}

}  // namespace engine
