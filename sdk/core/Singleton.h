#pragma once

#include <memory>
#include <mutex>

#include "engine/Log.h"
#include "engine/ProcessRegistry.h"
#include "engine/base/Errors.h"
#include "sdk/core/ISingleton.h"
#include "sdk/core/SingletonCreator.h"

namespace Kv::Extend {

// A plain object that exists once per type and lives until the process ends (or Dispose).
// Every access takes the type's lock; it is recursive so that a set-up may reach Instance again.
template <class T>
class Singleton : public ISingleton {
public:
    static std::shared_ptr<T> Instance() {
        State& state = engine::processWide<State>();
        std::lock_guard<std::recursive_mutex> hold(state.mLock);
        std::shared_ptr<T>& mInstance = state.mInstance;
        if (!mInstance) {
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
    };
};

}  // namespace Kv::Extend
