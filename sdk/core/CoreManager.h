#pragma once

#include <string>

#include "sdk/core/CoreBase.h"
#include "sdk/core/MonoSingleton.h"
#include "sdk/core/SingletonInterface.h"

namespace Kv {

// The core manager of the SDK bridge: the device identity and the bridge's timer beat. It lives
// on the object "CoreManager", which is where the SDK's answers to the core are addressed.
class CoreManager : public Extend::MonoSingleton<CoreManager, CoreBase>,
                    public Extend::SingletonInterface<CoreManager> {
public:
    CoreManager();

    std::string Tag;
    float timer = 1.0f;  // seconds to the next timer beat

    void init() override;

    // Each asks the SDK anew; an error of the bridge or the SDK reaches the caller.
    std::string GetAndroidId();
    std::string GetVerName();
    std::string GetChannel();

protected:
    void update() override;

private:
    CoreBase& platform();
};

}  // namespace Kv
