#include "net/WebExtentions.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "engine/Clock.h"
#include "engine/FileBytes.h"
#include "engine/Player.h"
#include "engine/RandomSource.h"
#include "engine/base/Errors.h"
#include "engine/http/FileSink.h"
#include "engine/http/HttpRequest.h"
#include "net/CacheBusting.h"
#include "net/OneShotGet.h"
#include "net/Utf8TextHandler.h"

namespace fs = std::filesystem;

namespace {

bool isBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c); });
}

// Temporary names handed out and not yet released: two requests running at once never share
// one, even before either has written its file.
std::set<std::string>& temporaryNamesInUse() {
    static std::set<std::string> names;
    return names;
}

class TemporaryName {
public:
    TemporaryName() = default;
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!path_.empty()) {
            temporaryNamesInUse().erase(path_);
        }
    }

    // A path in the temporary cache folder named by six random digits, drawn again while the
    // name is taken.
    const std::string& draw() {
        const fs::path folder = engine::Paths::temporaryCachePath();
        if (!fs::exists(folder)) {
            fs::create_directories(folder);
        }
        for (int attempt = 0; attempt < 1000; ++attempt) {
            const std::string candidate =
                (folder / std::to_string(engine::RandomSource::range(100000, 999999))).string();
            std::error_code ec;
            if (!temporaryNamesInUse().contains(candidate) && !fs::exists(candidate, ec) && !ec) {
                temporaryNamesInUse().insert(candidate);
                path_ = candidate;
                return path_;
            }
        }
        throw engine::IoError("no free temporary file name in " + folder.string());
    }

private:
    std::string path_;
};

// Removes the file that stood at `path`. A folder there is no file and stays: the file sink then
// fails to write and the request calls back with nothing.
void removeOldFile(const std::string& path) {
    const fs::file_status status = fs::symlink_status(path);
    if (fs::exists(status) && !fs::is_directory(status)) {
        fs::remove(path);
    }
}

// A blank save path becomes a freshly drawn temporary file; true when it did.
bool useTemporaryWhenBlank(std::string& savePath, TemporaryName& temporary) {
    if (!isBlank(savePath)) {
        return false;
    }
    savePath = temporary.draw();
    return true;
}

// Creates the folder of `savePath` and removes the file that stood there before.
void prepareSavePath(const std::string& savePath) {
    const fs::path folder = fs::path(savePath).parent_path();
    if (folder.empty()) {
        throw engine::IoError("the save path names no folder: " + savePath);
    }
    if (!fs::is_directory(folder)) {
        fs::create_directories(folder);
    }
    removeOldFile(savePath);
}

using FileRequest = engine::SinkRequest<engine::FileSink>;

std::unique_ptr<FileRequest> toFile(const std::string& url, const std::string& path) {
    return engine::HttpRequest::get(url, std::make_shared<engine::FileSink>(path));
}

void removeQuietly(const std::string& path) {
    std::error_code ec;
    fs::remove(path, ec);
}

}  // namespace

std::int64_t WebExtentions::timestamp() {
    return engine::Clock::nowTicks();
}

engine::Component& WebExtentions::runner(const Mono& mono) {
    if (!mono) {
        throw engine::MissingObjectError("WebExtentions: no component to run the request on");
    }
    return *mono;
}

std::string WebExtentions::requestUrl(bool addTimestamp, const std::string& url) {
    return addTimestamp ? net::cacheBustingUrl(url, timestamp()) : url;
}

engine::Task<> WebExtentions::coGetWebText(bool addTimestamp, std::string url, TextCallback onGet) {
    const auto handOver = [&onGet](const engine::MemoryRequest* done) {
        if (onGet) {
            onGet(done ? std::optional(done->text()) : std::nullopt);
        }
    };
    co_await net::oneShotGet(engine::HttpRequest::get(requestUrl(addTimestamp, url)), handOver);
}

engine::Task<> WebExtentions::coGetWebFile(bool addTimestamp, std::string url, std::string savePath,
                                           FileFinish finish) {
    url = requestUrl(addTimestamp, url);
    TemporaryName temporary;
    const bool isTemp = useTemporaryWhenBlank(savePath, temporary);
    prepareSavePath(savePath);
    const auto handOver = [&](const FileRequest* done) {
        finish(done != nullptr, savePath);
        if (isTemp) {
            removeQuietly(savePath);
        }
    };
    co_await net::oneShotGet(toFile(url, savePath), handOver);
}

engine::Task<> WebExtentions::coGetWebTexture2D(bool addTimestamp, std::string url,
                                                std::string savePath, TextureCallback onGet) {
    url = requestUrl(addTimestamp, url);
    TemporaryName temporary;
    const bool isTemp = useTemporaryWhenBlank(savePath, temporary);
    removeOldFile(savePath);
    const auto handOver = [&](const FileRequest* done) {
        if (done) {
            auto texture = std::make_shared<engine::Texture>(2, 2);
            // An unreadable image leaves the texture as made.
            texture->loadImage(engine::readFileBytes(savePath));
            if (onGet) {
                onGet(std::move(texture));
            }
        } else if (onGet) {
            onGet(nullptr);
        }
        if (isTemp) {
            removeQuietly(savePath);
        }
    };
    co_await net::oneShotGet(toFile(url, savePath), handOver);
}

void WebExtentions::GetWebText(const Mono& mono, const std::string& url, TextCallback onGet) {
    GetWebText(mono, url, false, std::move(onGet));
}

void WebExtentions::GetWebText(const Mono& mono, const std::string& url, bool addTimestamp,
                               TextCallback onGet) {
    runner(mono).startTask(coGetWebText(addTimestamp, url, std::move(onGet)));
}

void WebExtentions::GetWebFile(const Mono& mono, const std::string& url,
                               const std::string& savePath, BytesCallback onGet) {
    GetWebFile(mono, url, false, savePath, std::move(onGet));
}

void WebExtentions::GetWebFile(const Mono& mono, const std::string& url, bool addTimestamp,
                               const std::string& savePath, BytesCallback onGet) {
    // The file is read back only for a callback, in one sized read.
    auto finish = [onGet = std::move(onGet)](bool ok, const std::string& path) {
        if (!onGet) {
            return;
        }
        if (ok) {
            onGet(engine::readFileBytes(path));
        } else {
            onGet(std::nullopt);
        }
    };
    runner(mono).startTask(coGetWebFile(addTimestamp, url, savePath, std::move(finish)));
}

void WebExtentions::SaveWebFile(const Mono& mono, const std::string& url, bool addTimestamp,
                                const std::string& savePath, SavedCallback onDone) {
    auto finish = [onDone = std::move(onDone)](bool ok, const std::string&) {
        if (onDone) {
            onDone(ok);
        }
    };
    runner(mono).startTask(coGetWebFile(addTimestamp, url, savePath, std::move(finish)));
}

void WebExtentions::GetWebTextFile(const Mono& mono, const std::string& url,
                                   const std::string& savePath, TextCallback onGet) {
    GetWebTextFile(mono, url, false, savePath, std::move(onGet));
}

void WebExtentions::GetWebTextFile(const Mono& mono, const std::string& url, bool addTimestamp,
                                   const std::string& savePath, TextCallback onGet) {
    GetWebFile(mono, url, addTimestamp, savePath, net::utf8TextHandler(std::move(onGet)));
}

void WebExtentions::GetWebTexture2D(const Mono& mono, const std::string& url,
                                    TextureCallback onGet) {
    GetWebTexture2D(mono, url, false, std::move(onGet));
}

void WebExtentions::GetWebTexture2D(const Mono& mono, const std::string& url, bool addTimestamp,
                                    TextureCallback onGet) {
    runner(mono).startTask(coGetWebTexture2D(addTimestamp, url, "", std::move(onGet)));
}

void WebExtentions::GetWebTexture2D(const Mono& mono, const std::string& url,
                                    SpriteCallback onGet) {
    GetWebTexture2D(mono, url, false, std::move(onGet));
}

void WebExtentions::GetWebTexture2D(const Mono& mono, const std::string& url, bool addTimestamp,
                                    SpriteCallback onGet) {
    GetWebTexture2D(
        mono, url, addTimestamp,
        TextureCallback([onGet = std::move(onGet)](const std::shared_ptr<engine::Texture>& t) {
            if (onGet) {
                onGet(ToSprite(t));
            }
        }));
}

std::shared_ptr<engine::SpriteImage> WebExtentions::ToSprite(
    const std::shared_ptr<engine::Texture>& t) {
    if (!t || t->destroyed()) {
        return nullptr;
    }
    return engine::SpriteImage::create(
        t, {0, 0, static_cast<float>(t->width()), static_cast<float>(t->height())}, {0.5f, 0.5f},
        100, 0, engine::SpriteImage::MeshType::Tight);
}
