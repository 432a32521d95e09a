// The integration library's stand-in: off by default, every call recorded
// with its arguments, answers as set.
#include "integrator.hpp"

#include <gtest/gtest.h>

namespace {

class Integrator : public ::testing::Test {
protected:
  void SetUp() override { integrator::reset(); }
  void TearDown() override { integrator::reset(); }
};

TEST_F(Integrator, IsOffUntilATestTurnsItOn) {
  EXPECT_FALSE(INTEGRATOR::isIntegrationDLLEnabled());
  integrator::Answers answers;
  answers.enabled = true;
  integrator::setAnswers(answers);
  EXPECT_TRUE(INTEGRATOR::isIntegrationDLLEnabled());
  integrator::reset();
  EXPECT_FALSE(INTEGRATOR::isIntegrationDLLEnabled());
}

TEST_F(Integrator, HandsOutFreshHandlesOrTheOnesSet) {
  EXPECT_EQ(DLL_PrjCreateMenu(7, 2940, "*.cpp", 0), 1001u);
  EXPECT_EQ(DLL_HelpCreateMenu(7, 2806, 0, nullptr), 1002u);
  integrator::Answers answers;
  answers.projectMenu = 0;
  answers.helpMenu = 55;
  answers.browser = 0;
  answers.showMenu = 0;
  answers.indexHelp = 0;
  integrator::setAnswers(answers);
  EXPECT_EQ(DLL_PrjCreateMenu(7, 2940, "*.cpp", 0), 0u);
  EXPECT_EQ(DLL_HelpCreateMenu(7, 2806, 0, nullptr), 55u);
  EXPECT_EQ(DLL_PrjShowMenu(1, "", 9000), 0);
  EXPECT_EQ(DLL_do_ndx_help("x", nullptr), 0);
  EXPECT_EQ(DLL_BrowserFrontEnd_init(0, nullptr, "", 1, 1), 0u);
}

TEST_F(Integrator, RecordsEveryCallWithItsArguments) {
  const char *texts[] = {"a b.cpp", nullptr};
  DLL_PrjLaunchAction(1001, 9003, texts);
  DLL_PrjEditFile("proj", "x.c", 12, 1, nullptr);
  char program[] = "prog";
  char *arguments[] = {program};
  DLL_BrowserFrontEnd_init(1, arguments, "proj", 1, 1);
  DLL_ProductInformation("t", "b", "v", 1, 42);
  EXPECT_EQ(integrator::calls(),
            (std::vector<std::string>{"DLL_PrjLaunchAction(1001, 9003, [\"a b.cpp\"])",
                                      "DLL_PrjEditFile(\"proj\", \"x.c\", 12, 1, null)",
                                      "DLL_BrowserFrontEnd_init(1, [\"prog\"], \"proj\", 1, 1)",
                                      "DLL_ProductInformation(\"t\", \"b\", \"v\", 1, 42)"}));
}

} // namespace
