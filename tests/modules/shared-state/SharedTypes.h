#pragma once

#include <string>

#include "foundation/MonoSingleton.h"

// Types that the test program and both probe modules know from this one header, as a game's
// modules share the types of a common header.
namespace sharedstate {

struct Tally {
    int touches = 0;
    void touch() { ++touches; }
};

class Board : public MonoSingleton<Board> {
public:
    std::string madeBy;
};

}  // namespace sharedstate
