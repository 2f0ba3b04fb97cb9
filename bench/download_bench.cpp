// Fetches one URL with the resumable downloader and prints "BYTES SECONDS FRAMES" on success.
//
//   download_bench URL SAVE_PATH [CA_FILE]
//
// The save path's partial file is removed first, so the whole file is fetched. The player steps
// frames as a game would, and waits for network activity between them instead of spinning.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/Player.h"
#include "engine/http/HttpClient.h"
#include "net/DownloadFile.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s URL SAVE_PATH [CA_FILE]\n", argv[0]);
        return 64;
    }
    const std::string url = argv[1];
    const std::string save = argv[2];
    std::filesystem::remove(save + ".temp");
    std::filesystem::remove(save);

    const auto root = std::filesystem::path(save).parent_path() / "player";
    engine::PlayerSettings settings;
    settings.folders = {root / "data", root / "cache", root / "ro"};
    settings.logToStderr = false;
    engine::Player player(std::move(settings));
    auto& client = player.service<engine::HttpClient>();
    if (argc > 3) {
        client.setExtraCaFile(argv[3]);  // throws for a file without a certificate
    }

    bool completed = false;
    bool failed = false;
    const auto start = std::chrono::steady_clock::now();
    auto handler = DownloadFile::Instance().StartDownload(url, save);
    handler->OnCompleted([&](const std::string&) { completed = true; })
        .OnError([&](const std::string&) { failed = true; });
    while (!failed && !(completed && !DownloadFile::Instance().IsDownloading(url))) {
        player.step(1.0f / 60);
        client.waitForActivity(16);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed) {
        std::fprintf(stderr, "download failed: %s\n", url.c_str());
        return 1;
    }
    std::printf("%llu %.6f %lld\n", static_cast<unsigned long long>(handler->DownedLength()),
                seconds, player.frameCount());
    player.quit();
    return 0;
}
