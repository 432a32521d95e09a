// Issuing messages: severities, the compiler's confirmation, the records of the message listing,
// and termination at severity 16.
#include "sql_fixture.hpp"

#include <cstring>

namespace sqlpp::test {
namespace {

// A state on the test compiler's control block, as the entry sets it up.
class Messages : public ::testing::Test {
protected:
  void SetUp() override {
    compiler_.setProfile(pp::test::Profile::Strict);
    // The control block belongs to compiler_. The state only points to it, so return codes set
    // through the state can be read back with compiler_.control().
    s_.control = compiler_.control();
    s_.pli = &pli_;
    // Each service block carries its own length. The tests call the message functions directly and
    // run no entry code, so the lengths are filled in here.
    s_.severity.length = PP_LEN_SEVERITY;
    std::memcpy(s_.severity.prefix, "SQL", 3);
    s_.get.length = s_.release.length = PP_LEN_STORAGE;
    s_.message.length = PP_LEN_MESSAGE;
    s_.print.length = PP_LEN_PRINT;
    s_.report.insert_number = 1;
    s_.report.insert_type = PP_INSERT_TEXT;
  }
  // This runs before the fixture's members are destroyed, while the control block and the services
  // that s_ points to still exist.
  void TearDown() override { releaseMessages(s_); }
  // rfind with position 0 matches only at the start of a logged call, so an expectation can leave
  // out the fields at the end of the line.
  bool called(const std::string &prefix) const {
    for (const auto &line : compiler_.calls())
      if (line.rfind(prefix, 0) == 0)
        return true;
    return false;
  }

  pp::test::PpTestCompiler compiler_;
  pp::test::FakePliServices pli_;
  SQLPP_STATE s_;
};

TEST_F(Messages, OwnMessageWithoutCode) {
  s_.line = 12;
  s_.file = 1;
  EXPECT_EQ(issueNumber(s_, 7032), 0);
  EXPECT_TRUE(called("SEVERITY ORX 7032 proposed=0"));
  ASSERT_EQ(s_.own_messages.size(), 1u);
  EXPECT_TRUE(s_.precompiler_messages.empty()); // no formatted text
  listMessages(s_);
  // The line and file stored in the state before the message was issued come back in the record,
  // although the record is only handed over by listMessages.
  EXPECT_TRUE(called("MESSAGE number=7032 severity=0 stmt=0 flags=C0 file=1 line=12"));
}

TEST_F(Messages, OwnSqlCodedDiagnostic) {
  // The value returned and the value listed use different scales: 12 is returned here, and the
  // record below shows severity=3, which is 12 / 4.
  EXPECT_EQ(issueCode(s_, -314, "X"), 12);
  ASSERT_EQ(s_.precompiler_messages.size(), 1u);
  EXPECT_EQ(s_.precompiler_messages[0].text,
            "SQL0314N  The host variable \"X\" is declared incorrectly.");
  listMessages(s_);
  EXPECT_TRUE(called("MESSAGE number=7043 severity=3"));
}

TEST_F(Messages, OptionNumbersBecomeNames) {
  s_.sqlca.sqlcode = 20;
  // The five characters are copied without a terminator, so sqlerrml has to give the length.
  std::memcpy(s_.sqlca.sqlerrmc, "31 62", 5);
  s_.sqlca.sqlerrml = 5;
  issueMessage(s_);
  ASSERT_EQ(s_.precompiler_messages.size(), 1u);
  // The count 18 is needed because the text holds null characters: 10 + 1 for COLLECTION and 6 + 1
  // for INSERT. Without it the string would end at the first null and the second name would go
  // unchecked.
  EXPECT_NE(s_.precompiler_messages[0].text.find(std::string("COLLECTION\0INSERT\0", 18)),
            std::string::npos);
}

TEST_F(Messages, OwnNumberNotListedKeepsTheCodeSeverity) {
  EXPECT_EQ(issueNumber(s_, 7037), 0);
  EXPECT_EQ(issueNumber(s_, 7034), 4);
}

TEST_F(Messages, SeverityTable) {
  // The sign alone does not decide the severity: -92 and -95 give 0, -307 gives 4 like the
  // positive 53, and -204 gives 12. The code is streamed so that a failure names its row.
  for (const auto &[code, severity] : std::vector<std::pair<int16_t, int16_t>>{{-10, 16},
                                                                               {-83, 16},
                                                                               {-4916, 16},
                                                                               {-92, 0},
                                                                               {-95, 0},
                                                                               {0, 0},
                                                                               {-307, 4},
                                                                               {53, 4},
                                                                               {-204, 12},
                                                                               {-1013, 12}})
    EXPECT_EQ(codeSeverity(code), severity) << code;
}

TEST_F(Messages, SevereMessageTerminatesAtOnce) {
  issueCode(s_, -83);
  EXPECT_TRUE(s_.flags & RUN_TERMINATED);
  EXPECT_EQ(compiler_.control()->return_code, 16);
  // A later message still counts but terminates nothing again.
  const size_t calls = compiler_.calls().size();
  issueNumber(s_, 7034);
  EXPECT_LT(compiler_.calls().size() - calls, 4u);
}

TEST_F(Messages, SuppressedSevereMessageStillTerminates) {
  compiler_.script(pp::test::Service::Severity, 1, 4);
  issueCode(s_, -83);
  // Both lists stay empty, so the message itself was dropped. The termination and the return code
  // 16 below therefore cannot depend on a message having been kept.
  EXPECT_TRUE(s_.own_messages.empty() && s_.precompiler_messages.empty());
  EXPECT_TRUE(s_.flags & RUN_TERMINATED);
  EXPECT_EQ(compiler_.control()->return_code, 16);
}

TEST_F(Messages, PasswordsAreMaskedInInserts) {
  // The mask keeps the length of the value, six asterisks for secret and three for abc, and the
  // blank before the parenthesis stays. DB(X) shows that other options are left alone.
  EXPECT_EQ(maskPasswords("DBPWD(secret) DBPW (abc) DB(X)"), "DBPWD(******) DBPW (***) DB(X)");
}

} // namespace
} // namespace sqlpp::test
