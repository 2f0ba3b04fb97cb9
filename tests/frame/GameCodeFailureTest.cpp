// Every place where the frame runs code that is not the framework's own, failing in each way C++
// code can fail: the frame goes on, the others of its kind run, the failure is one error line,
// and the place works again.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "engine/AssetSystem.h"
#include "engine/Player.h"
#include "engine/SceneObject.h"
#include "engine/TypeName.h"
#include "engine/base/Errors.h"
#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "engine/http/ScriptSink.h"
#include "engine/view/TweenEngine.h"
#include "foundation/EventDispatcher.h"
#include "foundation/EventManager.h"
#include "launcher/Consts.h"
#include "launcher/Loading.h"
#include "net/DownloadFile.h"
#include "net/DownloadManager.h"
#include "net/WebExtentions.h"
#include "net/WebManager.h"
#include "sdk/core/AndroidBridge.h"
#include "sdk/core/CoreManager.h"
#include "sdk/core/TimerTask.h"
#include "tests/support/TestEnv.h"
#include "tests/support/TestHttpsServer.h"

namespace {

// The three cases differ in what a handler can catch: the framework's own error type, a standard
// exception, and an int, which has no what() and so needs a catch-all.
enum class Kind { EngineError, StdException, Value };

const char* nameOf(Kind kind) {
    switch (kind) {
        case Kind::EngineError:
            return "EngineError";
        case Kind::StdException:
            return "StdException";
        case Kind::Value:
            return "ThrowInt";
    }
    return "";
}

void PrintTo(Kind kind, std::ostream* os) {
    *os << nameOf(kind);
}

// Game code that fails the first time it runs, in the way of its kind, and then works.
class Failure {
public:
    explicit Failure(Kind kind) : kind_(kind) {}

    void operator()() {
        // -1 means the failure is still to come. Once a frame is stored, each further call returns
        // at once, which is how the same game code works on its second use.
        if (frame_ >= 0) {
            return;
        }
        // Stored before the throw, since nothing after the throw runs; happened() and frame() rely
        // on it.
        frame_ = engine::Player::current().frameCount();
        switch (kind_) {
            case Kind::EngineError:
                throw engine::IoError("game code failed");
            case Kind::StdException:
                throw std::logic_error("game code failed");
            case Kind::Value:
                throw 42;
        }
    }

    bool happened() const { return frame_ >= 0; }
    long long frame() const { return frame_; }
    std::string message() const {
        return kind_ == Kind::Value ? "unknown error" : "game code failed";
    }

private:
    Kind kind_;
    long long frame_ = -1;
};

// A component whose hooks run what the test gives them.
class Hooked : public engine::Component {
public:
    // Has to be set before the component wakes. A component added while a scene is being built
    // wakes after the builder returns, so the SceneWakeUp place sets it there.
    std::function<void()> onWake;
    std::function<void()> onUpdate;

protected:
    void awake() override {
        if (onWake) {
            onWake();
        }
    }
    void update() override {
        if (onUpdate) {
            onUpdate();
        }
    }
};

// Notes the frames in which the late part of the frame ran.
class Witness : public engine::Component {
public:
    std::vector<long long> late;
    std::vector<long long> gui;

protected:
    void lateUpdate() override { late.push_back(engine::Player::current().frameCount()); }
    void guiPass() override { gui.push_back(engine::Player::current().frameCount()); }
};

// The files the places fetch.
class Host : public quilltest::TestHttpsServer {
public:
    Host() {
        serve("/body", "hello body");
        serve("/other", "other body");
        serve("/file1", std::string(3000, 'a'));
        serve("/file2", std::string(2000, 'b'));
    }
};

quilltest::TestHttpsServer& server() {
    // Made on first use and kept until the program ends, so the tests of this process share one
    // server and port.
    static Host host;
    return host;
}

// Four frames make one second of game time. 0.25 is exact in binary, so sums of it meet 0.5 and
// 1.0 without rounding.
constexpr float kFrameTime = 0.25f;

// One player with a witness, the failure it is about, and what the place's game code records.
class Frame {
public:
    explicit Frame(Kind kind) : failure(kind) {
        // The manager and the bridge are reached through static calls, so both are reset before
        // this frame's test begins. An engine::Error from the bridge is dropped, and the set-up
        // goes on either way.
        Kv::CoreManager::resetForTests();
        try {
            // The bridge outlives a player and holds its Java side; this player brings its own.
            Kv::AndroidBridge::Instance()->Dispose();
        } catch (const engine::Error&) {
        }
        quilltest::trustTestServer(server());
        std::filesystem::create_directories(path(""));
        auto kept = player->scenes().createObject("kept");
        // The scene places load other scenes while the test runs; without this the witness and the
        // host would go with the scene they were made in.
        kept->keepAcrossSceneLoads();
        witness = kept->addComponent<Witness>();
        host = kept->addComponent<Hooked>();
    }
    // The registered handlers and timers capture this Frame by reference but sit in lists that
    // outlive it, so they are taken out here, in the destructor body, while the members still
    // exist.
    ~Frame() {
        for (auto& cleanup : cleanups) {
            cleanup();
        }
        Kv::Extend::TimerTask::taskList.clear();
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // An exception that leaves player->step becomes a test failure here, which is the main claim
    // of the whole test. Game time moves by a fixed 0.25 s however long the wait for network
    // activity takes, so transfers may need many steps.
    void step() {
        EXPECT_NO_THROW(player->step(kFrameTime));
        player->service<engine::HttpClient>().waitForActivity(5);
    }
    // done is asked before each step and once more for the result, so when it holds within the
    // limit it is asked again and has to give the same answer. If it holds at the start, no step
    // is made; after maxFrames steps the last answer is returned.
    bool stepUntil(const std::function<bool()>& done, int maxFrames = 2000) {
        for (int i = 0; i < maxFrames && !done(); ++i) {
            step();
        }
        return done();
    }
    std::string path(const std::string& name) const {
        return (player.root().path() / "files" / name).string();
    }

    // Declared first, so it is built before the other members and destroyed after them: refs,
    // loads and requests are let go while the player still exists.
    quilltest::TestPlayer player;
    Failure failure;
    engine::Ref<Witness> witness;
    engine::Ref<Hooked> host;  // its object survives scene loads

    // Reading a missing name through operator[] gives 0, so an end check may ask for a count
    // before it has been noted.
    std::map<std::string, int> counts;
    std::map<std::string, std::vector<long long>> frames;
    std::vector<engine::SceneLoadHandle> loads;
    std::vector<std::function<void()>> cleanups;
    std::vector<std::unique_ptr<engine::HttpRequest>> requests;
    std::unique_ptr<engine::MemoryRequest> unrelated;
};

// A place: what the error line calls it, game code there that fails once (set up inside a frame,
// as game code would), a second use of the place, and whether everything has come to its end as
// it should.
struct Place {
    std::string name;
    // The text between "[error] " and the colon before the failure's own message; it must match
    // the logged line exactly, because the test counts whole lines.
    std::string line;
    std::function<void(Frame&)> arm;
    // Does nothing for places that repeat on their own, such as an update hook that runs each
    // frame.
    std::function<void(Frame&)> again;
    std::function<bool(Frame&)> ended;
};

void PrintTo(const Place& place, std::ostream* os) {
    *os << place.name;
}

// Game code of the same kind as the failing code, run after it: notes the frames it runs in,
// which must then hold the failing one.
std::function<void()> beside(Frame& f) {
    // Makes the entry right away, empty. The test looks for this key and then demands the failing
    // frame in it, so a neighbour that did not run at all is caught instead of passed over.
    f.frames["beside"];
    return [&f] { f.frames["beside"].push_back(engine::Player::current().frameCount()); };
}

// ---- tasks ----

engine::Task<> failAfterAFrame(Frame& f) {
    co_await engine::nextFrame();
    f.failure();
    // The failing run leaves by the exception above, so the count of 1 that ends the place comes
    // from the second task.
    f.counts["task"]++;
}

engine::Task<> waitOnFailingCondition(Frame& f) {
    const std::function<bool()> condition = [&f] {
        f.failure();
        return true;
    };
    co_await engine::waitUntilTrue(condition);
    f.counts["condition"]++;
}

// Started after the failing task: its condition is tested in the same pass, after that task.
engine::Task<> besideEachFrame(Frame& f) {
    // Returns false on each test, so the task keeps waiting and notes each pass for as long as its
    // host runs it.
    const std::function<bool()> never = [note = beside(f)] {
        note();
        return false;
    };
    co_await engine::waitUntilTrue(never);
}

// ---- HTTP sinks ----

enum class Hook { ResponseStart, ContentLength, Data, Complete, Finished };

class FailingSink : public engine::ScriptSink {
public:
    FailingSink(Frame& f, Hook hook) : ScriptSink(4), f_(f), hook_(hook) {}
    void onFinished() override { at(Hook::Finished); }
    std::string body;

protected:
    void receiveResponse(long, const engine::HttpHeaders&) override { at(Hook::ResponseStart); }
    void receiveContentLength(std::uint64_t) override { at(Hook::ContentLength); }
    bool receiveData(const std::uint8_t* data, std::size_t length) override {
        at(Hook::Data);
        body.append(reinterpret_cast<const char*>(data), length);
        return true;
    }
    void completeContent() override { at(Hook::Complete); }

private:
    void at(Hook hook) {
        if (hook == hook_) {
            f_.failure();
        }
    }
    Frame& f_;
    Hook hook_;
};

using FailingRequest = engine::SinkRequest<FailingSink>;

void sendFailing(Frame& f, Hook hook) {
    auto request =
        engine::HttpRequest::get(server().url("/body"), std::make_shared<FailingSink>(f, hook));
    request->send();
    // The request has to outlive this call, since the transfer runs over later frames. The order
    // is used as well: index 0 is the failing request, index 1 the second use.
    f.requests.push_back(std::move(request));
}

Place sinkPlace(const std::string& name, const std::string& hookName, Hook hook) {
    return {"HttpSink" + name, "HttpClient: a sink's " + hookName + " hook failed",
            [hook](Frame& f) {
                sendFailing(f, hook);
                // An unrelated transfer at the same time, which may end in the same poll.
                f.unrelated = engine::HttpRequest::get(server().url("/other"));
                f.unrelated->send();
            },
            [hook](Frame& f) { sendFailing(f, hook); },
            [](Frame& f) {
                // The casts hold because sendFailing is the one function that fills requests.
                // Index 1 exists by now, as ended is asked after again has run.
                const auto& failed = static_cast<FailingRequest&>(*f.requests.at(0));
                const auto& second = static_cast<FailingRequest&>(*f.requests.at(1));
                if (!failed.done() || !f.unrelated->done() || !second.done()) {
                    return false;
                }
                // A hook that throws ends its own transfer as a processing error carrying the
                // thrown message, while the unrelated request and the later one succeed with their
                // full text.
                EXPECT_EQ(failed.result(), engine::HttpResult::DataProcessingError);
                EXPECT_EQ(failed.error(), f.failure.message());
                EXPECT_EQ(f.unrelated->result(), engine::HttpResult::Success);
                EXPECT_EQ(f.unrelated->text(), "other body");
                EXPECT_EQ(second.result(), engine::HttpResult::Success);
                EXPECT_EQ(second.sink().body, "hello body");
                return true;
            }};
}

// ---- the downloader ----

enum class DownloadCallback { TotalLength, Progress, Completed };

void startDownload(Frame& f, const std::string& file, DownloadCallback failing) {
    const auto failWhen = [&f, failing](DownloadCallback which) {
        if (which == failing) {
            f.failure();
        }
    };
    // Each callback list holds one that may fail and one after it that counts.
    DownloadFile::Instance()
        .StartDownload(server().url("/" + file), f.path(file))
        ->OnReceiveTotalLength(
            [failWhen](std::uint64_t) { failWhen(DownloadCallback::TotalLength); })
        .OnReceiveTotalLength([&f](std::uint64_t) { f.counts["length"]++; })
        .OnProgress([failWhen](float) { failWhen(DownloadCallback::Progress); })
        .OnProgress([&f](float) { f.counts["progress"]++; })
        .OnCompleted([failWhen](const std::string&) { failWhen(DownloadCallback::Completed); })
        .OnCompleted([&f, file](const std::string&) { f.counts["completed " + file]++; });
}

Place downloadPlace(const std::string& name, DownloadCallback failing) {
    return {"DownloadFile" + name, "DownloadFile: a callback failed",
            [failing](Frame& f) { startDownload(f, "file1", failing); },
            [failing](Frame& f) { startDownload(f, "file2", failing); },
            [](Frame& f) {
                // These counts come from the second completion callback, so "completed file1"
                // reaches 1 even in the case where the first completion callback threw.
                if (f.counts["completed file1"] != 1 || f.counts["completed file2"] != 1) {
                    return false;
                }
                // One length report per file gives 2. The number of progress reports depends on
                // how the data arrives, so just a lower bound is asked for the two files together.
                EXPECT_EQ(f.counts["length"], 2);
                EXPECT_GE(f.counts["progress"], 2);
                EXPECT_EQ(quilltest::readText(f.path("file1")), std::string(3000, 'a'));
                EXPECT_EQ(quilltest::readText(f.path("file2")), std::string(2000, 'b'));
                return true;
            }};
}

// ---- the download queue ----

enum class QueueCallback { FileProgress, FileFinished, TaskFinished, FileList };

// A task whose file list is game code too.
class ListingTask : public DownFileTask {
public:
    explicit ListingTask(Frame& f) : f_(f) {}
    // The method is const, yet it can spend the failure, because constness does not reach through
    // the reference f_. On later calls the normal list is returned.
    std::vector<std::shared_ptr<DownFileInfo>> GetDowns() const override {
        f_.failure();
        return DownFileTask::GetDowns();
    }

private:
    Frame& f_;
};

std::shared_ptr<DownFileTask> queueTask(Frame& f, const std::string& name, const std::string& file,
                                        std::optional<QueueCallback> failing) {
    const auto failWhen = [&f, failing](QueueCallback which) {
        // An empty optional equals no enumerator, so a task queued with std::nullopt has callbacks
        // that do not fail.
        if (which == failing) {
            f.failure();
        }
    };
    std::shared_ptr<DownFileTask> task;
    if (failing == QueueCallback::FileList) {
        task = std::make_shared<ListingTask>(f);
    } else {
        task = std::make_shared<DownFileTask>();
    }
    task->Down = std::make_shared<DownFileInfo>();
    task->Down->Url = server().url("/" + file);
    // Named after the task and not the file: "first" and "again" both fetch file1 but save to
    // separate paths.
    task->Down->SavePath = f.path(name);
    task->Down->OnProgress = [failWhen](DownFileInfo&, float) {
        failWhen(QueueCallback::FileProgress);
    };
    task->Down->OnFinish = [failWhen](bool) { failWhen(QueueCallback::FileFinished); };
    task->OnFinish = [&f, failWhen, name](bool ok) {
        // Runs before the count, so in the TaskFinished case "first true" is not noted. The end
        // check therefore looks at "next" and "again", which show that the queue went on.
        failWhen(QueueCallback::TaskFinished);
        f.counts[name + (ok ? " true" : " false")]++;
    };
    return task;
}

Place queuePlace(const std::string& name, QueueCallback failing) {
    const bool list = failing == QueueCallback::FileList;  // a task whose list fails is skipped
    return {
        "DownloadManager" + name,
        list ? "DownloadManager: skipped a task" : "DownloadManager: a callback failed",
        [failing](Frame& f) {
            DownloadManager::Instance().DownloadFile(queueTask(f, "first", "file1", failing));
            DownloadManager::Instance().DownloadFile(queueTask(f, "next", "file2", std::nullopt));
        },
        [failing](Frame& f) {
            DownloadManager::Instance().DownloadFile(queueTask(f, "again", "file1", failing));
        },
        [](Frame& f) { return f.counts["next true"] == 1 && f.counts["again true"] == 1; }};
}

// ---- scenes ----

constexpr const char* kFailingScene = "Assets/Failing.scene";
constexpr const char* kOtherScene = "Assets/Other.scene";

bool succeeded(const engine::SceneLoadHandle& load) {
    return load.status() == engine::AsyncStatus::Succeeded;
}

// ---- the timer list ----

void addTimer(Frame& f, const std::string& name, bool fails) {
    auto task = std::make_shared<Kv::Extend::Task>();
    // One second with recycling: at 0.25 s a frame, the end function is due every fourth frame.
    task->golableTime = 1;
    task->isRecycle = true;
    task->endFunc = [&f, name, fails](int) {
        if (fails) {
            f.failure();
        }
        f.frames[name].push_back(engine::Player::current().frameCount());
    };
    Kv::Extend::TimerTask::taskList.push_back(std::move(task));
}

// Builds the table while GoogleTest registers its tests, before a Frame exists. An entry may
// therefore reach the player, the server's requests and the registries just inside its functions,
// through the Frame they are given or the current services.
std::vector<Place> places() {
    std::vector<Place> out = {
        {"ComponentHook", engine::fullTypeName<Hooked>() + " update",
         [](Frame& f) {
             auto hooked = f.player->scenes().createObject("hooked")->addComponent<Hooked>();
             hooked->onUpdate = [&f] {
                 f.failure();
                 // Not reached in the failing frame, so a count of 2 means the hook ran to its end
                 // in two later frames.
                 f.counts["update"]++;
             };
             auto after = f.player->scenes().createObject("after")->addComponent<Hooked>();
             after->onUpdate = beside(f);
         },
         [](Frame&) {}, [](Frame& f) { return f.counts["update"] >= 2; }},

        {"Task", "task failed",
         [](Frame& f) {
             f.host->startTask(failAfterAFrame(f));
             f.host->startTask(besideEachFrame(f));
         },
         [](Frame& f) { f.host->startTask(failAfterAFrame(f)); },
         [](Frame& f) { return f.counts["task"] == 1; }},

        {"WaitCondition", "task failed",
         [](Frame& f) {
             f.host->startTask(waitOnFailingCondition(f));
             f.host->startTask(besideEachFrame(f));
         },
         [](Frame& f) { f.host->startTask(waitOnFailingCondition(f)); },
         [](Frame& f) { return f.counts["condition"] == 1; }},

        {"DelayedCall", "delayed call blink",
         [](Frame& f) {
             // Both calls get the same 0.5 s delay and so fall due in one frame, two steps of 0.25
             // s on; the neighbour has to run there although the call before it threw. The name
             // "blink" is part of the expected error line.
             f.host->invokeLater("blink", 0.5f, [&f] {
                 f.failure();
                 f.counts["blink"]++;
             });
             f.host->invokeLater("beside", 0.5f, beside(f));
         },
         [](Frame& f) { f.host->invokeLater("blink", 0.5f, [&f] { f.counts["blink"]++; }); },
         [](Frame& f) { return f.counts["blink"] == 1; }},

        {"TweenSetter", "a tween failed and was stopped",
         [](Frame& f) {
             for (const char* name : {"failing", "beside"}) {
                 engine::TweenEngine::current().floatTo(
                     f.host, [] { return 0.0f; },
                     [&f, name](float v) {
                         if (std::string(name) == "failing") {
                             f.failure();
                         }
                         // Overwritten with each value, so it tells whether the latest one was
                         // exactly 1: a linear run from 0 passes values such as 0.5, which leave
                         // 0, and ends at 1.0, which leaves 1.
                         f.counts[std::string(name) + " at 1"] = v == 1.0f;
                     },
                     1.0f, 1.0f, engine::Ease::Linear);
             }
         },
         [](Frame& f) {
             engine::TweenEngine::current().floatTo(
                 f.host, [] { return 0.0f; }, [&f](float v) { f.counts["again at 1"] = v == 1.0f; },
                 1.0f, 1.0f, engine::Ease::Linear);
         },
         [](Frame& f) {
             // The failed tween is not expected to reach 1. An active count of 0 shows that it was
             // taken out, as were the two that finished.
             return f.counts["beside at 1"] == 1 && f.counts["again at 1"] == 1 &&
                    engine::TweenEngine::current().activeCount() == 0;
         }},

        sinkPlace("ResponseStart", "response start", Hook::ResponseStart),
        // The announced length comes with the response's start.
        sinkPlace("ContentLength", "response start", Hook::ContentLength),
        sinkPlace("Data", "data", Hook::Data),
        sinkPlace("Complete", "complete", Hook::Complete),
        sinkPlace("Finished", "finished", Hook::Finished),

        {"WebExtentionsCallback", "task failed",
         [](Frame& f) {
             WebExtentions::GetWebText(f.host, server().url("/body"), [&f](const auto&) {
                 f.failure();
                 f.counts["text"]++;
             });
         },
         [](Frame& f) {
             WebExtentions::GetWebText(f.host, server().url("/body"), [&f](const auto& got) {
                 // Adds 1 just for the right text; with a wrong one the count stays 0 and the test
                 // runs out of steps.
                 f.counts["text"] += got == "hello body";
             });
         },
         [](Frame& f) { return f.counts["text"] == 1; }},

        {"WebManagerCallback", "task failed",
         [](Frame& f) {
             WebManager::Instance().GetTextFile(server().url("/body"), [&f](const auto&) {
                 f.failure();
                 f.counts["text"]++;
             });
         },
         [](Frame& f) {
             WebManager::Instance().GetTextFile(server().url("/body"), [&f](const auto& got) {
                 f.counts["text"] += got == "hello body";
             });
         },
         [](Frame& f) { return f.counts["text"] == 1; }},

        downloadPlace("TotalLength", DownloadCallback::TotalLength),
        downloadPlace("Progress", DownloadCallback::Progress),
        downloadPlace("Completed", DownloadCallback::Completed),

        queuePlace("FileProgress", QueueCallback::FileProgress),
        queuePlace("FileFinished", QueueCallback::FileFinished),
        queuePlace("TaskFinished", QueueCallback::TaskFinished),
        queuePlace("FileList", QueueCallback::FileList),

        {"EventDispatcher", engine::fullTypeName<Hooked>() + " update",
         [](Frame& f) {
             const engine::Delegate<void()> failing([&f] { f.failure(); });
             // Counts instead of using beside, so the place asks that it is heard twice in all and
             // makes no demand on the failing dispatch.
             const engine::Delegate<void()> after([&f] { f.counts["heard"]++; });
             EventDispatcher::RegisterEvent("frame.event", failing, true);
             EventDispatcher::RegisterEvent("frame.event", after, true);
             f.cleanups.emplace_back([failing, after] {
                 EventDispatcher::RegisterEvent("frame.event", after, false);
                 EventDispatcher::RegisterEvent("frame.event", failing, false);
             });
             auto publisher = f.player->scenes().createObject("publisher")->addComponent<Hooked>();
             // Dispatched from an update hook: a handler's exception comes out through Dispatch
             // into that hook, so the error line names the hook and not the event.
             publisher->onUpdate = [] { EventDispatcher::Dispatch("frame.event"); };
         },
         [](Frame&) {}, [](Frame& f) { return f.counts["heard"] >= 2; }},

        {"EventManager", engine::fullTypeName<Hooked>() + " update",
         [](Frame& f) {
             using Hub = EventManager<std::string>;
             const Hub::Handler failing([&f](std::string) { f.failure(); });
             const Hub::Handler after([&f](std::string) { f.counts["heard"]++; });
             Hub::Register("frame.event", failing);
             Hub::Register("frame.event", after);
             f.cleanups.emplace_back([failing, after] {
                 Hub::Unregister("frame.event", after);
                 Hub::Unregister("frame.event", failing);
             });
             auto publisher = f.player->scenes().createObject("publisher")->addComponent<Hooked>();
             publisher->onUpdate = [] { Hub::Dispatch("frame.event", "news"); };
         },
         [](Frame&) {}, [](Frame& f) { return f.counts["heard"] >= 2; }},

        {"ProgressListener", "Loading: a progress listener failed",
         [](Frame& f) {
             Consts::SetResourceHost("127.0.0.1:" + std::to_string(server().port()));
             engine::AssetSystem::current().registerSceneProvider(
                 Loading::startSceneAddress(), [&f] { f.counts["start scene"]++; });
             const Loading::ProgressHandler failing([&f](int, const std::string&) { f.failure(); });
             const Loading::ProgressHandler after([&f](int code, const std::string&) {
                 f.counts["code " + std::to_string(code)]++;
             });
             Loading::LoadingInvoke.add(failing);
             Loading::LoadingInvoke.add(after);
             f.cleanups.emplace_back([failing, after] {
                 Loading::LoadingInvoke.remove(after);
                 Loading::LoadingInvoke.remove(failing);
             });
             f.player->scenes().createObject("Loading")->addComponent<Loading>();
         },
         [](Frame&) {},
         [](Frame& f) {
             if (f.counts["start scene"] != 1) {
                 return false;
             }
             // The second listener hears each of these codes once, so the failure neither dropped
             // nor repeated one of these reports.
             for (int code : {0, 1, 2, 4}) {
                 EXPECT_EQ(f.counts["code " + std::to_string(code)], 1) << code;
             }
             return true;
         }},

        {"SdkTimer", "TimerTask: an end function failed",
         [](Frame& f) {
             Kv::Extend::MonoSingleton<Kv::CoreManager, Kv::CoreBase>::Instance();
             addTimer(f, "beside", false);
             addTimer(f, "failing", true);  // the beat walks the list from its end
         },
         [](Frame&) {},
         [](Frame& f) {
             const auto& beside = f.frames["beside"];
             // The failing timer notes nothing on its first beat, so two notes mean three beats.
             // By then "beside" has at least two entries, as the at(0) and at(1) calls need.
             if (f.frames["failing"].size() < 2) {
                 return false;
             }
             // The others ran in the failing beat, and the next beat came a second later.
             EXPECT_EQ(beside.at(0), f.failure.frame());
             EXPECT_EQ(beside.at(1) - beside.at(0), static_cast<long long>(1.0f / kFrameTime));
             return true;
         }},

        {"SceneBuilder",
         "Scene load failed: building the scene \"" + std::string(kFailingScene) + "\" failed",
         [](Frame& f) {
             auto& assets = engine::AssetSystem::current();
             assets.registerSceneProvider(kFailingScene, [&f] { f.failure(); });
             assets.registerSceneProvider(kOtherScene, [] {});
             // The order of pushing fixes the indices used by the end check: 0 fails, 1 is the
             // other scene asked for in the same frame, 2 is the second try at the failing scene.
             f.loads.push_back(assets.loadSceneAsync(kFailingScene));
             f.loads.push_back(
                 assets.loadSceneAsync(kOtherScene, engine::SceneLoadMode::Single, true, 50));
         },
         [](Frame& f) {
             f.loads.push_back(engine::AssetSystem::current().loadSceneAsync(kFailingScene));
         },
         [](Frame& f) {
             if (f.loads.size() < 3 || !f.loads[2].done()) {
                 return false;
             }
             // A throw while building fails the load itself, and its error text contains the
             // thrown message. The second load of the same scene succeeds because the provider no
             // longer throws.
             EXPECT_EQ(f.loads[0].status(), engine::AsyncStatus::Failed);
             EXPECT_NE(f.loads[0].error().find(f.failure.message()), std::string::npos);
             EXPECT_TRUE(succeeded(f.loads[1])) << "the other load of that frame";
             EXPECT_TRUE(succeeded(f.loads[2]));
             return true;
         }},

        {"SceneWakeUp", engine::fullTypeName<Hooked>() + " wake",
         [](Frame& f) {
             auto& assets = engine::AssetSystem::current();
             assets.registerSceneProvider(kFailingScene, [&f] {
                 auto woken = f.player->scenes().createObject("woken")->addComponent<Hooked>();
                 woken->onWake = [&f] {
                     f.failure();
                     f.counts["woken"]++;
                 };
                 auto after = f.player->scenes().createObject("after")->addComponent<Hooked>();
                 after->onWake = beside(f);
             });
             f.loads.push_back(assets.loadSceneAsync(kFailingScene));
         },
         [](Frame& f) {
             f.loads.push_back(engine::AssetSystem::current().loadSceneAsync(kFailingScene));
         },
         [](Frame& f) {
             if (f.loads.size() < 2 || !f.loads[1].done()) {
                 return false;
             }
             // Unlike a failing builder, a failing wake hook does not fail the load. The count of
             // 1 comes from the second load, as the first wake threw before counting.
             EXPECT_TRUE(succeeded(f.loads[0]));
             EXPECT_TRUE(succeeded(f.loads[1]));
             return f.counts["woken"] == 1;
         }},

        {"LogListener", "a log handler failed",
         [](Frame& f) {
             const engine::Log::Handler failing(
                 [&f](const std::string&, const std::string&, engine::LogLevel) { f.failure(); });
             // Counts by the full line text, so "game says hello" must reach 2: once from the call
             // on which the handler before it threw, once from the second use.
             const engine::Log::Handler after([&f](const std::string& line, const std::string&,
                                                   engine::LogLevel) { f.counts[line]++; });
             engine::Log::addHandler(failing);
             engine::Log::addHandler(after);
             f.cleanups.emplace_back([failing, after] {
                 engine::Log::removeHandler(after);
                 engine::Log::removeHandler(failing);
             });
             engine::Log::info("game says hello");
         },
         [](Frame&) { engine::Log::info("game says hello"); },
         [](Frame& f) { return f.counts["game says hello"] == 2; }},
    };
    return out;
}

// Everything written to stderr while alive: the log's stderr sink shows each line with its level,
// also the failures of log handlers, which the other handlers do not hear.
class StderrCapture {
public:
    StderrCapture() { testing::internal::CaptureStderr(); }
    // GoogleTest allows one stderr capture at a time, so it has to end here even if count was not
    // called, as when an assertion leaves the test early.
    ~StderrCapture() { take(); }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    // Counts a match just when it fills a whole line: with the lines "ab" and "xab", looking for
    // "ab" gives 1, as the second match has an x before it. The capture ends with the first call,
    // so later output is not counted.
    std::size_t count(const std::string& line) {
        take();
        std::size_t n = 0;
        for (std::size_t at = text_.find(line); at != std::string::npos;
             at = text_.find(line, at + 1)) {
            n += (at == 0 || text_[at - 1] == '\n') &&
                 (at + line.size() == text_.size() || text_[at + line.size()] == '\n');
        }
        return n;
    }

private:
    void take() {
        if (!taken_) {
            taken_ = true;
            text_ = testing::internal::GetCapturedStderr();
        }
    }
    bool taken_ = false;
    std::string text_;
};

class GameCodeFailure : public ::testing::TestWithParam<std::tuple<Place, Kind>> {};

TEST_P(GameCodeFailure, StaysInsideItsFrame) {
    const Place& place = std::get<0>(GetParam());
    StderrCapture err;
    Frame f(std::get<1>(GetParam()));
    bool armed = false;
    f.host->onUpdate = [&] {
        if (!armed) {
            // Set before arm runs, so an exception out of arm does not make the next update arm
            // the place again.
            armed = true;
            place.arm(f);
        }
    };
    // Stops the test here if the failure did not happen, because the frame number the checks below
    // build on would be -1.
    ASSERT_TRUE(f.stepUntil([&] { return f.failure.happened(); })) << "the game code never ran";
    f.step();
    const long long failed = f.failure.frame();
    for (const auto* seen : {&f.witness->late, &f.witness->gui}) {
        EXPECT_NE(std::find(seen->begin(), seen->end(), failed), seen->end())
            << "the rest of the failing frame ran";
        EXPECT_NE(std::find(seen->begin(), seen->end(), failed + 1), seen->end())
            << "the next frame ran";
    }
    // The key exists just for places that called beside; the others have no neighbour to check
    // here.
    if (const auto others = f.frames.find("beside"); others != f.frames.end()) {
        EXPECT_NE(std::find(others->second.begin(), others->second.end(), failed),
                  others->second.end())
            << "the others of its kind ran after it in the failing frame";
    }
    place.again(f);
    EXPECT_TRUE(f.stepUntil([&] { return place.ended(f); })) << "the place works again";
    // One more frame, so an error repeated right after the end would be in the count below, which
    // has to be exactly 1 for both uses together.
    f.step();
    EXPECT_EQ(err.count("[error] " + place.line + ": " + f.failure.message()), 1u);
}

// GoogleTest accepts letters, digits and underscores in these names and needs them unique, so a
// place's name must keep to that. The Task place with a thrown int gives "Task_ThrowInt".
std::string paramName(const testing::TestParamInfo<GameCodeFailure::ParamType>& param) {
    return std::get<0>(param.param).name + "_" + nameOf(std::get<1>(param.param));
}

INSTANTIATE_TEST_SUITE_P(EveryPlace, GameCodeFailure,
                         testing::Combine(testing::ValuesIn(places()),
                                          testing::Values(Kind::EngineError, Kind::StdException,
                                                          Kind::Value)),
                         paramName);

}  // namespace
