#pragma once

#include <memory>

namespace engine {

// Base of everything a scene holds. Its life token dies when the object is destroyed, which is
// what weak handles test; the memory itself is freed later, at a point where no hook runs.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    bool destroyed() const { return !life_; }
    std::weak_ptr<void> lifeToken() const { return life_; }

protected:
    void markDestroyed() { life_.reset(); }

private:
    std::shared_ptr<void> life_ = std::make_shared<char>(0);
};

}  // namespace engine
