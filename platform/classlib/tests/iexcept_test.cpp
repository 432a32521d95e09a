/*
 * Pins down what an IException carries: a stack of texts with the newest at index 0, an error id,
 * a severity, and locations kept in the order they were added. Later tests throw the derived
 * types, directly or through the macros, and check that type, name and locations survive being
 * caught as the base, traced or rethrown.
 */
#include "iexcept.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(IException, TextsStackNewestFirst) {
  IException error("first", 7, IException::recoverable);
  EXPECT_EQ(error.textCount(), 1u);
  EXPECT_STREQ(error.text(), "first");
  EXPECT_EQ(error.errorId(), 7u);
  EXPECT_TRUE(error.isRecoverable());
  // addText pushes a new entry at index 0 and moves "first" to 1; appendText and setText then
  // change just the newest entry.
  error.addText("second");
  error.appendText(" more");
  EXPECT_EQ(error.textCount(), 2u);
  EXPECT_STREQ(error.text(0), "second more");
  EXPECT_STREQ(error.text(1), "first");
  // An index past the end gives a null pointer, as it does for locations.
  EXPECT_EQ(error.text(2), nullptr);
  error.setText("replaced");
  EXPECT_STREQ(error.text(0), "replaced");
  EXPECT_STREQ(error.text(1), "first");
  error.setErrorId(9).setSeverity(IException::unrecoverable);
  EXPECT_EQ(error.errorId(), 9u);
  EXPECT_FALSE(error.isRecoverable());
}

TEST(IException, NoTextAndEmptyText) {
  // A null text adds no entry, while the empty string below counts as one.
  IException none(nullptr);
  EXPECT_EQ(none.textCount(), 0u);
  EXPECT_EQ(none.text(), nullptr);
  // With no entry to extend, appendText creates the first.
  none.appendText("x");
  EXPECT_STREQ(none.text(), "x");
  IException empty("");
  EXPECT_EQ(empty.textCount(), 1u);
  EXPECT_STREQ(empty.text(), "");
  EXPECT_EQ(empty.errorId(), 0u);
  EXPECT_FALSE(empty.isRecoverable());
}

TEST(IException, LocationsInOrderAndCopied) {
  IException error("t");
  EXPECT_EQ(error.locationCount(), 0u);
  EXPECT_EQ(error.locationAtIndex(0), nullptr);
  error.addLocation(IExceptionLocation("a.cpp", "f()", 10));
  // Null names are accepted and read back as empty strings.
  error.addLocation(IExceptionLocation(nullptr, nullptr, 0));
  ASSERT_EQ(error.locationCount(), 2u);
  EXPECT_STREQ(error.locationAtIndex(0)->fileName(), "a.cpp");
  EXPECT_STREQ(error.locationAtIndex(0)->functionName(), "f()");
  EXPECT_EQ(error.locationAtIndex(0)->lineNumber(), 10u);
  EXPECT_STREQ(error.locationAtIndex(1)->fileName(), "");
  EXPECT_EQ(error.locationAtIndex(2), nullptr);

  // The copy has its own lists: what is added to error afterwards must not show up in it.
  IException copy(error);
  error.addText("later");
  error.addLocation(IExceptionLocation("b", "g", 1));
  EXPECT_EQ(copy.textCount(), 1u);
  EXPECT_EQ(copy.locationCount(), 2u);
  EXPECT_STREQ(copy.locationAtIndex(0)->fileName(), "a.cpp");
}

TEST(IException, FamilyNamesSurviveCatchAsBase) {
  // Pairs a class name with a function that throws that class; lambdas without captures convert to
  // the plain function pointer.
  struct Case {
    const char *name;
    void (*raise)();
  };
  const Case cases[] = {
      {"IException", [] { throw IException("x"); }},
      {"IAccessError", [] { throw IAccessError("x"); }},
      {"IAssertionFailure", [] { throw IAssertionFailure("x"); }},
      {"IDeviceError", [] { throw IDeviceError("x"); }},
      {"IInvalidParameter", [] { throw IInvalidParameter("x"); }},
      {"IInvalidRequest", [] { throw IInvalidRequest("x"); }},
      {"IResourceExhausted", [] { throw IResourceExhausted("x"); }},
      {"IOutOfMemory", [] { throw IOutOfMemory("x"); }},
      {"IOutOfSystemResource", [] { throw IOutOfSystemResource("x"); }},
  };
  for (const auto &c : cases) {
    try {
      c.raise();
      FAIL() << c.name;
    } catch (const IException &error) {
      EXPECT_STREQ(error.name(), c.name);
      EXPECT_STREQ(error.text(), "x");
    }
  }
  // Out-of-memory errors can also be caught as the wider IResourceExhausted.
  EXPECT_THROW(throw IOutOfMemory("m"), IResourceExhausted);
}

// Keeps a copy of each trace line, so nothing depends on the buffer after write returns.
struct Recorder : IException::TraceFn {
  std::vector<std::string> lines;
  void write(const char *buffer) override { lines.emplace_back(buffer); }
};

TEST(IException, ThrowMacroAddsLocationAndLogs) {
  Recorder recorder;
  // The recorder is a local object, so the previous trace function is kept and put back before the
  // recorder goes away.
  IException::TraceFn *previous = IException::setTraceFunction(recorder);
  unsigned long line = 0;
  try {
    // ITHROW must stay on the line directly below, or the expected number no longer matches.
    line = __LINE__ + 1;
    ITHROW(IAccessError("no access", 5));
  } catch (const IAccessError &error) {
    ASSERT_EQ(error.locationCount(), 1u);
    EXPECT_EQ(error.locationAtIndex(0)->lineNumber(), line);
    EXPECT_NE(std::string(error.locationAtIndex(0)->fileName())
                  .find("iexcept_test.cpp"),
              std::string::npos);
    EXPECT_EQ(error.errorId(), 5u);
  }
  // The previous function may be null and is then not dereferenced; the pointer form clears the
  // setting instead.
  if (previous)
    IException::setTraceFunction(*previous);
  else
    IException::setTraceFunction(nullptr);
  ASSERT_FALSE(recorder.lines.empty());
  EXPECT_EQ(recorder.lines[0], "IAccessError exception thrown.");
  // The message text may be on any of the recorded lines, so all are searched.
  bool sawText = false;
  for (const auto &l : recorder.lines)
    sawText |= l.find("no access") != std::string::npos;
  EXPECT_TRUE(sawText);
}

TEST(IException, RethrowKeepsTypeAndAddsLocation) {
  try {
    try {
      throw IInvalidRequest("inner");
    } catch (IException &error) {
      // error is seen here as an IException, yet the outer handler must catch IInvalidRequest. A
      // plain "throw error" would copy just the base part and lose the type.
      IRETHROW(error);
    }
  } catch (const IInvalidRequest &error) {
    // The first throw bypassed ITHROW and recorded no location, so the single one comes from the
    // rethrow.
    EXPECT_EQ(error.locationCount(), 1u);
    return;
  }
  FAIL();
}

TEST(IException, AssertMacros) {
  int value = 1;
  // A true condition passes quietly. A false one raises IInvalidParameter from IASSERTPARM and
  // IInvalidRequest from IASSERTSTATE.
  EXPECT_NO_THROW(IASSERTPARM(value == 1));
  EXPECT_THROW(IASSERTPARM(value == 2), IInvalidParameter);
  EXPECT_THROW(IASSERTSTATE(value == 2), IInvalidRequest);
}

} // namespace
