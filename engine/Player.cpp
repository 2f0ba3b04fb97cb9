#include "engine/Player.h"

#include <algorithm>
#include <exception>

#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/TypeName.h"

namespace engine {
namespace {
Player*& currentPlayer() {
    static Player* player = nullptr;
    return player;
}
}  // namespace

struct Player::RunningTask {
    TaskId id;
    Ref<Component> owner;
    Task<> task;
    TaskWait wait;
    bool running = false;
    bool cancelled = false;
};

struct Player::DelayedCall {
    Ref<Component> owner;
    std::string name;
    double at;
    std::function<void()> method;
};

Player::Player(PlayerSettings settings)
    : settings_(std::move(settings)),
      preferences_(
          std::make_unique<Preferences>(settings_.folders.persistentData / "preferences.json")) {
    previous_ = currentPlayer();
    currentPlayer() = this;
    previousLogToStderr_ = Log::stderrEnabled();
    Log::setStderrEnabled(settings_.logToStderr);
}

Player::Player(Folders folders)
    : Player([&] {
          PlayerSettings settings;
          settings.folders = std::move(folders);
          return settings;
      }()) {}

Player::~Player() {
    // Ends the tasks before the objects that own them, while this player is still current.
    for (auto& t : tasks_) {
        t->cancelled = true;
    }
    tasks_.clear();
    delayed_.clear();
    scenes_.destroyAll();
    tasks_.clear();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        services_.erase(std::type_index(typeid(**it)));
    }
    currentPlayer() = previous_;
    Log::setStderrEnabled(previousLogToStderr_);
}

Player& Player::current() {
    if (currentPlayer() == nullptr) {
        throw MissingObjectError("no player is running");
    }
    return *currentPlayer();
}

bool Player::exists() {
    return currentPlayer() != nullptr;
}

void Player::runHooks(void (Component::*hook)(), const char* name) {
    // The list may grow while hooks run; what is added now is first called next frame.
    const auto objects = scenes_.objects();
    for (const auto& object : objects) {
        if (!object || !object->active()) {
            continue;
        }
        for (const auto& component : object->components()) {
            if (component && component->activeAndEnabled() && component->started_) {
                component->runHook(name, hook);
            }
        }
    }
}

void Player::startPending() {
    const auto objects = scenes_.objects();
    for (const auto& object : objects) {
        if (!object || !object->active()) {
            continue;
        }
        for (const auto& component : object->components()) {
            if (component && component->awoken_ && !component->started_ &&
                component->activeAndEnabled()) {
                component->started_ = true;
                component->runHook("start", &Component::start);
            }
        }
    }
}

void Player::step(float dt) {
    if (quit_) {
        return;
    }
    ++frame_;
    deltaTime_ = dt < 0 ? 0 : dt;
    time_ += static_cast<double>(deltaTime_) * timeScale_;
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) {
        serviceOrder_[i]->frameBegin();
    }
    startPending();
    runHooks(&Component::update, "update");
    resumeTasks(false);
    runDelayedCalls();
    for (std::size_t i = 0; i < serviceOrder_.size(); ++i) {
        serviceOrder_[i]->frameUpdate(deltaTime());
    }
    runHooks(&Component::lateUpdate, "late update");
    runHooks(&Component::guiPass, "GUI");
    resumeTasks(true);
    std::erase_if(tasks_, [](const auto& t) { return t->cancelled && !t->running; });
    scenes_.collect();
}

bool Player::stepUntil(const std::function<bool()>& done, int maxFrames, float dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) {
            return true;
        }
        step(dt);
    }
    return done();
}

void Player::quit() {
    if (quit_) {
        return;
    }
    for (auto* service : serviceOrder_) {
        service->shutdown();
    }
    for (const auto& object : scenes_.objects()) {
        for (const auto& component : object->components()) {
            if (component && component->awoken_) {
                component->runHook("quit", &Component::onQuit);
            }
        }
    }
    quit_ = true;
    scenes_.destroyAll();
    try {
        preferences_->save();
    } catch (const std::exception& e) {
        Log::error(std::string("preferences: ") + e.what());
    }
}

TaskId Player::startTask(Component& owner, Task<> task) {
    if (!task.valid()) {
        throw ArgumentError("startTask: no task");
    }
    if (owner.destroyed() || !owner.sceneObject().active()) {
        throw ArgumentError("startTask: the component is destroyed or its object inactive");
    }
    auto record = std::make_unique<RunningTask>();
    record->id = nextTaskId_++;
    record->owner = Ref<Component>(&owner);
    record->task = std::move(task);
    record->task.handle().promise().wait = &record->wait;
    record->wait.leaf = record->task.handle();
    RunningTask& ref = *record;
    tasks_.push_back(std::move(record));
    resume(ref);
    return ref.id;
}

void Player::resume(RunningTask& t) {
    t.running = true;
    t.wait.condition = nullptr;
    // The coroutines of the chain hand over to each other through this loop, never by a nested
    // resume, so however deep the awaits go the stack stays as it is here.
    t.wait.kind = TaskWait::Kind::Transfer;
    while (t.wait.kind == TaskWait::Kind::Transfer) {
        t.wait.kind = TaskWait::Kind::Running;
        t.wait.leaf.resume();
    }
    t.running = false;
    if (t.wait.kind == TaskWait::Kind::Done) {
        auto& promise = t.task.handle().promise();
        if (promise.error && !t.cancelled) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& e) {
                Log::error(std::string("task failed: ") + e.what());
            } catch (...) {
                Log::error("task failed: unknown error");
            }
        }
        t.cancelled = true;
    }
}

void Player::stopTask(Component& owner, TaskId id) {
    for (auto& t : tasks_) {
        if (t->id == id && t->owner.address() == &owner) {
            t->cancelled = true;
        }
    }
}

bool Player::taskRunning(const Component& owner, TaskId id) const {
    // Id 0 asks for any task of the owner.
    for (const auto& t : tasks_) {
        if ((id == 0 || t->id == id) && t->owner.address() == &owner && !t->cancelled &&
            t->wait.kind != TaskWait::Kind::Done) {
            return true;
        }
    }
    return false;
}

void Player::stopTasksOf(const Component& owner) {
    for (auto& t : tasks_) {
        if (t->owner.address() == &owner) {
            t->cancelled = true;
        }
    }
}

void Player::resumeTasks(bool endOfFrame) {
    // Index loop over the tasks present when the pass began; new ones wait for the next pass.
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count && i < tasks_.size(); ++i) {
        RunningTask* t = tasks_[i].get();
        if (t->cancelled || t->running) {
            continue;
        }
        if (!t->owner || !t->owner->sceneObject().active()) {
            t->cancelled = true;
            continue;
        }
        const TaskWait& w = t->wait;
        bool ready = false;
        switch (w.kind) {
            case TaskWait::Kind::EndOfFrame:
                ready = endOfFrame;
                break;
            case TaskWait::Kind::NextFrame:
                ready = !endOfFrame && w.frame < frame_;
                break;
            case TaskWait::Kind::Seconds:
                ready = !endOfFrame && w.frame < frame_ && time_ >= w.resumeAt;
                break;
            case TaskWait::Kind::While:
                if (!endOfFrame && w.frame < frame_) {
                    // The condition is part of the task's step: its failure ends the task only.
                    try {
                        ready = !w.condition();
                    } catch (const std::exception& e) {
                        Log::error(std::string("task failed: ") + e.what());
                        t->cancelled = true;
                    } catch (...) {
                        Log::error("task failed: unknown error");
                        t->cancelled = true;
                    }
                }
                break;
            default:
                break;
        }
        if (ready) {
            resume(*t);
        }
    }
    std::erase_if(tasks_, [](const auto& t) { return t->cancelled && !t->running; });
}

void Player::runDelayedCalls() {
    std::vector<DelayedCall> due;
    std::erase_if(delayed_, [&](DelayedCall& call) {
        if (!call.owner) {
            return true;
        }
        if (time_ >= call.at) {
            due.push_back(std::move(call));
            return true;
        }
        return false;
    });
    for (auto& call : due) {
        if (!call.owner) {
            continue;
        }
        try {
            call.method();
        } catch (const std::exception& e) {
            Log::error("delayed call " + call.name + ": " + e.what());
        } catch (...) {
            Log::error("delayed call " + call.name + ": unknown error");
        }
    }
}

void Component::invokeLater(const std::string& name, float seconds, std::function<void()> method) {
    Player& p = Player::current();
    p.delayed_.push_back({Ref<Component>(this), name, p.time() + seconds, std::move(method)});
}

void Component::cancelInvoke(const std::string& name) {
    std::erase_if(Player::current().delayed_, [&](const Player::DelayedCall& call) {
        return call.owner.address() == this && call.name == name;
    });
}

bool Component::isInvoking(const std::string& name) const {
    for (const auto& call : Player::current().delayed_) {
        if (call.owner.address() == this && call.name == name && call.owner) {
            return true;
        }
    }
    return false;
}

void detail::suspendTask(TaskWait& wait, std::coroutine_handle<> leaf, TaskWait::Kind kind,
                         double seconds, std::function<bool()> condition) {
    const Player& p = Player::current();
    wait.kind = kind;
    wait.leaf = leaf;
    wait.frame = p.frameCount();
    wait.resumeAt = p.time() + seconds;
    wait.condition = std::move(condition);
}

detail::WaitAwaiter nextFrame() {
    return {TaskWait::Kind::NextFrame, 0, {}};
}
detail::WaitAwaiter waitSeconds(float s) {
    return {TaskWait::Kind::Seconds, s, {}};
}
detail::WaitAwaiter endOfFrame() {
    return {TaskWait::Kind::EndOfFrame, 0, {}};
}
detail::WaitAwaiter waitWhileTrue(std::function<bool()> c) {
    return {TaskWait::Kind::While, 0, std::move(c)};
}
detail::WaitAwaiter waitUntilTrue(std::function<bool()> c) {
    return {TaskWait::Kind::While, 0, [c = std::move(c)] { return !c(); }};
}

std::string Paths::persistentDataPath() {
    return Player::current().folders().persistentData.string();
}
std::string Paths::temporaryCachePath() {
    return Player::current().folders().temporaryCache.string();
}
std::string Paths::readOnlyDataPath() {
    return Player::current().folders().readOnlyData.string();
}

Preferences& Preferences::current() {
    return Player::current().preferences();
}

}  // namespace engine
