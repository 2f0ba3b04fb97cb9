#pragma once

#include <string>

namespace engine {

// The number-formatting symbols of a culture, used where text is parsed into numbers.
struct Culture {
    std::string negativeSign = "-";
    std::string positiveSign = "+";
    std::string groupSeparator = ",";
    std::string decimalSeparator = ".";
    std::string positiveInfinity = "Infinity";
    std::string negativeInfinity = "-Infinity";
    std::string nan = "NaN";

    static const Culture& invariant();
    // The process's current culture; the invariant one unless a caller changed it.
    static const Culture& current();
    static void setCurrent(const Culture& culture);
};

}  // namespace engine
