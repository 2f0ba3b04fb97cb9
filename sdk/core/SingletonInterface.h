#pragma once

namespace Kv::Extend {

// The set-up of a bridge manager, which its first Instance runs once after creating it.
template <class T>
class SingletonInterface {
public:
    virtual ~SingletonInterface() = default;
    virtual void init() = 0;
};

}  // namespace Kv::Extend
