#include "engine/android/JavaHashMap.h"

#include "engine/android/JavaRuntime.h"

namespace engine {

JavaHashMap::JavaHashMap() : map_(JavaRuntime::current().newHashMap()) {}

JavaHashMap& JavaHashMap::put(const std::string& key, const JavaValue& value) {
    JavaRuntime::current().hashMapPut(map_, key, value);
    return *this;
}

}  // namespace engine
