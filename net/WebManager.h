#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/Task.h"
#include "foundation/MonoSingleton.h"

// Fetches by URL for game code, running each fetch as a task on the manager itself.
class WebManager : public MonoSingleton<WebManager> {
public:
    using Bytes = std::vector<std::uint8_t>;
    using BytesCallback = std::function<void(std::optional<Bytes>)>;
    using TextCallback = std::function<void(std::optional<std::string>)>;

    // The response body as bytes, or nothing when the request fails.
    void GetFile(const std::string& url, BytesCallback onGet);
    // The response body decoded as UTF-8, or nothing.
    void GetTextFile(const std::string& url, TextCallback onGet);

private:
    static engine::Task<> coGetFile(std::string url, BytesCallback onGet);
};
