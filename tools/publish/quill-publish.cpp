// Publishes built code modules, metadata images, a catalog folder (every file below it, at its
// relative path) and a channel's switches as a resource-host folder that any static HTTPS server
// can serve.
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/publish/ResourceHostPublisher.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: quill-publish --out DIR [--base 1.0/4] [--no-zip]\n"
                 "         [--code FILE]... [--aot FILE]... [--catalog DIR]\n"
                 "         [--debug-users TEXT] [--debug-versions TEXT]\n"
                 "         [--channel NAME --update-config FILE]\n");
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Anything that escapes the steps below (a failed allocation) still ends with a message.
int main(int argc, char** argv) try {
    std::string out, base = "1.0/4", catalog, channel, updateConfig;
    std::string debugUsers, debugVersions;
    bool haveUsers = false, haveVersions = false, zip = true;
    std::vector<std::string> codes, aots;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                throw std::runtime_error(arg + " needs a value");
            }
            return argv[++i];
        };
        try {
            if (arg == "--out") {
                out = value();
            } else if (arg == "--base") {
                base = value();
            } else if (arg == "--no-zip") {
                zip = false;
            } else if (arg == "--code") {
                codes.push_back(value());
            } else if (arg == "--aot") {
                aots.push_back(value());
            } else if (arg == "--catalog") {
                catalog = value();
            } else if (arg == "--debug-users") {
                debugUsers = value();
                haveUsers = true;
            } else if (arg == "--debug-versions") {
                debugVersions = value();
                haveVersions = true;
            } else if (arg == "--channel") {
                channel = value();
            } else if (arg == "--update-config") {
                updateConfig = value();
            } else {
                usage();
                return 2;
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "quill-publish: %s\n", e.what());
            return 2;
        }
    }
    if (out.empty()) {
        usage();
        return 2;
    }
    try {
        // Everything is read, and the catalog looked at, before anything is written: a bad
        // input leaves the folder as it was.
        const std::string config =
            channel.empty() || updateConfig.empty() ? "{}" : readText(updateConfig);
        std::vector<ResourceHostPublisher::File> dllFiles, aotFiles;
        for (const auto& c : codes) {
            dllFiles.push_back(ResourceHostPublisher::readFile(c));
        }
        for (const auto& a : aots) {
            aotFiles.push_back(ResourceHostPublisher::readFile(a));
        }
        if (!catalog.empty()) {
            ResourceHostPublisher::catalogFiles(catalog);
        }
        ResourceHostPublisher host(out);
        if (haveUsers) {
            host.writeDebugUsers(debugUsers);
        }
        if (haveVersions) {
            host.writeDebugVersions(debugVersions);
        }
        if (!channel.empty()) {
            host.writeUpdateConfig(channel, config);
        }
        host.publishModules(dllFiles, aotFiles, zip, base);
        if (!catalog.empty()) {
            host.publishCatalog(catalog, base);
        }
        std::printf("%s\n", host.rootFolder().string().c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quill-publish: %s\n", e.what());
        return 1;
    }
    return 0;
} catch (const std::exception& e) {
    std::fprintf(stderr, "quill-publish: %s\n", e.what());
    return 1;
}
