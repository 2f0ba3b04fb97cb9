#pragma once

#include <memory>
#include <type_traits>

#include "engine/Log.h"
#include "engine/TypeName.h"
#include "sdk/core/ISingleton.h"

namespace Kv::Extend {

class SingletonCreator {
public:
    // A new T through its public parameterless constructor, after its OnSingletonInit has run;
    // none when T has no such constructor. An error of OnSingletonInit reaches the caller.
    template <class T>
    requires std::is_base_of_v<ISingleton, T>
    static std::shared_ptr<T> CreateSingleton() {
        if constexpr (std::is_default_constructible_v<T>) {
            auto made = std::make_shared<T>();
            made->OnSingletonInit();
            return made;
        } else {
            engine::Log::info("Non-Public Constructor() not found! in " +
                              engine::fullTypeName<T>());
            return nullptr;
        }
    }
};

}  // namespace Kv::Extend
