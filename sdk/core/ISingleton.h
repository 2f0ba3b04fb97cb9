#pragma once

namespace Kv::Extend {

class ISingleton {
public:
    virtual ~ISingleton() = default;
    virtual void OnSingletonInit() = 0;
};

}  // namespace Kv::Extend
