#pragma once

#include <string>

namespace engine {

// The outcome of supplementing an ahead-of-time module's metadata from an image.
class SupplementResult {
public:
    enum Code : int {
        Ok = 0,
        BadImage = 1,             // not an image, truncated, damaged or malformed
        UnsupportedVersion = 2,   // an image of a format version this runtime does not read
        AlreadySupplemented = 3,  // the module's metadata was supplemented before
        UnknownModule = 4,        // consistent mode: the program holds no such module
        Inconsistent = 5,         // the image lacks what the program's module holds, or (in
                                  // consistent mode) holds more
        UnknownMode = 6,
    };

    constexpr SupplementResult(Code code) : value_(code) {}
    constexpr explicit SupplementResult(int value) : value_(value) {}

    constexpr int value() const { return value_; }
    constexpr bool ok() const { return value_ == Ok; }
    // The code's name; a value without one shows as its decimal number.
    std::string name() const;

    friend constexpr bool operator==(SupplementResult a, SupplementResult b) {
        return a.value_ == b.value_;
    }

private:
    int value_;
};

}  // namespace engine
