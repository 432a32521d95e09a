// Record files of the RDX access method against the stand-in RDX library
// bound by name: the calls each statement makes, reply codes turned into
// conditions, retries while a file or record is in use, and the opener.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"
#include "win32/time.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using plitest::FileWatch;
using plitest::PliEnvironment;
using plitest::PliFile;
using plitest::readFile;
using plitest::ScopedEnv;
using plitest::tempPath;

constexpr uint32_t kSequential = PLI_ATTR_RECORD | PLI_ATTR_SEQUENTIAL;
constexpr uint32_t kSequentialKeyed = kSequential | PLI_ATTR_KEYED;
constexpr uint32_t kDirect = PLI_ATTR_RECORD | PLI_ATTR_DIRECT | PLI_ATTR_KEYED;
// These flags go to keyed() beside the operation code. KEY, KEYFROM and KEYTO tell how the key
// string is used: the first two pass a key in, while KEYTO returns the key of the record read.
constexpr uint32_t kInto = 0x2000 | PLI_STMT_INTO;
constexpr uint32_t kKeyInto = 0x2000 | PLI_STMT_INTO | PLI_STMT_KEY;
constexpr uint32_t kWriteFrom = 0x200 | PLI_STMT_FROM;
constexpr uint32_t kKeyFrom = kWriteFrom | PLI_STMT_KEYFROM;
using Codes = std::vector<int32_t>;

struct Rdx : plitest::FakeLibrary {
  Rdx() : FakeLibrary(RDX_LIBRARY) {}
  std::string trace() { return get<const char *(*)()>("fakeRdxTrace")(); }
  // Empties the trace but keeps the files, so a test can clear it halfway and still read the
  // records written earlier.
  void clear() { get<void (*)()>("fakeRdxClear")(); }
  // Makes one later call of the entry answer with the code. Forcing the same entry twice makes two
  // calls fail, and the next one works normally.
  void force(const char *entry, uint16_t code) {
    get<void (*)(const char *, uint16_t)>("fakeRdxForce")(entry, code);
  }
  std::string records(const std::string &name) {
    return get<const char *(*)(const char *)>("fakeRdxRecords")(name.c_str());
  }
};

// The organization is 0 for consecutive, 32 for relative and 64 for keyed files.
PliEnvironment organization(uint8_t org) {
  PliEnvironment e;
  e.organization = org;
  return e;
}

TEST(RdxFiles, WithoutTheLibraryConsecutiveFilesAreNative) {
  // googletest runs the tests of a suite in the order they are defined unless told to shuffle, so
  // this one has to stay first.
  ASSERT_EQ(ORXPPTCA[9] & 0x40, 0); // this test runs before any enabling
  const std::string path = tempPath("rdx_native.txt");
  std::remove(path.c_str());
  ScopedEnv dd("DD:RN", path + ",amthd(rdx),type(lf),append(n)");
  PliFile f("RN", kSequential, organization(0));
  FileWatch watch(f);
  EXPECT_TRUE(watch
                  .run([&] {
                    f.open(PLI_ATTR_OUTPUT);
                    f.write("NATIVE");
                  })
                  .empty());
  // A consecutive file opens despite amthd(rdx) and is written natively, with the LF line end of
  // type(lf).
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(f.fcb()->access_method, 0x20);
  f.close(true);
  EXPECT_EQ(readFile(path), "NATIVE\n");
  // A keyed file has no such fallback: its open fails with code 99 and subcode 21.
  PliFile g("RN", kDirect, organization(64));
  FileWatch g_watch(g);
  EXPECT_EQ(g_watch.run([&] { g.open(PLI_ATTR_INPUT); }), (Codes{99}));
  EXPECT_EQ(g_watch.subcode_value, 21);
}

TEST(RdxFiles, SequentialFilesAppendAndReadInOrder) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  rdx.clear();
  ScopedEnv dd("DD:RS", "SEQ.DAT,amthd(rdx),recsize(12)");
  PliFile f("RS", kSequentialKeyed, organization(0));
  FileWatch watch(f);
  EXPECT_TRUE(watch.run([&] {
    f.open(PLI_ATTR_OUTPUT);
    f.write("ONE");
    f.write("TWO");
    // Thirteen characters against recsize(12): the statement raises 22, but the first 12 are still
    // written, as the trace shows.
    f.write(std::string(13, 'L')); // cut to the record length
  }) == (Codes{22}));
  f.close();
  // An OUTPUT file is kept by default (APPEND(Y)): the new one is created.
  EXPECT_EQ(rdx.trace(), "RDXQueryPathInfo SEQ.DAT\n"
                         "RDXCreateRecFile SEQ.DAT 5179 12 5169 0\nRDXOpen SEQ.DAT 0x1407 0x42 1\n"
                         "RDXInsertRecEOF 1026 ONE\nRDXInsertRecEOF 1026 TWO\n"
                         "RDXInsertRecEOF 1026 LLLLLLLLLLLL\nRDXClose\n");
  // APPEND(Y) keeps the file and positions at its end.
  ScopedEnv append("DD:RS", "SEQ.DAT,amthd(rdx)");
  rdx.clear();
  f.open(PLI_ATTR_OUTPUT);
  watch.run([&] { f.write("FOUR"); });
  f.close();
  EXPECT_EQ(rdx.trace(), "RDXQueryPathInfo SEQ.DAT\nRDXOpen SEQ.DAT 0x1407 0x42 1\nRDXSetEOF\n"
                         "RDXInsertRecEOF 1026 FOUR\nRDXClose\n");
  // Four records are in the file, so the fifth read of the loop meets the end and raises 70.
  f.open(PLI_ATTR_INPUT);
  std::vector<std::string> got;
  EXPECT_EQ(watch.run([&] {
    for (int i = 0; i < 5; ++i) {
      // A short record leaves the rest of the variable alone, so the first dot marks where the
      // record ended. The third record fills all 12 bytes; find then returns npos and substr takes
      // the whole string.
      std::string record(12, '.'), number(4, '#');
      f.keyed(PLI_OP_READ, number, &record, kInto | PLI_STMT_KEYTO);
      int32_t n = 0;
      // For this consecutive file KEYTO returns the record number as a four byte binary integer,
      // not as characters.
      std::memcpy(&n, number.data(), 4);
      got.push_back(std::to_string(n) + record.substr(0, record.find('.')));
    }
  }),
            (Codes{22, 22, 22, 70})); // shorter records into a nonvarying variable
  EXPECT_EQ(got[0], "1ONE");
  EXPECT_EQ(got[2], "3LLLLLLLLLLLL");
  EXPECT_EQ(got[3], "4FOUR");
  f.close(true);

  // APPEND(N) replaces the file.
  ScopedEnv replace("DD:RS", "SEQ.DAT,amthd(rdx),recsize(12),append(n)");
  rdx.clear();
  f.open(PLI_ATTR_OUTPUT);
  f.close(true);
  // The old file is deleted before the path is queried, so the query finds nothing and a new file
  // is created.
  EXPECT_EQ(rdx.trace(), "RDXDelete SEQ.DAT\nRDXQueryPathInfo SEQ.DAT\n"
                         "RDXCreateRecFile SEQ.DAT 5179 12 5169 0\nRDXOpen SEQ.DAT 0x1407 0x42 1\n"
                         "RDXClose\n");
  EXPECT_EQ(rdx.records("SEQ.DAT"), "");
}

TEST(RdxFiles, AnExistingFileMustMatchTheDeclaration) {
  ASSERT_EQ(pliEnableRdx(), 1);
  {
    // Creates the file the cases are opened against: consecutive, with 8 byte records.
    ScopedEnv dd("DD:RM", "MATCH.DAT,amthd(rdx),recsize(8)");
    PliFile out("RM", kSequential, organization(0));
    out.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(out.fcb(), nullptr);
    out.close(true);
  }
  struct Case {
    const char *options;
    uint8_t organization;
    uint32_t attributes;
    Codes codes;
  } cases[] = {
      {",recsize(8)", 0, kSequential, {}},
      {",recsize(9)", 0, kSequential, {91}}, // another record length
      {"", 64, kDirect, {82}},               // not a keyed file
      {"", 32, kDirect, {82}},               // not a relative file
      {"", 0, PLI_ATTR_STREAM, {}},          // stream files read the records
  };
  for (const Case &c : cases) {
    ScopedEnv dd("DD:RM", std::string("MATCH.DAT,amthd(rdx)") + c.options);
    PliFile f("RM", c.attributes, organization(c.organization));
    FileWatch watch(f);
    EXPECT_EQ(watch.run([&] { f.open(PLI_ATTR_INPUT); }), c.codes) << c.options;
    // A refused open leaves no control block, so the block must exist exactly when no condition is
    // expected.
    EXPECT_EQ(f.fcb() != nullptr, c.codes.empty()) << c.options;
    f.close(true);
  }
}

TEST(RdxFiles, DirectFilesByRecordNumber) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  rdx.clear();
  ScopedEnv dd("DD:RD", "DIRECT.DAT,amthd(rdx),recsize(4),reccount(5),type(fixed)");
  PliFile f("RD", kDirect, organization(32));
  FileWatch watch(f);
  f.open(PLI_ATTR_OUTPUT);
  ASSERT_NE(f.fcb(), nullptr);
  // The keys 3 and "  3" name the same record, so the second WRITE is a duplicate and raises 52.
  // The key 3x is not a number and raises 54 without storing anything.
  std::string three = "3", again = "  3", data = "DATA", next = "NEXT", bad = "3x", nine = "9";
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_WRITE, three, &data, kKeyFrom);
    f.keyed(PLI_OP_WRITE, again, &data, kKeyFrom);
    f.write(next); // numbered after the current record
    f.keyed(PLI_OP_WRITE, bad, &data, kKeyFrom);
  }),
            (Codes{52, 54}));
  // A key that is no number has no record number for ONKEY.
  EXPECT_EQ(watch.onkeys, (std::vector<std::string>{"         3", "          "}));
  f.close();
  EXPECT_EQ(rdx.records("DIRECT.DAT"), "3 DATA\n4 NEXT\n");
  rdx.clear();
  ScopedEnv update("DD:RD", "DIRECT.DAT,amthd(rdx)");
  f.open(PLI_ATTR_UPDATE);
  std::string into(4, '#');
  // Record 3 is read, deleted and asked for again, and record 9 never existed, so both later reads
  // raise 51. They leave the variable alone, which is why it still holds DATA.
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_READ, three, &into, kKeyInto);
    f.keyed(PLI_OP_DELETE, three, nullptr, 0x800 | PLI_STMT_KEY);
    f.keyed(PLI_OP_READ, three, &into, kKeyInto);
    f.keyed(PLI_OP_READ, nine, &into, kKeyInto);
  }),
            (Codes{51, 51}));
  EXPECT_EQ(into, "DATA");
  // A DELETE takes two calls: the record is first found by its number, then deleted at that
  // position. The reads need one call each.
  EXPECT_EQ(rdx.trace(), "RDXQueryPathInfo DIRECT.DAT\nRDXOpen DIRECT.DAT 0x1407 0x4F 1\n"
                         "RDXSetRecNum 257 3\nRDXSetRecNum 33 3\nRDXDeleteRec\n"
                         "RDXSetRecNum 257 3\nRDXSetRecNum 257 9\n");
  f.close(true);
}

TEST(RdxFiles, ReadIgnoreOnADirectFileSkipsByNumberOnly) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  rdx.clear();
  ScopedEnv dd("DD:RI", "SKIP.DAT,amthd(rdx),recsize(4),reccount(5),type(fixed),append(n)");
  {
    PliFile out("RI", kDirect, organization(32));
    out.open(PLI_ATTR_OUTPUT);
    // Number 3 is left out so that the skipping has a gap to cross.
    for (std::string key : {"1", "2", "4", "5"}) {
      std::string data = "R" + key;
      out.keyed(PLI_OP_WRITE, key, &data, kKeyFrom);
    }
    out.close(true);
  }
  for (bool update : {false, true}) {
    PliFile f("RI", kSequentialKeyed, organization(32));
    FileWatch watch(f);
    f.open(update ? PLI_ATTR_UPDATE : PLI_ATTR_INPUT);
    // Cleared after the open, so that the trace holds the calls of the skips and the read alone.
    rdx.clear();
    std::string number(10, '#'), into(4, '#');
    EXPECT_EQ(watch.run([&] {
      f.ignore(2); // records 1 and 2; 3 does not exist
      f.keyed(PLI_OP_READ, number, &into, kInto | PLI_STMT_KEYTO);
    }),
              (Codes{22})); // a record shorter than the variable
    // The record R4 has two bytes and the variable four, so only the first two are compared.
    EXPECT_EQ(into.substr(0, 2), "R4");
    EXPECT_EQ(number, "         4");
    const std::string skip = update ? "RDXSetNextRec 35\n" : "RDXSetNextRec 34\n";
    EXPECT_EQ(rdx.trace(), skip + skip + "RDXSetNextRec\n") << update;
    // Past the last record: ENDFILE, and the file is at its end.
    EXPECT_EQ(watch.run([&] { f.ignore(3); }), (Codes{70})) << update;
    f.close(true);
  }
}

TEST(RdxFiles, SequentialPrintControlCharactersBecomeLineEnds) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  PliEnvironment e = organization(0);
  e.flags[0] = 0x04; // CTLASA
  // With asa(y) the control characters are stored as they are; without it they are turned into
  // line controls.
  for (bool kept : {false, true}) {
    rdx.clear();
    ScopedEnv dd("DD:RC",
                 std::string("CTL.DAT,amthd(rdx),recsize(12),append(n)") + (kept ? ",asa(y)" : ""));
    PliFile f("RC", kSequential, e);
    f.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(f.fcb(), nullptr);
    for (const char *r : {"1PAGE", " LINE", "+OVER", "0TWO", "-THREE", "XODD"})
      f.write(r);
    f.close(true);
    // 1 becomes a form feed, a blank CRLF, + a lone CR, 0 CRLF and one more LF, - CRLF and two
    // more. The unknown X is treated like -. The longest result, four control bytes and THREE, is
    // 9 bytes and fits the 12 byte record.
    EXPECT_EQ(rdx.records("CTL.DAT"),
              kept ? "1 1PAGE\n2  LINE\n3 +OVER\n4 0TWO\n5 -THREE\n6 XODD\n"
                   : "1 \fPAGE\n2 \r\nLINE\n3 \rOVER\n4 \r\n\nTWO\n5 \r\n\n\nTHREE\n"
                     "6 \r\n\n\nODD\n")
        << kept;
  }
}

TEST(RdxFiles, KeyedFilesKeepTheirKeys) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  rdx.clear();
  {
    ScopedEnv dd("DD:RK", "KEYED.DAT,amthd(rdx),recsize(10),keylength(3),keyloc(2)");
    PliFile out("RK", kSequentialKeyed, organization(64));
    FileWatch watch(out);
    out.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(out.fcb(), nullptr);
    // With keylength(3) and keyloc(2) the key takes bytes 2 to 4, so KEYFROM replaces the xxx in
    // the record: AAA gives -AAA-data.
    std::string k1 = "AAA", k2 = "CCC", k3 = "BBB", r = "-xxx-data";
    EXPECT_EQ(watch.run([&] {
      // Sequential output needs ascending keys. BBB after CCC raises 53 before the library is
      // called, so the trace has no insert for it. The second CCC does reach the library, whose
      // reply becomes 52.
      out.keyed(PLI_OP_WRITE, k1, &r, kKeyFrom);
      out.keyed(PLI_OP_WRITE, k2, &r, kKeyFrom);
      out.keyed(PLI_OP_WRITE, k3, &r, kKeyFrom);
      out.keyed(PLI_OP_WRITE, k2, &r, kKeyFrom);
    }),
              (Codes{53, 52}));
    out.close(true);
  }
  EXPECT_EQ(rdx.trace(), "RDXQueryPathInfo KEYED.DAT\n"
                         "RDXCreateRecFile KEYED.DAT 5150 10 5169 0 key 3,2\n"
                         "RDXOpen KEYED.DAT 0x1406 0x42 1\nRDXSetKeyLast\n"
                         "RDXInsertRecKey -AAA-data\nRDXInsertRecKey -CCC-data\n"
                         "RDXInsertRecKey -CCC-data\nRDXClose\n");
  EXPECT_EQ(rdx.records("KEYED.DAT"), "-AAA-data\n-CCC-data\n");

  ScopedEnv dd("DD:RK", "KEYED.DAT,amthd(rdx)");
  PliEnvironment e = organization(64);
  e.flags[1] = 0x20; // GENKEY
  PliFile f("RK", kSequentialKeyed, e);
  FileWatch watch(f);
  f.open(PLI_ATTR_UPDATE);
  ASSERT_NE(f.fcb(), nullptr);
  // The DD statement names no key length this time; the 3 comes from the existing file.
  EXPECT_EQ(f.fcb()->key_length, 3);
  rdx.clear();
  // With GENKEY a shorter key finds a record that begins with it: CC finds CCC, while B finds
  // nothing and raises 51. The 22 comes from reading a 9 byte record into 10 bytes.
  std::string c = "CC", b = "B", into(10, '#'), changed = "-ZZZ-new";
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_READ, c, &into, kKeyInto);
    // The new record says ZZZ where the key is, but CCC is put back before the call, so a REWRITE
    // cannot change the key.
    f.rewrite(changed); // the stored key stays
    f.keyed(PLI_OP_READ, b, &into, kKeyInto);
  }),
            (Codes{22, 51}));
  // ONKEY is the statement's key: a generic key keeps its own length.
  EXPECT_EQ(watch.onkeys, (std::vector<std::string>{"CC", "B"}));
  EXPECT_EQ(rdx.trace(), "RDXSetKey 1 CC generic\nRDXModifyRec 512 -CCC-new\n"
                         "RDXSetKey 1 B generic\n");
  EXPECT_EQ(rdx.records("KEYED.DAT"), "-AAA-data\n-CCC-new\n");
  f.close(true);
}

TEST(RdxFiles, RecordsInUseAreRetried) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  {
    ScopedEnv dd("DD:RU", "USE.DAT,amthd(rdx),recsize(4),reccount(2)");
    PliFile out("RU", kDirect, organization(32));
    out.open(PLI_ATTR_OUTPUT);
    out.write("ABCD");
    out.close(true);
  }
  rdx.clear();
  ScopedEnv dd("DD:RU", "USE.DAT,amthd(rdx),retry(3),delay(50)");
  PliFile f("RU", kDirect, organization(32));
  FileWatch watch(f);
  // The test drives the clock and sleeping moves it forward, so the delays can be measured exactly
  // without real waiting.
  OrxClockDrive(TRUE);
  OrxClockSleepAdvances(TRUE);
  DWORD start = GetTickCount();
  // Two refusals cost two delays of 50 and the third try opens the file, hence the 100 checked
  // below.
  rdx.force("RDXOpen", 4621);
  rdx.force("RDXOpen", 4621);
  f.open(PLI_ATTR_INPUT);
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(GetTickCount() - start, 100u);
  start = GetTickCount();
  std::string one = "1", into(4, '#');
  rdx.clear();
  // Four refusals use up the first try and all of retry(3). Three delays of 50 lie between the
  // four calls, which gives 150, and then 1011 is raised.
  for (int i = 0; i < 4; ++i)
    rdx.force("RDXSetRecNum", 4621);
  EXPECT_EQ(watch.run([&] { f.keyed(PLI_OP_READ, one, &into, kKeyInto); }), (Codes{1011}));
  EXPECT_EQ(GetTickCount() - start, 150u);
  EXPECT_EQ(rdx.trace(), "RDXSetRecNum 0 1\nRDXSetRecNum 0 1\nRDXSetRecNum 0 1\n"
                         "RDXSetRecNum 0 1\n"); // the first try and three retries
  // Once the record is free the read works.
  EXPECT_TRUE(watch.run([&] { f.keyed(PLI_OP_READ, one, &into, kKeyInto); }).empty());
  EXPECT_EQ(into, "ABCD");
  // The clock is shared, so it is given back before later tests use it.
  OrxClockSleepAdvances(FALSE);
  OrxClockDrive(FALSE);
  f.close(true);
}

TEST(RdxFiles, ReplyCodesBecomeConditions) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  // Each case names the call that fails, its reply code and the codes the statement must raise.
  // The same reply can differ by direction: 0x1215 gives 42 on a read and 41 on a write. A reply
  // such as 0x7777 ends as 1011.
  struct Case {
    uint8_t organization;
    const char *entry;
    uint16_t code;
    bool write;
    Codes codes;
  } cases[] = {
      {32, "RDXSetRecNum", 0x1232, false, {1003}}, {32, "RDXSetRecNum", 0x124E, false, {1011}},
      {32, "RDXSetRecNum", 0x1215, false, {42}},   {32, "RDXInsertRecNum", 0x1215, true, {41}},
      {32, "RDXSetRecNum", 0x121E, false, {56}},   {0, "RDXInsertRecEOF", 0x120C, true, {1022}},
      {0, "RDXSetNextRec", 0x1259, false, {1003}}, {64, "RDXSetKey", 0x1208, false, {59}},
      {64, "RDXSetKey", 0x123B, false, {1003}},    {64, "RDXInsertRecKey", 0x122D, true, {23}},
      {64, "RDXSetKey", 0x7777, false, {1011}},
  };
  int n = 0;
  for (const Case &c : cases) {
    // Each case gets a file of its own, so one case's records or errors cannot reach the next.
    const std::string name = "STATUS" + std::to_string(n++);
    ScopedEnv dd("DD:RC", name + ",amthd(rdx),recsize(6),keylength(2),keyloc(1),reccount(9)");
    const uint32_t attributes = c.organization == 0 ? kSequential : kDirect;
    PliFile f("RC", attributes, organization(c.organization));
    FileWatch watch(f);
    f.open(PLI_ATTR_UPDATE | PLI_ATTR_OUTPUT);
    f.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(f.fcb(), nullptr) << name;
    std::string k = "K1", r = "K1data";
    // One record is written first, so a reading case fails by the forced reply and not for want of
    // a record.
    if (c.organization == 0)
      f.write(r);
    else
      f.keyed(PLI_OP_WRITE, k = c.organization == 32 ? "1" : "K1", &r, kKeyFrom);
    f.close();
    f.open(PLI_ATTR_UPDATE);
    ASSERT_NE(f.fcb(), nullptr) << name;
    // Forced only after the file is open again, so the reply waits for the statement under test.
    rdx.force(c.entry, c.code);
    // The second record has another number or key, so that a write cannot fail as a duplicate
    // instead.
    std::string into(6, '#'), k2 = c.organization == 32 ? "2" : "K2", r2 = "K2data";
    EXPECT_EQ(watch.run([&] {
      // Picks the statement that leads to the forced entry: write or read, with a key unless the
      // file is consecutive.
      if (c.write && c.organization == 0)
        f.write(r2);
      else if (c.write)
        f.keyed(PLI_OP_WRITE, k2, &r2, kKeyFrom);
      else if (c.organization == 0)
        into = f.read(6);
      else
        f.keyed(PLI_OP_READ, k, &into, kKeyInto);
    }),
              c.codes)
        << name << " " << c.entry;
    // A transmission error of a WRITE leaves the file unusable.
    if (c.codes == Codes{41}) {
      EXPECT_EQ(watch.run([&] { f.keyed(PLI_OP_READ, k, &into, kKeyInto); }), (Codes{1003}));
    }
    f.close(true);
    rdx.clear();
  }
}

} // namespace

namespace {

constexpr uint32_t kStreamOut = PLI_ATTR_STREAM | PLI_ATTR_OUTPUT;
constexpr uint32_t kStreamIn = PLI_ATTR_STREAM | PLI_ATTR_INPUT;

// The words are taken by value and walked by reference because a stream item refers to its string,
// which must stay alive until putList returns.
void putWords(PliFile &f, std::vector<std::string> words, uint16_t flags = 0, int32_t count = 0) {
  std::vector<plitest::StreamItem> items;
  for (auto &w : words)
    items.push_back(plitest::characterItem(w));
  plitest::putList(f.dcl(), items, flags, count);
}

TEST(RdxFiles, StreamLinesAreRecordObjectsAndReadBack) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  rdx.clear();
  ScopedEnv dd("DD:RT", "TEXT.DAT,amthd(rdx),recsize(20),append(n)");
  {
    PliFile out("RT", kStreamOut);
    // A SKIP at the very start does not write an empty record: the first insert in the trace is
    // already the line with AB and CD.
    putWords(out, {"AB", "CD"}, PLI_STREAM_SKIP, 1); // the first line of the file
    putWords(out, {"EF"}, PLI_STREAM_SKIP, 1);
    putWords(out, {""}, PLI_STREAM_SKIP, 1);
    // A line is inserted when the next SKIP ends it; the last one, the empty string in its quotes,
    // goes out with the close.
    out.close(true);
  }
  EXPECT_EQ(rdx.trace(), "RDXDelete TEXT.DAT\nRDXQueryPathInfo TEXT.DAT\n"
                         "RDXCreateRecFile TEXT.DAT 5179 20 5169 0\n"
                         "RDXOpen TEXT.DAT 0x1407 0x42 1\nRDXInsertRecEOF 0 'AB' 'CD' \n"
                         "RDXInsertRecEOF 0 'EF' \nRDXInsertRecEOF 0 '' \nRDXClose\n");
  EXPECT_EQ(rdx.records("TEXT.DAT"), "1 'AB' 'CD' \n2 'EF' \n3 '' \n");

  rdx.clear();
  PliFile in("RT", kStreamIn);
  FileWatch watch(in);
  // Each value is padded with blanks to its variable's length, 3 + 3 + 3 + 1 = 10 characters in
  // all. The empty string gives the single blank at the end.
  std::string a(3, '#'), b(3, '#'), c(3, '#'), d(1, '#');
  EXPECT_TRUE(watch
                  .run([&] {
                    // One GET takes four items from three records, moving to the next record as
                    // each one is used up.
                    plitest::getList(in.dcl(),
                                     {plitest::characterItem(a), plitest::characterItem(b),
                                      plitest::characterItem(c), plitest::characterItem(d)});
                  })
                  .empty());
  EXPECT_EQ(a + b + c + d, "AB CD EF  ");
  EXPECT_EQ(watch.run([&] { plitest::getList(in.dcl(), {plitest::characterItem(a)}); }),
            (Codes{70}));
  in.close(true);
  EXPECT_EQ(rdx.trace(), "RDXQueryPathInfo TEXT.DAT\nRDXOpen TEXT.DAT 0x1407 0x41 1\n"
                         "RDXSetNextRec 0x40\nRDXSetNextRec 0x40\nRDXSetNextRec 0x40\n"
                         "RDXSetNextRec 0x40\nRDXClose\n"); // three records, then the end
}

TEST(RdxFiles, StreamPrintRecordsKeepTheControlCharacter) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  rdx.clear();
  ScopedEnv dd("DD:RP", "PRINT.DAT,amthd(rdx),recsize(30),asa(y),append(n)");
  PliFile out("RP", kStreamOut | PLI_ATTR_PRINT_DECLARED);
  putWords(out, {"A"});
  // SKIP 2 gives the control character 0, and PAGE below gives 1.
  putWords(out, {"B"}, PLI_STREAM_SKIP, 2);
  putWords(out, {"C"}, PLI_STREAM_PAGE);
  ASSERT_NE(out.fcb(), nullptr);
  // The line size is the 30 of recsize less one, so a full line and its control character still
  // fit in a record.
  EXPECT_EQ(out.fcb()->line_size, 29); // the control character takes a byte
  out.close(true);
  // A PRINT file starts on a new page.
  EXPECT_EQ(rdx.records("PRINT.DAT"), "1 1A \n2 0B \n3 1C \n");
}

TEST(RdxFiles, StreamTransmissionFailuresRaiseTransmitThenError) {
  ASSERT_EQ(pliEnableRdx(), 1);
  Rdx rdx;
  rdx.clear();
  ScopedEnv dd("DD:RF", "FAIL.DAT,amthd(rdx),recsize(20),append(n)");
  {
    PliFile out("RF", kStreamOut);
    FileWatch watch(out);
    // The line with X is still in the buffer after this statement, so nothing has been sent to the
    // file yet.
    EXPECT_TRUE(watch.run([&] { putWords(out, {"X"}, PLI_STREAM_SKIP, 1); }).empty());
    rdx.force("RDXInsertRecEOF", 0x1259);
    // The SKIP of this statement ends the line with X, and that insert fails: first 41, then 1003.
    EXPECT_EQ(watch.run([&] { putWords(out, {"Y"}, PLI_STREAM_SKIP, 1); }), (Codes{41, 1003}));
    // The recorded error stops every later statement at its start.
    EXPECT_EQ(watch.run([&] { putWords(out, {"Z"}, PLI_STREAM_SKIP, 1); }), (Codes{1003}));
    // The close raises nothing more, even after the failure, and no record reaches the file.
    EXPECT_TRUE(watch.run([&] { out.close(true); }).empty());
  }
  EXPECT_EQ(rdx.records("FAIL.DAT"), "");
  PliFile in("RF", kStreamIn);
  FileWatch watch(in);
  // Forced before the GET, which opens the file itself; the reply then meets the first read of a
  // record. Input raises 42 where output raised 41, again followed by 1003.
  rdx.force("RDXSetNextRec", 0x1259);
  std::string a(2, '#');
  EXPECT_EQ(watch.run([&] { plitest::getList(in.dcl(), {plitest::characterItem(a)}); }),
            (Codes{42, 1003}));
  in.close(true);
}

} // namespace
