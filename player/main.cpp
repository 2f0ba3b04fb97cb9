// The headless player: boots the engine, opens the launcher's scene and runs frames until the
// start scene is active, the start-up stops, or the frame limit is reached.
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

namespace {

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

int runPlayer(int argc, char** argv) {
    PlayerOptions options;
    if (auto error = PlayerOptions::parse(argc, argv, options)) {
        std::fprintf(stderr, "quill-player: %s\n%s", error->c_str(), PlayerOptions::usage());
        return kUsage;
    }

    int outcome = kFrameLimit;
    std::string why;
    {
        engine::Player player(options.playerSettings());
        options.configureGame();
        auto& http = player.service<engine::HttpClient>();
        auto& assets = engine::AssetSystem::current();
        const std::string startScene = Loading::startSceneAddress();
        // The headless stand-in for the loading screen: every progress code goes to the log.
        const Loading::ProgressHandler showProgress([](int code, const std::string& text) {
            engine::Log::info("progress " + std::to_string(code) + " " + text);
        });
        Loading::LoadingInvoke.add(showProgress);
        engine::Ref<Loading> loading = openLauncherScene(player);

        auto last = std::chrono::steady_clock::now();
        bool started = false;
        for (long long frame = 0; !options.maxFrames || frame < *options.maxFrames; ++frame) {
            const auto now = std::chrono::steady_clock::now();
            const float dt = std::chrono::duration<float>(now - last).count();
            last = now;
            player.step(dt);

            const engine::SceneLoadHandle& request = assets.lastSceneRequest();
            const bool requested = request.valid() && request.address() == startScene;
            if (requested && request.status() == engine::AsyncStatus::Failed) {
                outcome = kStopped;
                why = "the start scene could not be loaded: " + request.error();
                break;
            }
            if (requested && request.status() == engine::AsyncStatus::Succeeded) {
                started = true;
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
            // Sleeps only while nothing arrives, so an idle frame does not spin.
            http.waitForActivity(started ? 16 : 2);
        }
        player.quit();
    }
    if (!why.empty()) {
        std::fprintf(stderr, "quill-player: %s\n", why.c_str());
    } else if (outcome == kFrameLimit) {
        std::fprintf(stderr, "quill-player: the frame limit came before the start scene\n");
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
