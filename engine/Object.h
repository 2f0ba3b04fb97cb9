#pragma once

#include <memory>

namespace engine {

// Base of everything a scene holds. Its life token dies when the object is destroyed, which is
// what weak handles test; the memory itself is freed later, at a point where no hook runs, and
// not before the last keep-alive of it is dropped.
class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    bool destroyed() const { return !life_; }
    std::weak_ptr<void> lifeToken() const { return life_; }

    // Keeps this object's memory, and whatever its state points into, from being freed while
    // held; destroying it is not delayed. Empty for an object that no shared owner holds.
    virtual std::shared_ptr<const void> keepAlive() const { return weak_from_this().lock(); }

protected:
    void markDestroyed() { life_.reset(); }

private:
    std::shared_ptr<void> life_ = std::make_shared<char>(0);
};

}  // namespace engine
