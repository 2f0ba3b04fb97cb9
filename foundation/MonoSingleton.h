#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/ProcessRegistry.h"
#include "engine/Ref.h"
#include "engine/TypeName.h"
#include "engine/base/Errors.h"

// Base of scene components that exist once per type; T is the subclass itself. The instance is
// the component that registered when it woke, one found in the loaded scenes, or a new one on a
// new object. Not kept across scene loads.
template <class T>
class MonoSingleton : public engine::Component {
public:
    static T& Instance() {
        engine::Ref<T>& registration = registered();
        if (registration) {
            return *registration;
        }
        engine::SceneRuntime& scenes = engine::Player::current().scenes();
        if (engine::Ref<T> found = scenes.template findComponent<T>()) {
            registration = found;
            return *found;
        }
        auto object = scenes.createObject("Singleton_" + engine::fullTypeName<T>());
        registration = object->template addComponent<T>();
        if (!registration) {
            engine::Log::error("创建对象异常：" + engine::fullTypeName<T>());
            throw engine::MissingObjectError("MonoSingleton: no instance of " +
                                             engine::fullTypeName<T>());
        }
        // A component made here has already run Init while waking; it runs once more.
        T& instance = *registration;
        instance.Init();
        return instance;
    }

    virtual void Init() {}

protected:
    MonoSingleton() = default;

    void awake() override {
        engine::Ref<T>& registration = registered();
        T* self = static_cast<T*>(this);
        if (!registration) {
            registration = engine::Ref<T>(self);
            self->Init();
        } else if (registration.get() != self) {
            engine::destroy(*this);
        }
    }

    void onDestroy() override {
        engine::Ref<T>& registration = registered();
        if (registration.address() == static_cast<T*>(this)) {
            registration = {};
        }
    }

private:
    // The registration of this closed type, one for the program and every code module.
    struct Registration {
        engine::Ref<T> m_Instance;
    };
    static engine::Ref<T>& registered() { return engine::processWide<Registration>().m_Instance; }
};
