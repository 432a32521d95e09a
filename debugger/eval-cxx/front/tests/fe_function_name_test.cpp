// The name of the function being compiled, through entering and leaving functions.
#include "../src/declarations/fe_function_name.h"
#include "fakes/fe_test_tables.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

// Checks a stack of function names: entering shows the new function's name, leaving brings back
// the enclosing one, and leaving with nothing entered changes nothing.
std::string current() { return std::string(feCurrentFunctionNameText()->view()); }

TEST(FunctionName, EnteringAndLeavingNestsAndAnEmptyStackGivesTheEmptyText) {
  testing::ScopedIdentTables tables;
  FeDecl outer(identLookup("outer", 5, true), nullptr),
      inner(identLookup("inner", 5, true), nullptr);
  feLeaveFunctionName();
  EXPECT_EQ(current(), "");
  feEnterFunctionName(&outer);
  EXPECT_EQ(current(), "outer");
  // Compares pointers: two requests with no change between them must return the same text object.
  EXPECT_EQ(feCurrentFunctionNameText(), feCurrentFunctionNameText());
  feEnterFunctionName(&inner);
  EXPECT_EQ(current(), "inner");
  feLeaveFunctionName();
  EXPECT_EQ(current(), "outer");
  feLeaveFunctionName();
  EXPECT_EQ(current(), "");
  feLeaveFunctionName();
  EXPECT_EQ(current(), "");
}

} // namespace
} // namespace orx::fe
