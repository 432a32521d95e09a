/*
 * Checks that each exception class reports its own name, can be caught through its bases, and
 * copies completely. The names are read from temporaries built from a text alone, while the
 * catching test throws one class through ITHROW and receives it at several levels of the
 * hierarchy.
 */
#include <gtest/gtest.h>

#include "iphexcpt.hpp"

#include <string>

namespace {

// The name is copied into a std::string before the temporary exception is destroyed at the end of
// the statement.
template <class T> std::string nameOf() { return T("t").name(); }

TEST(ExceptionFamily, NamesOfEveryClass) {
  const std::pair<std::string, std::string> rows[] = {
      {nameOf<IPHError>(), "IPHError"},
      {nameOf<IPHInternalError>(), "IPHInternalError"},
      {nameOf<IPHBadStateError>(), "IPHBadStateError"},
      {nameOf<IPHNotFoundError>(), "IPHNotFoundError"},
      {nameOf<IPHAlreadyExistsError>(), "IPHAlreadyExistsError"},
      {nameOf<IPHResourceBusyError>(), "IPHResourceBusyError"},
      {nameOf<IPHFileCorruptError>(), "IPHFileCorruptError"},
      {nameOf<IPHIOError>(), "IPHIOError"},
      {nameOf<IPHOpenError>(), "IPHOpenError"},
      {nameOf<IPHReadErrror>(), "IPHReadErrror"},
      {nameOf<IPHWriteError>(), "IPHWriteError"},
      {nameOf<IPHCreateError>(), "IPHCreateError"},
      {nameOf<IPHFoundCPPSLX>(), "IPHFoundCPPSLX"},
      {nameOf<IPHSemaphoreTimeout>(), "IPHSemaphoreTimeout"},
      {nameOf<IPHAlreadyExists>(), "IPHAlreadyExists"},
      {nameOf<IPHInvalidSize>(), "IPHInvalidSize"},
      {nameOf<IPHPJIOFileBusy>(), "IPHPJIOFileBusy"},
      {nameOf<IPHPJIOGeneralReadError>(), "IPHPJIOGeneralReadError"},
  };
  for (const auto &[got, want] : rows)
    EXPECT_EQ(got, want);
}

TEST(ExceptionFamily, CaughtThroughEveryBase) {
  // Each base gets a try block of its own, because a single block would run only the first handler
  // that matches and leave the others untested.
  auto raise = [] { ITHROW(IPHFoundCPPSLX("X.SLX", 0, IException::unrecoverable)); };
  try {
    raise();
  } catch (const IPHIOError &e) {
    EXPECT_STREQ(e.name(), "IPHFoundCPPSLX");
  }
  try {
    raise();
  } catch (const IPHError &e) {
    // Caught by reference, the object keeps its real class; catching by value would slice it to
    // the base.
    EXPECT_STREQ(e.name(), "IPHFoundCPPSLX");
  }
  try {
    raise();
  } catch (const IException &e) {
    EXPECT_STREQ(e.name(), "IPHFoundCPPSLX");
    // The one location comes from ITHROW, which records where the exception was thrown.
    EXPECT_EQ(e.locationCount(), 1u);
  }
  EXPECT_THROW(raise(), IPHFoundCPPSLX);
}

TEST(ExceptionFamily, CopyKeepsTextsIdAndSeverity) {
  IPHNotFoundError original("first", 7, IException::recoverable);
  original.addText("second");
  const IPHNotFoundError copy(original);
  // addText puts the new text in front, so "second" has index 0 and the copy must keep that order.
  ASSERT_EQ(copy.textCount(), 2u);
  EXPECT_STREQ(copy.text(0), "second");
  EXPECT_STREQ(copy.text(1), "first");
  EXPECT_EQ(copy.errorId(), 7u);
  EXPECT_EQ(copy.severity(), IException::recoverable);
  EXPECT_STREQ(copy.name(), "IPHNotFoundError");
}

} // namespace
