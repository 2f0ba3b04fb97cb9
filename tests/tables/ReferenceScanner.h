#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/text/TextEncoding.h"
#include "tables/EmptyLineBehavior.h"

namespace tabletest {

// The table reader's scanning as it stood before it scanned blocks of bytes at a time: lines
// found eight bytes at a time, UTF-8 checked byte by byte past ASCII, cells split byte by byte.
// Kept here only to show that the faster scanning reads every input into the same rows.
// `chunk` is the most the text reader asks its source for at once (0: as the reader does).
std::vector<std::vector<std::string>> referenceRows(std::span<const std::uint8_t> bytes,
                                                    const engine::TextEncoding& encoding,
                                                    tdx::EmptyLineBehavior mode,
                                                    std::size_t chunk = 0);

}  // namespace tabletest
