#pragma once

#include <string>

#include "engine/Component.h"
#include "engine/Errors.h"
#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Ref.h"
#include "engine/TypeName.h"

// Base of scene components that exist once per type; T is the subclass itself. The instance is
// the component that registered when it woke, one found in the loaded scenes, or a new one on a
// new object. Not kept across scene loads.
template <class T>
class MonoSingleton : public engine::Component {
public:
    static T& Instance() {
        if (m_Instance) {
            return *m_Instance;
        }
        engine::SceneRuntime& scenes = engine::Player::current().scenes();
        if (engine::Ref<T> found = scenes.template findComponent<T>()) {
            m_Instance = found;
            return *found;
        }
        auto object = scenes.createObject("Singleton_" + engine::fullTypeName<T>());
        m_Instance = object->template addComponent<T>();
        if (!m_Instance) {
            engine::Log::error("创建对象异常：" + engine::fullTypeName<T>());
            throw engine::MissingObjectError("MonoSingleton: no instance of " +
                                             engine::fullTypeName<T>());
        }
        // A component made here has already run Init while waking; it runs once more.
        T& instance = *m_Instance;
        instance.Init();
        return instance;
    }

    virtual void Init() {}

protected:
    MonoSingleton() = default;

    void awake() override {
        T* self = static_cast<T*>(this);
        if (!m_Instance) {
            m_Instance = engine::Ref<T>(self);
            self->Init();
        } else if (m_Instance.get() != self) {
            engine::destroy(*this);
        }
    }

    void onDestroy() override {
        if (m_Instance.address() == static_cast<T*>(this)) {
            m_Instance = {};
        }
    }

private:
    static inline engine::Ref<T> m_Instance;
};
