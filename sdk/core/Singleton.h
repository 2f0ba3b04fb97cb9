#pragma once

#include <memory>
#include <mutex>

#include "engine/Log.h"
#include "engine/ProcessRegistry.h"
#include "engine/TypeName.h"
#include "engine/base/Errors.h"
#include "sdk/core/ISingleton.h"
#include "sdk/core/SingletonCreator.h"

namespace Kv::Extend {

// A plain object that exists once per type and lives until the process ends (or Dispose).
// Every access takes the type's lock. A constructor or OnSingletonInit of T that reaches Instance
// again gets an engine::Error naming T, which reaches the caller of the outer Instance, and
// nothing is stored. The lock is recursive so that such an access reaches that test, and a
// set-up may Dispose, rather than waiting on its own thread.
template <class T>
class Singleton : public ISingleton {
public:
    static std::shared_ptr<T> Instance() {
        State& state = engine::processWide<State>();
        std::lock_guard<std::recursive_mutex> hold(state.mLock);
        std::shared_ptr<T>& mInstance = state.mInstance;
        if (!mInstance) {
            if (state.creating) {
                throw engine::Error("Kv::Extend::Singleton<" + engine::fullTypeName<T>() +
                                    ">::Instance reached again while its instance is being made");
            }
            const Creating mark(state.creating);
            mInstance = SingletonCreator::CreateSingleton<T>();
            if (!mInstance) {
                engine::Log::info("new Instance()");
                // A T whose constructor is not public but open to this base; its set-up does not
                // run then.
                if constexpr (requires { new T(); }) {
                    mInstance = std::shared_ptr<T>(new T());
                }
            }
        }
        return mInstance;
    }

    // Forgets the single object; the next Instance makes a new one. Holders keep theirs alive.
    virtual void Dispose() {
        State& state = engine::processWide<State>();
        std::lock_guard<std::recursive_mutex> hold(state.mLock);
        state.mInstance.reset();
    }

    void OnSingletonInit() override {}

    void init() { throw engine::NotImplementedError("Singleton init is not implemented"); }

protected:
    Singleton() = default;

private:
    // One per closed type for the program and every code module.
    struct State {
        std::shared_ptr<T> mInstance;
        std::recursive_mutex mLock;
        bool creating = false;  // guarded by mLock
    };

    // Set while the creation runs, until it returns or throws.
    class Creating {
    public:
        explicit Creating(bool& flag) : flag_(flag) { flag_ = true; }
        ~Creating() { flag_ = false; }
        Creating(const Creating&) = delete;
        Creating& operator=(const Creating&) = delete;

    private:
        bool& flag_;
    };
};

}  // namespace Kv::Extend
