// Publishes built code modules, metadata images, a catalog folder (every file below it, at its
// relative path) and a channel's switches as a resource-host folder that any static HTTPS server
// can serve. Every input is read and checked before anything is written.
#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/FileBytes.h"
#include "engine/JsonRecord.h"
#include "engine/base/Errors.h"
#include "engine/code/MetadataImage.h"
#include "engine/io/FileDescriptor.h"
#include "launcher/HotUpdateConfig.h"
#include "tools/publish/ResourceHostPublisher.h"

namespace {

namespace fs = std::filesystem;
using Host = ResourceHostPublisher;

// Both UsageError and InputError end with kUsage; what escapes run becomes kWriteFailed in main.
enum Status { kPublished = 0, kWriteFailed = 1, kUsage = 64 };

constexpr const char* kUsageText =
    "usage: quill-publish --out DIR [--base PATH] [--no-zip] [--code FILE]... [--aot FILE]...\n"
    "                     [--catalog DIR] [--debug-users TEXT] [--debug-versions TEXT]\n"
    "                     [--channel NAME --update-config FILE]\n";

constexpr const char* kHelpText =
    "\n"
    "Publishes a resource host into DIR, the document root of a static HTTPS server. Only the\n"
    "parts given are written; the host's other files stay as they are.\n"
    "\n"
    "  --out DIR              the document root; the host lies below DIR/Quillmoor/Android\n"
    "  --base PATH            the resource base below it, plain names only (default 1.0/4)\n"
    "  --code FILE            a code module (a shared object) for BASE/HotUpdate/Codes\n"
    "  --aot FILE             a metadata image (quill-aot-image) for BASE/HotUpdate/AOTs\n"
    "                         with --code or --aot, the listing BASE/HotUpdate/hot_files.json\n"
    "                         names exactly the modules and images given\n"
    "  --no-zip               store modules and images as they are, not gzip-compressed\n"
    "  --catalog DIR          every file below DIR into BASE/catalog.zip, with its digest\n"
    "  --debug-users TEXT     debug_users.txt\n"
    "  --debug-versions TEXT  debug_version.txt\n"
    "  --channel NAME --update-config FILE\n"
    "                         1.0/update_config_NAME.json: a JSON object whose release_path and\n"
    "                         debug_path are text and config_chanel and isDebug true or false\n"
    "  --help, --version\n"
    "\n"
    "Each file is written beside its target and renamed into place once every file is written,\n"
    "the module listing last: a publish that fails leaves the host as it was.\n"
    "\n"
    "Exit status: 0 published (the root folder is printed), 1 a write failed, 64 a bad command\n"
    "line or input (nothing is written).\n";

// A bad command line, found before anything is read; the usage follows its line.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An input that cannot be read or is not what its option takes, found before anything is
// written.
struct InputError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Filled in two steps. parse stores the paths as given and puts the texts and the base straight
// into `publication`; readInputs then loads the paths into its remaining parts.
struct Options {
    std::string out;
    std::vector<std::string> codes, aots;
    std::string catalog, channel, updateConfig;
    Host::Publication publication;
    bool zip = true;
    bool help = false;
    bool version = false;
};

// Turns a read failure into an InputError that names the option, so that it ends with 64 and not
// as a failed write.
std::vector<std::uint8_t> readInput(const std::string& option, const std::string& path) {
    try {
        return engine::readFileBytes(path);
    } catch (const engine::IoError& e) {
        throw InputError(option + ": " + e.what());
    }
}

// An ELF file of type ET_DYN: a shared object, which is what the code runtime loads.
bool isSharedObject(const std::vector<std::uint8_t>& b) {
    // 52 bytes is the length of a 32-bit ELF header, the shorter of the two kinds, so the bytes
    // read below exist.
    if (b.size() < 52 || b[0] != 0x7f || b[1] != 'E' || b[2] != 'L' || b[3] != 'F') {
        return false;
    }
    // Byte 5 gives the byte order, 2 being big-endian, and bytes 16 and 17 hold the type.
    // Little-endian 03 00 gives 3 | (0 << 8) = 3, and big-endian 00 03 gives (0 << 8) | 3 = 3.
    const int type = b[5] == 2 ? (b[16] << 8) | b[17] : b[16] | (b[17] << 8);
    return type == 3;
}

Host::File codeModule(const std::string& path) {
    Host::File file{fs::path(path).filename().string(), readInput("--code", path)};
    // The bytes checked are the bytes published; the file is not read a second time.
    if (!isSharedObject(file.bytes)) {
        throw InputError("--code: " + path + " is not a shared object (ELF)");
    }
    return file;
}

Host::File metadataImage(const std::string& path) {
    Host::File file{fs::path(path).filename().string(), readInput("--aot", path)};
    // Decoding serves only as the check: `image` is dropped, and the file's own bytes are
    // published.
    engine::MetadataImage image;
    if (const auto read = engine::MetadataImage::decode(file.bytes, image); !read.ok()) {
        throw InputError("--aot: " + path + " is not a metadata image (" + read.name() + ")");
    }
    return file;
}

std::string updateConfig(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readInput("--update-config", path);
    std::string text(bytes.begin(), bytes.end());
    // The parsed record is not kept. The text goes to the host exactly as it was read, including
    // its layout and any field the record does not know.
    if (!engine::JsonRecord::read<HotUpdateConfig>(text)) {
        throw InputError("--update-config: " + path +
                         " is not a JSON object whose release_path and debug_path are text and "
                         "config_chanel and isDebug true or false");
    }
    return text;
}

// A file or folder name that stays where it is put, on the host and in a URL.
bool plainName(std::string_view name) {
    // Only the exact names "." and ".." are refused; "a..b" passes.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string_view::npos;
}

// Names joined by "/", which stay inside the host folder: no "..", nothing absolute.
bool plainPath(std::string_view path) {
    // Checks name by name. "1.0/4" gives "1.0" with `slash` at 3, then "4" with `slash` at 5, the
    // size, and is accepted. An empty path, a leading or trailing slash and a doubled one each
    // yield an empty name, which plainName refuses.
    for (std::size_t start = 0;;) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        if (!plainName(path.substr(start, slash - start))) {
            return false;
        }
        if (slash == path.size()) {
            return true;
        }
        start = slash + 1;
    }
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Holds `i` by reference, so that taking a value also moves the loop past it. The value
        // may begin with a dash.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw UsageError(arg + " needs a value");
            }
            return argv[++i];
        };
        // Leaves before the checks below, so help and version need no --out.
        if (arg == "--help" || arg == "--version") {
            (arg == "--help" ? o.help : o.version) = true;
            return o;
        }
        if (arg == "--out") {
            o.out = value();
        } else if (arg == "--base") {
            // Without this option the publication keeps its own default base.
            o.publication.base = value();
        } else if (arg == "--no-zip") {
            o.zip = false;
        } else if (arg == "--code") {
            o.codes.push_back(value());
        } else if (arg == "--aot") {
            o.aots.push_back(value());
        } else if (arg == "--catalog") {
            o.catalog = value();
        } else if (arg == "--debug-users") {
            // Sets the optional even for an empty text, so `--debug-users ""` publishes an empty
            // file, whereas an empty --catalog counts as not given.
            o.publication.debugUsers = value();
        } else if (arg == "--debug-versions") {
            o.publication.debugVersions = value();
        } else if (arg == "--channel") {
            o.channel = value();
        } else if (arg == "--update-config") {
            // The test for a leading dash must stay behind the known options, which it would
            // otherwise refuse.
            o.updateConfig = value();
        } else if (arg.starts_with("-")) {
            throw UsageError("unknown option " + arg);
        } else {
            throw UsageError("unexpected argument " + arg);
        }
    }
    if (o.out.empty()) {
        throw UsageError("--out is required");
    }
    // The base is joined to the host's root folder with the path operator, where an absolute path
    // would replace the root altogether.
    if (!plainPath(o.publication.base)) {
        throw UsageError("--base: " + o.publication.base +
                         " leaves the host folder (give names like 1.0/4)");
    }
    // True when exactly one of the two is missing; the message then names the one to add.
    if (o.channel.empty() != o.updateConfig.empty()) {
        throw UsageError(o.channel.empty() ? "--update-config needs --channel"
                                           : "--channel needs --update-config");
    }
    // The channel becomes part of a file name, so a slash in it would move the file to another
    // folder.
    if (!o.channel.empty() && !plainName(o.channel)) {
        throw UsageError("--channel: " + o.channel + " is not a plain name");
    }
    const Host::Publication& p = o.publication;
    // Options that only shape a publish do not count: `--out d --no-zip` alone is refused.
    if (o.codes.empty() && o.aots.empty() && o.catalog.empty() && o.channel.empty() &&
        !p.debugUsers && !p.debugVersions) {
        throw UsageError(
            "nothing to publish: give --code, --aot, --catalog, --debug-users, "
            "--debug-versions or --channel with --update-config");
    }
    return o;
}

// Two files of one name would be stored in one place, and the listing would give the first a
// digest that the second replaced.
void addFile(std::vector<Host::File>& files, const std::string& option, const std::string& path,
             Host::File file) {
    // Compares names, not paths, so a/x.so and b/x.so clash. Modules and images are held in
    // separate lists and stored in separate folders, so a module and an image may share a name.
    if (std::any_of(files.begin(), files.end(),
                    [&](const Host::File& known) { return known.name == file.name; })) {
        throw InputError(option + ": " + path + ": a second file named " + file.name);
    }
    files.push_back(std::move(file));
}

// Reads every input into the publication, so that a bad one stops the run before any write.
void readInputs(Options& o) {
    Host::Publication& p = o.publication;
    // One kind is enough to publish a listing; the other kind then appears in it as an empty list.
    if (!o.codes.empty() || !o.aots.empty()) {
        p.modules = Host::Modules{{}, {}, o.zip};
        for (const auto& c : o.codes) {
            addFile(p.modules->dlls, "--code", c, codeModule(c));
        }
        for (const auto& a : o.aots) {
            addFile(p.modules->aots, "--aot", a, metadataImage(a));
        }
    }
    if (!o.catalog.empty()) {
        if (!fs::is_directory(o.catalog)) {
            throw InputError("--catalog: " + o.catalog + " is not a folder");
        }
        std::vector<fs::path> files;
        try {
            // Listing fails for a folder without files as well as for one that cannot be walked;
            // both become an InputError here.
            files = Host::catalogFiles(o.catalog);
        } catch (const std::exception& e) {
            throw InputError(std::string("--catalog: ") + e.what());
        }
        for (const fs::path& file : files) {
            const fs::path path = fs::path(o.catalog) / file;
            // Opens each file only to learn whether it can be read. The archive is built later,
            // when an unreadable file would surface as a failed write.
            if (!engine::FileDescriptor::open(path, O_RDONLY)) {
                throw InputError("--catalog: cannot read " + path.string() + ": " +
                                 std::strerror(errno));
            }
        }
        // Only the folder's path is passed on: publish lists the folder again and reads the
        // content then.
        p.catalog = o.catalog;
    }
    if (!o.channel.empty()) {
        p.updateConfig = Host::UpdateConfig{o.channel, updateConfig(o.updateConfig)};
    }
}

// Goes through parsing, reading and publishing in turn; the first two report their own errors
// here, so that a bad command line shows the usage and a bad input does not.
int run(int argc, char** argv) {
    Options options;
    try {
        options = parse(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "quill-publish: %s\n%s", e.what(), kUsageText);
        return kUsage;
    }
    if (options.help || options.version) {
        if (options.help) {
            std::printf("%s%s", kUsageText, kHelpText);
        } else {
            std::printf("quill-publish %s\n", QUILL_VERSION);
        }
        return kPublished;
    }
    try {
        // Catches InputError alone; other exceptions pass through to main and end with 1.
        readInputs(options);
    } catch (const InputError& e) {
        std::fprintf(stderr, "quill-publish: %s\n", e.what());
        return kUsage;
    }
    // From here on files are written, and a failure goes to main.
    const Host host(options.out);
    host.publish(options.publication);
    // Reached only when publish has returned, so a path on standard output means that the commit
    // went through.
    std::printf("%s\n", host.rootFolder().string().c_str());
    return kPublished;
}

}  // namespace

// A write that fails, or anything that escapes the steps above (a failed allocation), ends with
// the one line saying why.
int main(int argc, char** argv) try { return run(argc, argv); } catch (const std::exception& e) {
    std::fprintf(stderr, "quill-publish: %s\n", e.what());
    return kWriteFailed;
}
