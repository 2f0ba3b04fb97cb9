#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"
#include "engine/Task.h"
#include "engine/view/SpriteImage.h"
#include "engine/view/Texture.h"

// One-shot HTTP GET operations run as tasks on a component the caller names. Each returns at
// once and later calls its callback exactly once, with the result or nothing, unless the
// component's tasks end first. With `addTimestamp` the URL gets a cache-busting query. The
// name is kept for the game code (ARCHITECTURE.md, names kept).
class WebExtentions {
public:
    using Bytes = std::vector<std::uint8_t>;
    using TextCallback = std::function<void(std::optional<std::string>)>;
    using BytesCallback = std::function<void(std::optional<Bytes>)>;
    using TextureCallback = std::function<void(std::shared_ptr<engine::Texture>)>;
    using SpriteCallback = std::function<void(std::shared_ptr<engine::SpriteImage>)>;
    using SavedCallback = std::function<void(bool saved)>;
    using Mono = engine::Ref<engine::Component>;

    WebExtentions() = delete;

    static void GetWebText(const Mono& mono, const std::string& url, TextCallback onGet);
    static void GetWebText(const Mono& mono, const std::string& url, bool addTimestamp,
                           TextCallback onGet);

    // The body goes to `savePath` (a temporary file when blank); the callback gets its bytes.
    static void GetWebFile(const Mono& mono, const std::string& url, const std::string& savePath,
                           BytesCallback onGet);
    static void GetWebFile(const Mono& mono, const std::string& url, bool addTimestamp,
                           const std::string& savePath, BytesCallback onGet);

    // As GetWebFile for a caller that needs only the file at `savePath`: the callback learns
    // whether the request succeeded, and nothing is read back.
    static void SaveWebFile(const Mono& mono, const std::string& url, bool addTimestamp,
                            const std::string& savePath, SavedCallback onDone);

    // As GetWebFile, with the saved bytes decoded as UTF-8.
    static void GetWebTextFile(const Mono& mono, const std::string& url,
                               const std::string& savePath, TextCallback onGet);
    static void GetWebTextFile(const Mono& mono, const std::string& url, bool addTimestamp,
                               const std::string& savePath, TextCallback onGet);

    static void GetWebTexture2D(const Mono& mono, const std::string& url, TextureCallback onGet);
    static void GetWebTexture2D(const Mono& mono, const std::string& url, bool addTimestamp,
                                TextureCallback onGet);
    static void GetWebTexture2D(const Mono& mono, const std::string& url, SpriteCallback onGet);
    static void GetWebTexture2D(const Mono& mono, const std::string& url, bool addTimestamp,
                                SpriteCallback onGet);

    // A sprite over the whole texture, pivot in the centre, 100 pixels per unit; null for a
    // missing or destroyed texture.
    static std::shared_ptr<engine::SpriteImage> ToSprite(const std::shared_ptr<engine::Texture>& t);

private:
    static std::int64_t timestamp();
    static engine::Component& runner(const Mono& mono);
    // The URL with the cache-busting query when asked for, else as given.
    static std::string requestUrl(bool addTimestamp, const std::string& url);
    static engine::Task<> coGetWebText(bool addTimestamp, std::string url, TextCallback onGet);
    // Hands `finish` whether the request succeeded and the path it saved to, before a
    // temporary file is removed.
    using FileFinish = std::function<void(bool ok, const std::string& path)>;
    static engine::Task<> coGetWebFile(bool addTimestamp, std::string url, std::string savePath,
                                       FileFinish finish);
    static engine::Task<> coGetWebTexture2D(bool addTimestamp, std::string url,
                                            std::string savePath, TextureCallback onGet);
};
