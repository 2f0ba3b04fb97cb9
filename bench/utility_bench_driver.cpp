// Runs one Utility operation per invocation, so bench/utility-bench can time it beside the
// standard tool on the same files.
//   utility_bench_driver gen <file> <MiB>      writes semi-compressible sample data
//   utility_bench_driver hash <file>           GetFileHash, prints the digest
//   utility_bench_driver gunzip <file>         UnZipFile, prints the content size
//   utility_bench_driver unzip <zip> <dest>    UnZipFileToFiles
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "net/Utility.h"

namespace {

// Text-like content (words, numbers, line ends) that compresses about as well as game data.
int generate(const std::string& path, std::uint64_t mib) {
    static const char* const kWords[] = {
        "sprite", "atlas",  "frame", "quill", "moor", "tile", "layer", "camera", "zoom",
        "drag",   "module", "hash",  "table", "row",  "cell", "scene", "event",  "queue",
        "fetch",  "bytes",  "text",  "{",     "}",    "=",    ";",     "0x",     "return"};
    constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    };
    const std::uint64_t total = mib << 20;
    std::string block;
    std::uint64_t written = 0;
    while (written < total) {
        block.clear();
        while (block.size() < (1 << 20)) {
            std::uint64_t r = next();
            switch (r % 8) {
                case 0:
                    block += std::to_string((r >> 8) % 100000);
                    break;
                case 1:
                    block += '\n';
                    break;
                default:
                    block += kWords[(r >> 8) % kWordCount];
            }
            block += ' ';
        }
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), total - written));
        out.write(block.data(), static_cast<std::streamsize>(n));
        written += n;
    }
    return out.good() ? 0 : 1;
}

int usage(const char* self) {
    std::fprintf(stderr, "usage: %s gen|hash|gunzip|unzip ...\n", self);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage(argv[0]);
    }
    std::string op = argv[1];
    try {
        if (op == "gen" && argc == 4) {
            return generate(argv[2], std::strtoull(argv[3], nullptr, 10));
        }
        if (op == "hash") {
            std::printf("%s\n", Utility::GetFileHash(argv[2]).c_str());
            return 0;
        }
        if (op == "gunzip") {
            auto bytes = Utility::UnZipFile(argv[2]);
            if (!bytes) {
                return 1;
            }
            std::printf("%zu\n", bytes->size());
            return 0;
        }
        if (op == "unzip" && argc == 4) {
            return Utility::UnZipFileToFiles(argv[2], argv[3]) ? 0 : 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return usage(argv[0]);
}
