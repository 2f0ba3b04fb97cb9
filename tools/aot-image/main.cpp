// quill-aot-image: writes the metadata image of an ahead-of-time module, for publishing beside
// the code modules. The output is written to a temporary file beside it and renamed, so a failed
// run leaves no half-written image.
#include <cstdint>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileBytes.h"
#include "engine/base/Errors.h"
#include "engine/code/MetadataImage.h"
#include "engine/io/ReplaceFile.h"
#include "engine/text/Utf16.h"

namespace {

// Help and version also end with kWritten. Only a UsageError leads to kUsage; other exceptions
// reach main and become kWriteFailed.
enum Status { kWritten = 0, kWriteFailed = 1, kUsage = 64 };

constexpr const char* kUsageText =
    "usage: quill-aot-image --module NAME [--entry TEXT]... [--entries FILE] --output FILE\n";

constexpr const char* kHelpText =
    "\n"
    "Writes the metadata image of the ahead-of-time module NAME to FILE.\n"
    "\n"
    "  --module NAME   the module's full name\n"
    "  --entry TEXT    a type or instantiation name the image describes (List<int>)\n"
    "  --entries FILE  one entry per line, UTF-8; empty lines are skipped\n"
    "  --output FILE   the image; written beside and renamed into place\n"
    "  --help, --version\n"
    "\n"
    "A name or entry is one line of UTF-8 text without control characters or white space at\n"
    "either end.\n"
    "\n"
    "Exit status: 0 written, 1 the write failed, 64 a bad command line or input.\n";

// A bad command line or input; `withUsage` for a fault of the command line itself.
struct UsageError : std::runtime_error {
    // Faults in a value or an entries file pass false, so that their one line is not buried under
    // the usage text.
    UsageError(const std::string& why, bool usage = true)
        : std::runtime_error(why), withUsage(usage) {}
    bool withUsage;
};

// Why `text` is no name or entry of an image, or nothing when it is one.
std::optional<std::string> fault(std::string_view text, std::size_t maxLength) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // Comes first because front() and back() below need at least one character.
    if (text.empty()) {
        return "empty";
    }
    // Counts bytes, not characters: "é" takes two of them.
    if (text.size() > maxLength) {
        return "longer than " + std::to_string(maxLength) + " bytes";
    }
    if (engine::utf16::validUtf8Prefix(bytes, text.size()) != text.size()) {
        return "not UTF-8 text";
    }
    // The loop variable is unsigned on purpose: as signed char, the bytes of a multi-byte UTF-8
    // character would be negative and pass for control characters.
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7f) {
            return "holds a control character";
        }
    }
    // Testing for the space is enough here, as tabs and line ends were already refused as control
    // characters.
    if (text.front() == ' ' || text.back() == ' ') {
        return "white space at an end";
    }
    return std::nullopt;
}

// `where` opens the message, so that the same check can point at an option or at a file and line.
void checkEntry(const std::string& where, std::string_view entry) {
    if (auto why = fault(entry, engine::MetadataImage::maxEntryLength)) {
        throw UsageError(where + ": not an entry (" + *why + ")", false);
    }
}

// The entries of a file, one per line; an empty line (or one holding only a carriage return) is
// skipped.
void readEntries(const std::string& path, std::vector<std::string>& entries) {
    std::vector<std::uint8_t> bytes;
    // An unreadable list is bad input, so the error is turned into a UsageError and ends with 64
    // instead of 1.
    try {
        bytes = engine::readFileBytes(path);
    } catch (const engine::IoError& e) {
        throw UsageError(std::string("--entries: ") + e.what(), false);
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::size_t number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        // Has to go before the check, which would refuse the carriage return of a CRLF file as a
        // control character.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (!line.empty()) {
            checkEntry("--entries " + path + ":" + std::to_string(number), line);
            // Copies the text, since `line` points into `bytes`, which ends with this function.
            entries.emplace_back(line);
        }
    }
}

struct Options {
    engine::MetadataImage image;
    std::string output;
    bool help = false;
    bool version = false;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Returns at once, so that neither --module nor --output is asked for; faults in earlier
        // arguments are still reported.
        if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? o.help : o.version) = true;
            return o;
        }
        if (arg != "--module" && arg != "--entry" && arg != "--entries" && arg != "--output") {
            throw UsageError(arg.starts_with("-") ? "unknown option " + arg
                                                  : "unexpected argument " + arg);
        }
        if (i + 1 >= argc) {
            throw UsageError(arg + " needs a value");
        }
        // Whatever follows is the value, even with a leading dash: `--entry -x` adds the entry
        // "-x". Moving `i` keeps the loop from reading it as an option.
        const std::string value = argv[++i];
        // A repeated --module or --output replaces the earlier value, while --entry and --entries
        // add to one list in command-line order.
        if (arg == "--module") {
            o.image.moduleName = value;
        } else if (arg == "--entry") {
            checkEntry("--entry '" + value + "'", value);
            o.image.entries.push_back(value);
        } else if (arg == "--entries") {
            readEntries(value, o.image.entries);
        } else {
            o.output = value;
        }
    }
    // An empty value given to --module ends here as well, as if the option were missing.
    if (o.image.moduleName.empty()) {
        throw UsageError("--module is required");
    }
    if (auto why = fault(o.image.moduleName, engine::MetadataImage::maxNameLength)) {
        throw UsageError("--module '" + o.image.moduleName + "': not a module name (" + *why + ")",
                         false);
    }
    if (o.output.empty()) {
        throw UsageError("--output is required");
    }
    return o;
}

int run(int argc, char** argv) {
    Options o;
    try {
        o = parse(argc, argv);
    } catch (const UsageError& e) {
        std::cerr << "quill-aot-image: " << e.what() << "\n" << (e.withUsage ? kUsageText : "");
        return kUsage;
    }
    if (o.help) {
        std::cout << kUsageText << kHelpText;
        return kWritten;
    }
    if (o.version) {
        std::cout << "quill-aot-image " << QUILL_VERSION << "\n";
        return kWritten;
    }
    // Only the commit puts the image at its final name, so an exception from encoding or writing
    // leaves before that.
    engine::ReplaceFile out(o.output);
    out.write(o.image.encode());
    out.commit();
    return kWritten;
}

}  // namespace

int main(int argc, char** argv) try { return run(argc, argv); } catch (const std::exception& e) {
    std::cerr << "quill-aot-image: " << e.what() << "\n";
    return kWriteFailed;
}
