/*
 * Checks the texts the base dispatcher reports, the data a CUL_Exception carries and the default
 * assertion output. Dispatcher tests install Assert_Capture first and read the collected reports
 * afterwards.
 */
#include "assert_capture.hpp"
#include "cul/cul_dispatcher.hpp"
#include "cul/cul_exception.hpp"

#include <gtest/gtest.h>

namespace {

TEST(CUL_Dispatcher, BaseOperationsReportTheirText) {
  Assert_Capture capture;
  CUL_Dispatcher d;
  d.deregister_for_sigchld();
  d.flush_queue();
  d.queue_event(nullptr);
  d.register_for_sigchld();
  // The whole vector is compared, so the reports must match in number and order as well as in
  // text.
  EXPECT_EQ(Assert_Capture::reports(),
            (std::vector<std::string>{"Deregister for SIGCHLD not supported by dispatcher",
                                      "Flush queue not supported by dispatcher",
                                      "Queue event not supported by dispatcher",
                                      "Register for SIGCHLD not supported by dispatcher"}));
}

TEST(CUL_Dispatcher, UnusedDispatcherReportsNothing) {
  Assert_Capture capture;
  { CUL_Dispatcher d; }
  EXPECT_TRUE(Assert_Capture::reports().empty());
}

TEST(CUL_Exception, CarriesFileLineAndCode) {
  try {
    CUL_THROW(999);
  } catch (const CUL_Exception &e) {
    EXPECT_EQ(e.code(), 999);
    EXPECT_NE(e.file().find("cul_dispatcher_test"), std::string::npos);
    // The 4 is the distance from this line up to the throw; adding or removing a line between them
    // breaks the check.
    EXPECT_EQ(e.line(), uint32_t(__LINE__ - 4));
  }
  CUL_Exception copy("a.cpp", 12, 14);
  CUL_Exception other = copy;
  EXPECT_EQ(other.file(), "a.cpp");
  EXPECT_EQ(other.code(), 14);
}

TEST(CUL_Assert, DefaultReporterWritesStandardError) {
  // No Assert_Capture is active here, so the report reaches standard error, with a newline added
  // to the text.
  testing::internal::CaptureStderr();
  cul_assert_failed("some fixed text");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "some fixed text\n");
}

} // namespace
