// Names the cases of a parameterised test after their `name` field, written as plain words
// ("one tenth of a second"); what a test name cannot hold becomes '_':
//
//   INSTANTIATE_TEST_SUITE_P(Scene, FixedSteps, ::testing::Values(...), test::CaseName{});
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace quintaro::test {

struct CaseName {
  template <class Param>
  std::string operator()(const ::testing::TestParamInfo<Param>& info) const {
    std::string name = info.param.name;
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
  }
};

}  // namespace quintaro::test
