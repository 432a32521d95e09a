// Storage pools, the message queue and the listing, source records and the token scanner.
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

namespace quil::test {
namespace {

using pp::test::Service;

TEST(Pools, ChunksQuadsAndReuse) {
  QuilFixture f;
  quil::Run &run = f.run();
  STORAGE_POOL pool = spcNewPool(run);
  ASSERT_NE(pool.current, nullptr);
  // Counted once the pool exists, so that the chunk a new pool starts with is left out.
  const int gets = f.compiler().callCount(Service::Get);
  auto *a = static_cast<uint8_t *>(spcAlloc(run, pool, 0));
  auto *b = static_cast<uint8_t *>(spcAlloc(run, pool, 5));
  EXPECT_EQ(b - a, 4); // 0 bytes still take one quad
  // 2049 bytes round up to 513 quads, one more than the 512 of the static chunk, so this request
  // brings a chunk of its own size.
  void *big = spcAlloc(run, pool, 2049);
  ASSERT_NE(big, nullptr);
  EXPECT_EQ(f.compiler().callCount(Service::Get), gets + 1);
  EXPECT_EQ(f.compiler().ledger().back().size,
            static_cast<int32_t>(sizeof(STORAGE_CHUNK)) + 4 * 513);
  spcFreePool(run, pool);
  // The freed chunks serve the next pool without new storage.
  STORAGE_POOL next = spcNewPool(run);
  ASSERT_NE(spcAlloc(run, next, 2049), nullptr);
  EXPECT_EQ(f.compiler().callCount(Service::Get), gets + 1);
  spcFreePool(run, next);
}

TEST(Pools, TheLastTermKeepsOnlyTheStaticChunk) {
  QuilFixture f;
  quil::Run &run = f.run();
  STORAGE_POOL pool = spcNewPool(run);
  // Ten blocks of 250 quads make 2500, well past the 512 of the static chunk, so further chunks
  // have to be got and later given back.
  for (int i = 0; i < 10; ++i)
    ASSERT_NE(spcAlloc(run, pool, 1000), nullptr);
  spcFreePool(run, pool);
  // The services are counted by use and the storage goes back with the last one, so the uses still
  // open are ended here.
  while (run.msg_services_uses > 0)
    msgServicesTerm(run);
  EXPECT_EQ(f.compiler().blocksHeld(), 0u);
  EXPECT_EQ(run.free_list, run.static_chunk);
  EXPECT_EQ(run.free_list->next, nullptr);
}

TEST(Pools, RefusedStorageIsNoStorage) {
  QuilFixture f;
  f.compiler().script(Service::Get, 1, 4);
  STORAGE_POOL pool = spcNewPool(f.run()); // the static chunk serves the message pool only
  // The refusal shows as a null chunk and raises no condition, so a caller has to look at it.
  EXPECT_EQ(pool.current, nullptr);
}

TEST(Messages, InsertsPositionsAndSeverities) {
  QuilFixture f;
  quil::Run &run = f.run();
  // Inserts are queued first and taken by the next queueMessage. A text of 300 characters is cut
  // to 253.
  queueInsert(run, 300, std::string(300, 'x').c_str());
  queueMessage(run, 8, 2);
  EXPECT_EQ(f.queued()[0].inserts[0].size(), 253u);
  issue(run, 12, "same"); // defined with two inserts
  EXPECT_EQ(f.queued()[1].inserts, (std::vector<std::string>{"same", "same"}));
  issue(run, MSG_NO_EXC_STMTS);
  EXPECT_EQ(run.return_code, 8);
  issue(run, 16, "x"); // no definition: dropped
  EXPECT_EQ(f.queued().size(), 3u);
  // The insert of the dropped message has to go too, or it would turn up in the next message.
  EXPECT_EQ(run.pending, 0);
  // The second call adds nothing: the three messages so far become four, and the run stays at 16.
  noStorageCondition(run);
  noStorageCondition(run);
  EXPECT_EQ(f.queued().back().number, 7000);
  EXPECT_EQ(f.queued().size(), 4u);
  EXPECT_EQ(run.return_code, 16);
  issue(run, MSG_SYNTAX, "ignored"); // nothing is queued after the no-storage state
  EXPECT_EQ(f.queued().size(), 4u);
}

TEST(Messages, ListingLines) {
  QuilFixture f;
  // The line number keeps its last five digits, so 123456 shows as 23456. The last argument counts
  // from 0 and is shown from 1.
  listLine(f.run(), "TEXT", 4, 123456, 0);
  listLine(f.run(), "T", 1, 7, 41);
  ASSERT_EQ(f.compiler().listing().size(), 2u);
  EXPECT_EQ(f.compiler().listing()[0], "23456.1   |TEXT");
  EXPECT_EQ(f.compiler().listing()[1], "    7.42  |T");
}

TEST(Messages, PrintedAtTheEnd) {
  QuilFixture f;
  // The message takes its line when it is issued, so the line has to be set first.
  f.run().current_line = 3;
  issue(f.run(), MSG_BAD_OPTION, "W");
  printMessages(f.run());
  ASSERT_EQ(f.compiler().messages().size(), 1u);
  const auto &m = f.compiler().messages()[0];
  EXPECT_EQ(m.number, 6993);
  EXPECT_EQ(m.severity, 2);
  EXPECT_EQ(m.line, 3);
  EXPECT_EQ(m.flags, 0xC0);
  EXPECT_EQ(m.inserts, std::vector<std::string>{"1='W'"});
}

// Reads a source with the prescan's reading mode and answers the tokens.
std::vector<std::pair<int, std::string>> tokens(QuilFixture &f, std::vector<std::string> source) {
  f.compiler().setSource(std::move(source));
  quil::Run &run = f.run();
  run.mode = ReadMode::Input;
  // The scanner works on a record already read, so the first one has to be there before the loop.
  readSourceRecord(run);
  std::vector<std::pair<int, std::string>> out;
  while (!run.end_of_input) {
    scanToken(run);
    if (run.token_kind != TK_NONE)
      out.emplace_back(run.token_kind, run.token);
  }
  return out;
}

TEST(Scanner, TokenKinds) {
  QuilFixture f;
  f.compiler().options().flags = 0;
  // One letter more than an identifier keeps: 64 are scanned and 63 stay.
  const std::string long_name(64, 'L');
  const auto t =
      tokens(f, {" END1 _X END " + long_name + " 12 -> -- rest", " ^= 'a/*b' /* x -- y */ ;"});
  const std::vector<std::pair<int, std::string>> expected = {{TK_IDENT_MIXED, "END1"},
                                                             {TK_IDENT_MIXED, "_X"},
                                                             {TK_IDENT, "END"},
                                                             {TK_IDENT, std::string(63, 'L')},
                                                             {TK_NUMBER, "12"},
                                                             {TK_ARROW, "->"},
                                                             {TK_LINE_COMMENT, "-- rest "},
                                                             {TK_NOT, "^="},
                                                             {TK_QUOTE, "'"},
                                                             {TK_IDENT, "a"},
                                                             {TK_OPERATOR, "/"},
                                                             {TK_OPERATOR, "*"},
                                                             {TK_IDENT, "b"},
                                                             {TK_QUOTE, "'"},
                                                             {TK_COMMENT_OPEN, "/*"},
                                                             {TK_IDENT, "x"},
                                                             {TK_MINUS, "-"},
                                                             {TK_MINUS, "-"},
                                                             {TK_IDENT, "y"},
                                                             {TK_COMMENT_CLOSE, "*/"},
                                                             {TK_SEMICOLON, ";"}};
  EXPECT_EQ(t, expected);
}

TEST(Scanner, AClassThreeCharacterAloneIsOther) {
  QuilFixture f;
  uint8_t classes[256] = {};
  classes[static_cast<uint8_t>('|')] = 1;
  classes[static_cast<uint8_t>('^')] = 2;
  // A class 3 character can continue a word but not start one: # alone is TK_OTHER, while A# is
  // one identifier.
  classes[static_cast<uint8_t>('#')] = 3;
  f.compiler().options().class_table = classes;
  const auto t = tokens(f, {" # A#"});
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].first, TK_OTHER);
  EXPECT_EQ(t[1], (std::pair<int, std::string>{TK_IDENT_MIXED, "A#"}));
}

TEST(Scanner, APersistentReadFailureEndsTheInput) {
  QuilFixture f;
  // The first read succeeds and calls 2 and 3 fail, so trying again does not help, and the input
  // ends with a single 6979.
  f.compiler().script(Service::Input, 2, 8);
  f.compiler().script(Service::Input, 3, 8);
  const auto t = tokens(f, {" A", " B"});
  EXPECT_EQ(t.size(), 1u);
  ASSERT_EQ(f.queued().size(), 1u);
  EXPECT_EQ(f.queued()[0], (Queued{6979, 4, {}}));
}

TEST(Scanner, UnclosedStringsAndCommentsPointAtTheirStart) {
  for (const auto &[source, number] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{" A;", " X = 'open", " B;"}, 6989}, {{" A;", " /* open", " B;"}, 6986}}) {
    QuilFixture f;
    f.compiler().setSource(source);
    quil::Run &run = f.run();
    run.mode = ReadMode::Input;
    readSourceRecord(run);
    while (!run.end_of_input)
      nextSignificantToken(run);
    ASSERT_EQ(f.queued().size(), 1u);
    EXPECT_EQ(f.queued()[0].number, number);
    EXPECT_EQ(run.messages_head->line, 2);
  }
}

TEST(Scanner, ShortRecordsArePaddedToTheMargin) {
  QuilFixture f;
  f.compiler().options().left_margin = 4;
  f.compiler().setSource({"", "AB"});
  // A run of its own, made after the margin is set. The test has to free its records and end its
  // services itself.
  quil::Run run(f.compiler().control(), f.pli());
  msgServicesInit(run);
  readSourceRecord(run);
  ASSERT_NE(run.current_record, nullptr);
  // The empty record is 0 long, so all 4 columns up to the margin are filled with blanks.
  EXPECT_EQ(run.window_length, 4); // left margin - record length
  EXPECT_GE(run.current_record->text_size, run.left_index + run.window_length + 1);
  EXPECT_EQ(std::string(run.current_record->text, 4), "    ");
  freeRecords(run);
  msgServicesTerm(run);
}

} // namespace
} // namespace quil::test
