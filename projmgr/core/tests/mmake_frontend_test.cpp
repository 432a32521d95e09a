// The batch front end's messages, questions and reports on standard output.
#include "orlop_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The batch bodies, with only the run's own operations supplied.
class BatchFrontEnd : public orlop_test::RecordingFrontEnd {
public:
  int queryUser(IPH_ULONG n, char *a, char *b, char *c) override {
    return IPHMMake::queryUser(n, a, b, c);
  }
  void displayMessage(int line, char *text) override { IPHMMake::displayMessage(line, text); }
  void displayMessage(int line, IPH_ULONG n, char *insert, IPH_BOOLEAN first) override {
    IPHMMake::displayMessage(line, n, insert, first);
  }
  void setPrompt(IPHCommandOption value) { options.prompt = value; }
};

TEST(MMakeFrontEnd, BlankStatusLinesPrintNothingAndInsertsStandInFront) {
  BatchFrontEnd frontEnd;
  testing::internal::CaptureStdout();
  frontEnd.displayMessage(2, const_cast<char *>(" "));
  frontEnd.displayMessage(2, const_cast<char *>(""));
  frontEnd.displayMessage(2, nullptr);
  frontEnd.displayMessage(1, const_cast<char *>("text"));
  char insert[] = "makefile";
  frontEnd.displayMessage(1, 11034, insert, 1);
  frontEnd.displayMessage(1, 11034, insert, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "text\nmakefileThe makefile was made.\nThe makefile was made.makefile\n");
}

TEST(MMakeFrontEnd, AMissingStringLeavesTheInsert) {
  BatchFrontEnd frontEnd;
  char insert[] = "makefile";
  testing::internal::CaptureStdout();
  frontEnd.displayMessage(1, 99999, insert, 1);
  frontEnd.displayMessage(1, 99999, nullptr, 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "makefile\n\n");
}

TEST(MMakeFrontEnd, WithoutPromptingTheAnswerIsNo) {
  BatchFrontEnd frontEnd;
  frontEnd.setPrompt(IPHOptionOff);
  char project[] = "p.pxp";
  testing::internal::CaptureStdout();
  EXPECT_EQ(frontEnd.queryUser(17392, project, nullptr, nullptr), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "The makefile of p.pxp was changed since it was made. Write it again?\n"
            "The answer is taken as no.\n");
}

TEST(MMakeFrontEnd, MessagesMoveTheThirdInsertAndReadMissingArguments) {
  BatchFrontEnd frontEnd;
  EXPECT_EQ(frontEnd.createMessage(87, nullptr, nullptr, nullptr, nullptr).str(),
            "A required value is missing.");
  EXPECT_EQ(frontEnd.createMessage(17402, "A", nullptr, "B, C", nullptr).str(),
            "Action A is not connected to the actions B, C.");
}

TEST(MMakeFrontEnd, RecordReportPrintsOnlyWithMessageAndInsert) {
  BatchFrontEnd frontEnd;
  for (IPH_ULONG rc : {17398u, 0u}) {
    auto *record = static_cast<ORLOP_ARG_RC *>(std::calloc(1, sizeof(ORLOP_ARG_RC)));
    record->ulRC = rc;
    record->pvInsertMem = std::malloc(8);
    std::memcpy(record->pvInsertMem, "Compile", 8);
    record->pszInsert1 = static_cast<char *>(record->pvInsertMem);
    testing::internal::CaptureStdout();
    frontEnd.IPHMMake::reportError(record, nullptr, nullptr, nullptr); // frees the record
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              rc != 0 ? "Action Compile names no targets.\n" : "");
  }
}

} // namespace
