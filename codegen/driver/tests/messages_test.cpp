// Messages: catalogs by language, filtering, typed inserts, missing texts,
// and the catalogs checked against glibc's reading of gencat's output.
#include "cgtest/support.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "msgcat.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nl_types.h>
#include <unistd.h>

namespace {

class Messages : public ::testing::Test {
protected:
  void SetUp() override { cgtest::reset_all(); }
  void TearDown() override { cgtest::reset_all(); }

  // Returns what body sends to standard output. The body has to return, so messages that end the
  // process are tested with EXPECT_EXIT instead.
  std::string capture(const std::function<void()> &body) {
    ::testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(Messages, FirstMessageFixesTheDefaultCatalog) {
  msg_set_source_name("u.pli");
  std::string out = capture([] {
    MsgContext *m = msg_get();
    msg_issue(m, MSG_OUT_OF_MEMORY, 8);
    backend_options.source_language = 3; // too late: the catalog stays
    // Inserts are queued before the message is issued and fill its text in that order: the name
    // first, then the offset.
    msg_add_insert(m, "x.w");
    msg_add_insert(m, int64_t{12});
    msg_issue(m, MSG_INVALID_WCODE, 12);
  });
  // Severity 8 prints as "error" and 12 as "severe error". The printed number is 4000 plus the
  // message number, as 17 gives 4017.
  EXPECT_EQ(
      out,
      "u.pli(0:0) : error VUX4006: There is not enough memory to continue.\n"
      "u.pli(0:0) : severe error VUX4017: The intermediate code is not valid (x.w, offset 12).\n");
  EXPECT_STREQ(msg_get()->catalog_name, "ZKPCBE36.CAT");
  EXPECT_EQ(msg_final_severity(), 12u);
}

TEST_F(Messages, LanguageChoosesTheCatalog) {
  const std::pair<int, const char *> cases[] = {
      {3, "ORX"}, {5, "TGV"}, {6, "HMWF"}, {4, "VUX"}, {8, "VUX"}};
  for (auto [language, component] : cases) {
    // The catalog is fixed by the first message, so without a reset the later languages would keep
    // that of the first row. Languages 4 and 8 share the VUX catalog.
    cgtest::reset_all();
    backend_options.source_language = static_cast<uint8_t>(language);
    std::string out = capture([] { msg_issue(msg_get(), MSG_OUT_OF_MEMORY, 12); });
    EXPECT_NE(out.find(std::string(component) + "4006"), std::string::npos) << out;
    EXPECT_NE(msg_get()->catalog, nullptr);
  }
}

TEST_F(Messages, FilteredMessagesStillCount) {
  backend_options.message_level = 2;
  std::string out = capture([] {
    msg_add_insert(msg_get(), "p");
    msg_issue(msg_get(), 29, 4);
  });
  EXPECT_EQ(out, "");
  EXPECT_EQ(msg_final_severity(), 4u);
  // The queued insert is dropped even though nothing was printed; otherwise it would turn up in
  // the next message.
  EXPECT_EQ(msg_get()->insert_count, 0);
}

TEST_F(Messages, SuppressedOpensNoCatalog) {
  backend_options.messages_suppressed = true;
  std::string out = capture([] { msg_issue(msg_get(), MSG_INVALID_WCODE, 12); });
  EXPECT_EQ(out, "");
  EXPECT_EQ(msg_get()->catalog, nullptr);
  EXPECT_EQ(msg_final_severity(), 12u);
  // Suppression removes the text only: a fatal message still ends the process with 16.
  EXPECT_EXIT(msg_fatal(msg_get(), MSG_OUT_OF_MEMORY), ::testing::ExitedWithCode(16), "");
}

TEST_F(Messages, MissingTextPrintsAFixedLineAndGoesOn) {
  msg_set_source_name("u.pli");
  std::string out = capture([] {
    MsgContext *m = msg_get();
    msg_add_insert(m, "abc");
    msg_add_insert(m, int64_t{-5});
    msg_issue(m, 99, 8);
  });
  // Message 99 is in no catalog, so the line is built from the number and the inserts, separated
  // by spaces.
  EXPECT_EQ(out, "u.pli(0:0) : error VUX4099: abc -5\n");
  EXPECT_EQ(msg_final_severity(), 8u);
}

TEST(MsgFormat, TypedInsertsExpandSafely) {
  const MsgInsert args[] = {std::string("text"), int64_t{42}};
  struct Case {
    const char *format;
    const char *want;
  };
  // Inserts are taken in order and printed by their own type, whatever the conversion letter says.
  // In the third row two inserts serve the first two conversions and the other four vanish,
  // leaving the four spaces between them. A conversion without an insert does not even pad, as
  // "%05d" shows.
  const Case cases[] = {
      {"%s=%d", "text=42"},
      {"%d and %s", "text and 42"},               // conversions meet the other type
      {"%s %d %s %x %n%p end", "text 42    end"}, // extra conversions print nothing
      {"%-6s|%5d|%05d", "text  |   42|"},
      {"100%% %c", "100% text"},
      {"%.2s", "te"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(msg_format(c.format, args, 2), c.want) << c.format;
}

TEST(MsgFormat, NumbersAndHex) {
  // A negative number under %u is printed as its 32-bit value, 4294967295 for -1, and a number
  // under %s in decimal.
  const MsgInsert args[] = {int64_t{255}, int64_t{-1}, int64_t{4017}};
  EXPECT_EQ(msg_format("%x %u %s", args, 3), "ff 4294967295 4017");
}

// Each catalog, compiled by gencat and read back with catopen/catgets, gives
// the texts the stand-in reads from the source.
TEST(Catalogs, AgreeWithGencat) {
  std::string src = std::string(std::getenv("ORX_SOURCE_DIR")) + "/codegen/driver/messages/";
  for (const char *name : {"ORXBEENU.CAT", "TGVCEN$B.CAT", "HMWFBE.CAT", "ZKPCBE36.CAT"}) {
    SCOPED_TRACE(name);
    std::string out = cgtest::temp_dir() + "/compiled.cat";
    // gencat merges into a catalog that already exists, and the four catalogs share this one
    // output name. Without the removal, texts of the catalog before could stay in the file.
    std::filesystem::remove(out);
    std::string cmd = "gencat '" + out + "' '" + src + name + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    nl_catd glibc = catopen(out.c_str(), NL_CAT_LOCALE);
    ASSERT_NE(glibc, (nl_catd)-1);
    msgcat_t ours = msgcat_open((src + name).c_str());
    ASSERT_NE(ours, nullptr);
    // catgets returns this very pointer when it has no such message, so the check below compares
    // addresses, not texts.
    const char *missing = "\x01";
    for (int n : {1,  3,  4,  5,  6,  7,  9,  10, 11, 13, 14, 15, 16, 17,
                  18, 19, 20, 21, 22, 23, 24, 26, 29, 30, 31, 32, 33, 35}) {
      const char *want = catgets(glibc, 1, n, missing);
      const char *got = msgcat_get(ours, 1, n);
      ASSERT_NE(want, missing) << n;
      ASSERT_NE(got, nullptr) << n;
      EXPECT_STREQ(got, want) << n;
    }
    catclose(glibc);
    msgcat_close(ours);
  }
}

} // namespace

namespace {

// The code generator's message 17 names the input and the reader's offset,
// or "(N/A)" before any input is open.
TEST_F(Messages, GeneratorRefusalNamesInputAndOffset) {
  // expected is a regular expression, hence the escaped brackets. The second row shows two pairs:
  // "(N/A)" carries its own inside those of the message.
  const struct {
    InputPosition position;
    const char *expected;
  } cases[] = {
      {[](std::string &file, uint64_t &offset) {
         file = "x.w";
         offset = 312;
       },
       "VUX4017: The intermediate code is not valid \\(x\\.w, offset 312\\)\\."},
      {nullptr, "VUX4017: The intermediate code is not valid \\(\\(N/A\\), offset 0\\)\\."},
  };
  for (const auto &c : cases) {
    msg_set_source_name("u.pli");
    msg_set_input_position(c.position);
    EXPECT_EXIT(
        {
          dup2(2, 1); // the message goes to stdout
          msg_cannot_generate();
        },
        ::testing::ExitedWithCode(16), c.expected);
  }
}

} // namespace
