// Reports reach the installed sink with number, inserts and position.
#include "fakes/fe_recording_diagnostics.h"

#include <gtest/gtest.h>

namespace orx::fe {
namespace {

TEST(FeDiagnostics, SinkReceivesNumberInsertsAndPosition) {
  testing::RecordingDiagnostics rec;
  feReport(3305, 2, 10, 7, "x", nullptr, "z", 8);
  feReportAtLine(3049, 1, 4, "a");
  ASSERT_EQ(rec.numbers(), (std::vector<int>{3305, 3049}));
  EXPECT_EQ(rec.reports[0].position.fileIndex, 2u);
  EXPECT_EQ(rec.reports[0].position.line, 10u);
  EXPECT_EQ(rec.reports[0].position.column, 7u);
  EXPECT_EQ(rec.insert(0, 0), "x");
  EXPECT_EQ(rec.insert(0, 1), "<none>");
  EXPECT_EQ(rec.insert(0, 2), "z");
  EXPECT_EQ(rec.reports[0].severity, 8u);
  EXPECT_FALSE(rec.reports[1].hasColumn);
  EXPECT_EQ(rec.reports[1].severity, kFeOwnSeverity);
}

TEST(FeDiagnostics, AtTokenUsesThePositionSourceAndSinksNest) {
  // The previous source is kept and put back at the end, so that other tests don't see this fixed
  // position.
  auto prevPos = feSetTokenPositionSource([] {
    return FeSourcePosition{3, 5, 9};
  });
  {
    testing::RecordingDiagnostics outer;
    {
      // The inner recorder takes over as sink until it is destroyed; then the outer one receives
      // reports again. That is why outer holds 3237 alone.
      testing::RecordingDiagnostics inner;
      feReportAtToken(3090, "t");
      ASSERT_EQ(inner.reports.size(), 1u);
      EXPECT_EQ(inner.reports[0].position.line, 5u);
      EXPECT_EQ(inner.reports[0].position.column, 9u);
    }
    feReportNoPosition(3237);
    EXPECT_EQ(outer.numbers(), std::vector<int>{3237});
  }
  feSetTokenPositionSource(std::move(prevPos));
}

} // namespace
} // namespace orx::fe
