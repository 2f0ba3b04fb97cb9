#pragma once

#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/ProcessRegistry.h"
#include "engine/Ref.h"
#include "engine/SceneObject.h"
#include "engine/TypeName.h"
#include "sdk/core/SingletonInterface.h"

namespace Kv::Extend {

// A bridge manager: a scene component that exists once per type, created on first use on an
// object named after the type, set up, and kept across scene loads. Once a manager of the type
// was destroyed, Instance gives none for the rest of the process. Main thread only.
template <class T, class V>
class MonoSingleton : public engine::Component {
public:
    static engine::Ref<T> Instance() {
        State& state = engine::processWide<State>();
        if (state.applicationIsQuitting) {
            return {};
        }
        engine::Ref<T>& mInstance = state.mInstance;
        if (mInstance) {
            return mInstance;
        }
        auto& scenes = engine::Player::current().scenes();
        mInstance = scenes.template findComponent<T>();
        if (countActive() > 1) {
            engine::Log::error("More than 1!");
            return mInstance;
        }
        if (mInstance) {
            return mInstance;
        }
        const std::string name = simpleName();
        engine::Log::info("Instance Name: " + name);
        engine::Ref<engine::SceneObject> object = scenes.findObject(name);
        if (!object) {
            object = scenes.createObject(name);
        }
        mInstance = object->template addComponent<T>();
        if (!mInstance) {
            return {};
        }
        mInstance->mTag = withoutManager(name);
        static_cast<SingletonInterface<T>&>(*mInstance).init();
        object->keepAcrossSceneLoads();
        return mInstance;
    }

    // Tests only: forgets the registered manager and the destroyed mark of this type.
    static void resetForTests() { engine::processWide<State>() = {}; }

    std::string mTag;
    std::unique_ptr<V> mInterface;

protected:
    MonoSingleton() = default;

    void onDestroy() override {
        engine::Log::info("OnDestroy~~~~~~~");
        State& state = engine::processWide<State>();
        state.applicationIsQuitting = true;
        state.mInstance = {};
    }

private:
    static int countActive() {
        int count = 0;
        for (const auto& object : engine::Player::current().scenes().objects()) {
            if (!object || !object->active()) {
                continue;
            }
            for (const auto& component : object->components()) {
                count += dynamic_cast<T*>(component.get()) != nullptr;
            }
        }
        return count;
    }

    // The type's name without its namespace ("Kv::CoreManager" gives "CoreManager").
    static std::string simpleName() {
        const std::string full = engine::fullTypeName<T>();
        const std::size_t end = full.find('<');
        const std::size_t cut = full.rfind("::", end);
        return cut == std::string::npos ? full : full.substr(cut + 2);
    }

    static std::string withoutManager(std::string name) {
        const std::string word = "Manager";
        for (std::size_t at = name.find(word); at != std::string::npos; at = name.find(word, at)) {
            name.erase(at, word.size());
        }
        return name;
    }

    // The manager of this closed type and its destroyed mark, one for the program and every
    // code module.
    struct State {
        engine::Ref<T> mInstance;
        bool applicationIsQuitting = false;
    };
};

}  // namespace Kv::Extend
