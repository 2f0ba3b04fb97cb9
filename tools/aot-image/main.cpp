// quill-aot-image: writes the metadata image of an ahead-of-time module, for publishing beside
// the code modules.
//
//   quill-aot-image --module NAME [--entry TEXT]... [--entries FILE] --output FILE
//
// --entries reads one entry per line (blank lines skipped). The output is written to a temporary
// file beside it and renamed, so a failed run leaves no half-written image.
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/code/MetadataImage.h"
#include "engine/io/ReplaceFile.h"

namespace {

int usage(const std::string& why) {
    std::cerr << "quill-aot-image: " << why << "\n"
              << "usage: quill-aot-image --module NAME [--entry TEXT]... [--entries FILE] "
                 "--output FILE\n";
    return 2;
}

bool readEntries(const std::string& path, std::vector<std::string>& entries) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (!line.empty()) {
            entries.push_back(line);
        }
    }
    return !in.bad();
}

}  // namespace

int main(int argc, char** argv) {
    engine::MetadataImage image;
    std::string output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            return usage("missing the value of " + arg);
        }
        const std::string value = argv[++i];
        if (arg == "--module") {
            image.moduleName = value;
        } else if (arg == "--entry") {
            image.entries.push_back(value);
        } else if (arg == "--entries") {
            if (!readEntries(value, image.entries)) {
                std::cerr << "quill-aot-image: cannot read " << value << "\n";
                return 1;
            }
        } else if (arg == "--output") {
            output = value;
        } else {
            return usage("unknown option " + arg);
        }
    }
    if (image.moduleName.empty()) {
        return usage("--module is required");
    }
    if (output.empty()) {
        return usage("--output is required");
    }
    std::vector<std::uint8_t> bytes;
    try {
        bytes = image.encode();
    } catch (const std::exception& e) {
        std::cerr << "quill-aot-image: " << e.what() << "\n";
        return 2;
    }
    try {
        engine::ReplaceFile out(output);
        out.write(bytes);
        out.commit();
    } catch (const engine::IoError& e) {
        std::cerr << "quill-aot-image: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
