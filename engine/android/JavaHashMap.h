#pragma once

#include <string>

#include "engine/android/JavaValue.h"

namespace engine {

// Builds a java.util.HashMap entry by entry, boxing each value (Integer, Boolean, ...).
class JavaHashMap {
public:
    JavaHashMap();
    JavaHashMap& put(const std::string& key, const JavaValue& value);
    const JavaObjectRef& object() const { return map_; }
    operator JavaValue() const { return JavaValue(map_); }

private:
    JavaObjectRef map_;
};

}  // namespace engine
