/*
 * Turns a Publication into files below the document root. The single-part methods fill in one part
 * and hand it to publish, which owns the StagedFiles that the stage helpers write through. An
 * exception in a helper therefore destroys the staged files before any target has changed. Order
 * carries meaning: files are renamed in the order they were staged, and each digest is taken from
 * a stored file that is already complete.
 */
#include "tools/publish/ResourceHostPublisher.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <zip.h>

#include <nlohmann/json.hpp>

#include "engine/FileBytes.h"
#include "engine/io/ReplaceFile.h"
#include "net/Utility.h"
#include "tools/publish/StagedFiles.h"

namespace fs = std::filesystem;

ResourceHostPublisher::ResourceHostPublisher(fs::path documentRoot)
    : documentRoot_(std::move(documentRoot)) {}

fs::path ResourceHostPublisher::rootFolder() const {
    return documentRoot_ / "Quillmoor" / "Android";
}

fs::path ResourceHostPublisher::baseFolder(const std::string& base) const {
    return rootFolder() / base;
}

// The order of the blocks is the order of the renames. With a catalog and modules that is
// catalog.zip, catalog_hash.txt, the module files and then hot_files.json, so modules must stay
// the last block.
void ResourceHostPublisher::publish(const Publication& publication) const {
    StagedFiles staged;
    if (publication.debugUsers) {
        stageText(staged, rootFolder() / "debug_users.txt", *publication.debugUsers);
    }
    if (publication.debugVersions) {
        stageText(staged, rootFolder() / "debug_version.txt", *publication.debugVersions);
    }
    // Lies under the fixed folder 1.0 and not under the publication's base; channel "beta" gives
    // 1.0/update_config_beta.json.
    if (const auto& config = publication.updateConfig) {
        stageText(staged, rootFolder() / "1.0" / ("update_config_" + config->channel + ".json"),
                  config->json);
    }
    if (publication.catalog) {
        stageCatalog(staged, *publication.catalog, publication.base);
    }
    if (publication.modules) {
        stageModules(staged, *publication.modules, publication.base);
    }
    staged.commit();
}

void ResourceHostPublisher::writeDebugUsers(const std::string& text) const {
    // The other parts stay nullopt, so publish skips them.
    publish(Publication{.debugUsers = text});
}

void ResourceHostPublisher::writeDebugVersions(const std::string& text) const {
    publish(Publication{.debugVersions = text});
}

void ResourceHostPublisher::writeUpdateConfig(const std::string& channel,
                                              const std::string& json) const {
    Publication p;
    p.updateConfig = UpdateConfig{channel, json};
    publish(p);
}

void ResourceHostPublisher::publishModules(const std::vector<File>& dlls,
                                           const std::vector<File>& aots, bool zip,
                                           const std::string& base) const {
    Publication p;
    p.modules = Modules{dlls, aots, zip};
    p.base = base;
    publish(p);
}

void ResourceHostPublisher::publishCatalog(const fs::path& catalogFolder,
                                           const std::string& base) const {
    Publication p;
    p.catalog = catalogFolder;
    p.base = base;
    publish(p);
}

void ResourceHostPublisher::stageText(StagedFiles& staged, const fs::path& path,
                                      const std::string& text) {
    // This commit only completes the file at its staging name; the target changes when the
    // StagedFiles commits.
    engine::ReplaceFile out(staged.stage(path));
    out.write(text);
    out.commit();
}

// The stored files first and their listing after them, so that the listing is the last file to
// change on the host.
void ResourceHostPublisher::stageModules(StagedFiles& staged, const Modules& modules,
                                         const std::string& base) const {
    const fs::path hot = baseFolder(base) / "HotUpdate";
    // Stores one list of files in its folder and returns the matching part of the listing.
    // Starting from array() makes an empty list come out as [] and not as null.
    auto store = [&](const std::vector<File>& files, const char* folder) {
        nlohmann::json list = nlohmann::json::array();
        for (const File& f : files) {
            const fs::path target = staged.stage(hot / folder / f.name);
            if (modules.zip) {
                Utility::ZipToFile(f.bytes, target.string());
            } else {
                engine::ReplaceFile out(target);
                out.write(f.bytes);
                out.commit();
            }
            // The digest covers the file as stored, so with zip it is that of the compressed bytes
            // and not of `f.bytes`. It has to follow the write, and the inner block has committed
            // `out` by then.
            list.push_back({{"file", f.name}, {"hash", Utility::GetFileHash(target.string())}});
        }
        return list;
    };
    nlohmann::json manifest;
    manifest["zip"] = modules.zip;
    manifest["dlls"] = store(modules.dlls, "Codes");
    manifest["aots"] = store(modules.aots, "AOTs");
    stageText(staged, hot / "hot_files.json", manifest.dump(2));
}

std::vector<fs::path> ResourceHostPublisher::catalogFiles(const fs::path& catalogFolder) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(catalogFolder)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path().lexically_relative(catalogFolder));
        }
    }
    if (files.empty()) {
        throw std::runtime_error("the catalog folder " + catalogFolder.string() + " holds no file");
    }
    // A directory is iterated in no set order; sorting gives the same files the same order in the
    // archive.
    std::sort(files.begin(), files.end());
    return files;
}

void ResourceHostPublisher::stageCatalog(StagedFiles& staged, const fs::path& catalogFolder,
                                         const std::string& base) const {
    // Listed before anything is staged, so an empty catalog folder throws without leaving a trace
    // of its own.
    const std::vector<fs::path> files = catalogFiles(catalogFolder);
    const fs::path archive = staged.stage(baseFolder(base) / "catalog.zip");
    writeArchive(archive, catalogFolder, files);
    // Hashes the finished archive under its staging name; libzip writes it out on closing, so this
    // cannot move ahead of writeArchive.
    stageText(staged, baseFolder(base) / "catalog_hash.txt",
              Utility::GetFileHash(archive.string()));
}

// The framework packs flat archives only; the catalog keeps its folders, so the archive is
// written here, each entry named by its path below the catalog folder.
void ResourceHostPublisher::writeArchive(const fs::path& archive, const fs::path& folder,
                                         const std::vector<fs::path>& files) {
    // Frees the archive without writing it when an exception leaves the function early.
    struct Discard {
        void operator()(zip_t* z) const { zip_discard(z); }
    };
    int code = 0;
    // With ZIP_TRUNCATE an archive already at this name is emptied, not added to.
    std::unique_ptr<zip_t, Discard> za(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za) {
        // A failed open gives no archive to ask for its error, so the text is made from the code.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw std::runtime_error("cannot create " + archive.string() + ": " + why);
    }
    // Reads the message while `za` still holds the archive; unwinding discards it afterwards.
    auto fail = [&](const std::string& what) {
        throw std::runtime_error(what + ": " + zip_strerror(za.get()));
    };
    for (const fs::path& file : files) {
        const std::string source = (folder / file).string();
        // Names the whole file (from 0, length -1) but does not load it: libzip reads the content
        // in zip_close, so the file must stay in place until then.
        zip_source_t* data = zip_source_file(za.get(), source.c_str(), 0, -1);
        if (data == nullptr) {
            fail("cannot read " + source);
        }
        const zip_int64_t index =
            zip_file_add(za.get(), file.generic_string().c_str(), data, ZIP_FL_ENC_UTF_8);
        // A successful add hands the source to the archive; after a failed one it is still ours to
        // free.
        if (index < 0) {
            zip_source_free(data);
            fail("cannot add " + source);
        }
        if (zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                     0) != 0) {
            fail("cannot compress " + source);
        }
    }
    // When closing fails the archive stays open, so `za` keeps it for the message and the discard.
    if (zip_close(za.get()) != 0) {
        fail("cannot write " + archive.string());
    }
    static_cast<void>(za.release());  // closed: libzip freed it
}

// Keeps only the last part of the path: "build/liba.so" is published as "liba.so".
ResourceHostPublisher::File ResourceHostPublisher::readFile(const fs::path& path) {
    return File{path.filename().string(), engine::readFileBytes(path.string())};
}
