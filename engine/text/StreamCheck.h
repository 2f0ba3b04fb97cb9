#pragma once

#include <ios>

namespace engine {

// True for a stream that failed to open (its state has failed, or its file is not open): reading
// it would find no text and writing it would lose the text, both without a word.
bool failedToOpen(const std::ios& stream);

}  // namespace engine
