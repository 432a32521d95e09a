// The tools library's entries through the registration table, and the bad-environment exception.
#include "iphbadenv.hpp"
#include "iphtrwreg.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Calls {
  int kenning = 0, options = 0, show = 0, info = 0, create = 0, showMenu = 0, destroy = 0,
      launch = 0;
  std::string lastText;
  IPH_HANDLE lastHandle = nullptr;
  IPH_ULONG lastNumber = 0;
} calls;

char flagByte = 5;

const IPHTrwEntries fake = {
    [] { return ++calls.kenning, IPH_BOOLEAN(7); },
    [](char *name) { return ++calls.options, calls.lastText = name, &flagByte; },
    [](const char *file, IPH_HANDLE owner) {
      ++calls.show, calls.lastText = file, calls.lastHandle = owner;
    },
    [](const char *a, const char *b, const char *c, int startUp, IPH_HANDLE owner) {
      ++calls.info, calls.lastText = std::string(a) + b + c + std::to_string(startUp);
      calls.lastHandle = owner;
    },
    [](IPH_HANDLE frame, IPH_ULONG menuId, int, char *) {
      ++calls.create, calls.lastNumber = menuId;
      return frame;
    },
    [](IPH_HANDLE menu, IPH_ULONG first, IPH_ULONG second) {
      ++calls.showMenu, calls.lastHandle = menu, calls.lastNumber = first * 1000 + second;
    },
    [](IPH_HANDLE menu) { ++calls.destroy, calls.lastHandle = menu; },
    [](IPH_HANDLE menu, IPH_ULONG command) {
      ++calls.launch, calls.lastHandle = menu, calls.lastNumber = command;
      return IPH_BOOLEAN(1);
    },
};

const IPHTrwEntries neutral = {};

TEST(ToolsRegistration, RegisteredTableAnswers) {
  calls = {};
  iphRegisterTrwEntries(&fake);
  int owner = 0;
  EXPECT_EQ(iphtrw::isBuildKenningEnabled(), 7);
  char name[] = "pay.pxp";
  EXPECT_EQ(iphtrw::getBuildKenningBuildOptions(name), &flagByte);
  EXPECT_EQ(calls.lastText, "pay.pxp");
  iphtrw::showBuildKenning("c:\\p.pxp", &owner);
  EXPECT_EQ(calls.lastText, "c:\\p.pxp");
  EXPECT_EQ(calls.lastHandle, &owner);
  iphtrw::ProductInformation("a", "b", "c", 1, nullptr);
  EXPECT_EQ(calls.lastText, "abc1");
  EXPECT_EQ(iphtrw::HelpCreateMenu(&owner, 42, 0, nullptr), &owner);
  EXPECT_EQ(calls.lastNumber, 42u);
  iphtrw::HelpShowMenu(&flagByte, 3, 4);
  EXPECT_EQ(calls.lastNumber, 3004u);
  iphtrw::HelpDestroyMenu(&owner);
  EXPECT_EQ(calls.lastHandle, &owner);
  EXPECT_EQ(iphtrw::LaunchHelp(&flagByte, 9), 1);
  EXPECT_EQ(calls.lastNumber, 9u);
  EXPECT_EQ(calls.kenning + calls.options + calls.show + calls.info + calls.create +
                calls.showMenu + calls.destroy + calls.launch,
            8);
  iphRegisterTrwEntries(&neutral);
}

TEST(ToolsRegistration, EmptyEntriesAnswerNeutrally) {
  calls = {};
  iphRegisterTrwEntries(&neutral);
  char name[] = "pay.pxp";
  int owner = 0;
  EXPECT_EQ(iphtrw::isBuildKenningEnabled(), 0);
  EXPECT_EQ(iphtrw::getBuildKenningBuildOptions(name), nullptr);
  iphtrw::showBuildKenning("p", &owner);
  iphtrw::ProductInformation("", "", "", 0, &owner);
  EXPECT_EQ(iphtrw::HelpCreateMenu(&owner, 1, 0, nullptr), nullptr);
  iphtrw::HelpShowMenu(&owner, 1, 2);
  iphtrw::HelpDestroyMenu(&owner);
  EXPECT_EQ(iphtrw::LaunchHelp(&owner, 1), 0);
  EXPECT_EQ(calls.kenning + calls.options + calls.show + calls.info + calls.create +
                calls.showMenu + calls.destroy + calls.launch,
            0);
}

TEST(BadEnvironment, TextIdSeverityAndCopy) {
  const IphBadEnvException raised("CONFIG_PATH is not set", 16388, IException::recoverable);
  const IphBadEnvException copy(raised);
  for (const IphBadEnvException *e : {&raised, &copy}) {
    EXPECT_STREQ(e->name(), "IphBadEnvException");
    EXPECT_STREQ(e->text(), "CONFIG_PATH is not set");
    EXPECT_EQ(e->errorId(), 16388u);
    EXPECT_EQ(e->severity(), IException::recoverable);
  }
  try {
    throw copy;
  } catch (const IException &caught) {
    EXPECT_STREQ(caught.name(), "IphBadEnvException");
  }
}

} // namespace
