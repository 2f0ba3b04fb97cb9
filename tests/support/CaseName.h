#pragma once

#include <gtest/gtest.h>

#include <string>

namespace quilltest {

// Names each case of a parameterised test after its parameter's `name`, so that test names stay
// short and the same from run to run.
struct CaseName {
    template <class Param>
    std::string operator()(const testing::TestParamInfo<Param>& info) const {
        return info.param.name;
    }
};

}  // namespace quilltest
