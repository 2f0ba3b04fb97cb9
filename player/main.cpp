// The headless player: boots the engine, opens the launcher's scene and runs frames until the
// start scene is active (with --until-started), the start-up stops, the frame limit is reached,
// or SIGINT or SIGTERM asks it to quit.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "engine/AssetSystem.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/http/HttpClient.h"
#include "engine/view/TextLabel.h"
#include "launcher/Loading.h"
#include "launcher/LoadingDllScreen.h"
#include "launcher/TurnAround.h"
#include "player/PlayerOptions.h"
#include "player/StopSignals.h"
#include "player/TransferWatch.h"

namespace {

using Clock = std::chrono::steady_clock;

enum Outcome { kStarted = 0, kStopped = 1, kFrameLimit = 2, kUsage = 64 };

// The launcher's scene: the Loading component beside the loading screen (its label and a
// spinner), as the installed package's first scene carries them.
engine::Ref<Loading> openLauncherScene(engine::Player& player) {
    engine::Ref<Loading> loading;
    player.scenes().loadScene("Launcher", [&] {
        engine::SceneRuntime& scenes = player.scenes();
        auto tips = scenes.createObject("Tips")->addComponent<engine::TextLabel>("");
        scenes.createObject("LoadingScreen")->addComponent<LoadingDllScreen>(tips);
        scenes.createObject("Spinner")->addComponent<TurnAround>();
        loading = scenes.createObject("Loading")->addComponent<Loading>();
    });
    return loading;
}

const char* signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : "SIGTERM";
}

int runPlayer(int argc, char** argv) {
    PlayerOptions options;
    if (auto error = PlayerOptions::parse(argc, argv, options)) {
        std::fprintf(stderr, "quill-player: %s (quill-player --help gives the usage)\n",
                     error->c_str());
        return kUsage;
    }
    if (options.help || options.version) {
        const std::string text =
            options.help ? PlayerOptions::usage() : PlayerOptions::versionText();
        std::fputs(text.c_str(), stdout);
        return 0;
    }

    const StopSignals signals;
    int outcome = kFrameLimit;
    std::string why;
    std::string firstFailure;
    int stoppedBy = 0;
    {
        engine::Player player(options.playerSettings());
        options.configureGame();
        auto& http = player.service<engine::HttpClient>();
        TransferWatch watch(http, options.proxyNote);
        auto& assets = engine::AssetSystem::current();
        const std::string startScene = Loading::startSceneAddress();
        // The headless stand-in for the loading screen: every progress code goes to the log.
        const Loading::ProgressHandler showProgress([](int code, const std::string& text) {
            engine::Log::info("progress " + std::to_string(code) + " " + text);
        });
        Loading::LoadingInvoke.add(showProgress);
        engine::Ref<Loading> loading = openLauncherScene(player);

        const auto interval = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(1.0 / options.frameRate));
        auto last = Clock::now();
        for (long long frame = 0; !options.maxFrames || frame < *options.maxFrames; ++frame) {
            const auto begun = Clock::now();
            player.step(std::chrono::duration<float>(begun - last).count());
            last = begun;

            const engine::SceneLoadHandle& request = assets.lastSceneRequest();
            const bool requested = request.valid() && request.address() == startScene;
            if (requested && request.status() == engine::AsyncStatus::Failed) {
                outcome = kStopped;
                why = "the start scene could not be loaded: " + request.error();
                break;
            }
            if (requested && request.status() == engine::AsyncStatus::Succeeded) {
                outcome = kStarted;
                if (options.untilStarted) {
                    break;
                }
            }
            if (!requested && loading && !loading->hasRunningTasks()) {
                outcome = kStopped;
                why = "the start-up stopped before the start scene was requested; see the log";
                break;
            }
            if ((stoppedBy = StopSignals::received()) != 0) {
                break;
            }
            watch.showProgress(Clock::now());
            // A frame with nothing in flight sleeps until the next is due; news from a transfer
            // or a signal wakes it early. Work that is due, and a start scene about to load,
            // keep the start-up going at full speed.
            const bool startLoading = requested && request.status() == engine::AsyncStatus::None;
            if (!player.workDue() && !startLoading) {
                const auto left = begun + interval - Clock::now();
                const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
                if (ms > 0) {
                    http.idle(static_cast<int>(ms));
                }
            }
        }
        firstFailure = watch.firstFailure();
        player.quit();
    }
    if (stoppedBy != 0) {
        std::fprintf(stderr, "quill-player: %s: quit at the end of the frame\n",
                     signalName(stoppedBy));
        return 128 + stoppedBy;
    }
    if (!why.empty()) {
        std::fprintf(stderr, "quill-player: %s\n", why.c_str());
    } else if (outcome == kFrameLimit) {
        std::fprintf(stderr, "quill-player: the frame limit came before the start scene\n");
    }
    if (outcome != kStarted && !firstFailure.empty()) {
        std::fprintf(stderr, "quill-player: the first failure on the way: %s\n",
                     firstFailure.c_str());
    }
    return outcome;
}

}  // namespace

// Whatever still reaches the main loop is reported, and the player ends as a stopped start-up.
int main(int argc, char** argv) {
    try {
        return runPlayer(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "quill-player: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "quill-player: unknown error\n");
    }
    return kStopped;
}
