// Record files of the KVX access method against stand-ins of the server's
// client libraries: the loader (a failed load is remembered), the opener,
// and CONSECUTIVE files with their calls, busy retries and statuses.
#include "orxws20.h"
#include "pli_file_builder.h"
#include "pli_files.h"
#include "pli_test_support.h"
#include "win32/time.h"

#include <gtest/gtest.h>

#include <cstdlib>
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
constexpr uint32_t kInto = 0x2000 | PLI_STMT_INTO;
constexpr uint32_t kWriteFrom = 0x200 | PLI_STMT_FROM;
using Codes = std::vector<int32_t>;

// Only the organization byte departs from the defaults. The tests below pass 0 for CONSECUTIVE
// files, 32 for files addressed by record number and 64 for files addressed by key.
PliEnvironment organization(uint8_t org) {
  PliEnvironment e;
  e.organization = org;
  return e;
}

// The client library stand-in, loaded from its folder before the run time
// binds it (the same library then).
struct Client : plitest::FakeLibrary {
  // KVX_DIR is joined to the file name as adjacent literals, so it has to be defined as a string
  // literal.
  Client() : FakeLibrary(KVX_DIR "/libTarKvx.so", true) {}
  // An entry is looked up by its exported name and typed as the caller says, so the compiler can't
  // check these signatures against the library; change both sides together. The returned text is
  // copied into a std::string, which later calls can't alter.
  std::string trace() { return get<const char *(*)()>("fakeKvxTrace")(); }
  void clear() { get<void (*)()>("fakeKvxClear")(); }
  void define(const char *name, int32_t org) {
    get<void (*)(const char *, int32_t)>("fakeKvxDefine")(name, org);
  }
  void define_keyed(const char *name, int32_t position, int32_t length) {
    get<void (*)(const char *, int32_t, int32_t)>("fakeKvxDefineKeyed")(name, position, length);
  }
  void define_relative(const char *name, int32_t size, int32_t layout, int32_t head = 0) {
    get<void (*)(const char *, int32_t, int32_t, int32_t)>("fakeKvxDefineRelative")(name, size,
                                                                                    layout, head);
  }
  void define_parts(const char *name, int32_t position, int32_t length, int32_t fixed) {
    get<void (*)(const char *, int32_t, int32_t, int32_t)>("fakeKvxDefineKeyedParts")(
        name, position, length, fixed);
  }
  std::string images(const char *name) {
    return get<const char *(*)(const char *)>("fakeKvxImages")(name);
  }
  // One call arms one failure: a test that forces an entry three times sees three failing calls,
  // after which the entry works normally again.
  void force(const char *entry, uint32_t status) {
    get<void (*)(const char *, uint32_t)>("fakeKvxForce")(entry, status);
  }
  std::string records(const char *name) {
    return get<const char *(*)(const char *)>("fakeKvxRecords")(name);
  }
};

// Both opens raise 99, but the subcode value goes from 71 to 75, which shows that the second open
// took the remembered failure instead of repeating the load. The CONSECUTIVE file then has to work
// although the client library can't be loaded. Expectations that fail in a child process don't
// reach the parent's report, so all results are folded into the exit code. GoogleTest runs suites
// named *DeathTest first, before the fixture below loads the library into this process.
TEST(KvxFilesDeathTest, AFailedLoadIsRemembered) {
  // In a child: the client libraries are not on the search path there.
  EXPECT_EXIT(
      {
        unsetenv("LD_LIBRARY_PATH");
        ScopedEnv dd("DD:KF", "SERVERFILE,amthd(kvx),recsize(8)");
        PliFile f("KF", PLI_ATTR_RECORD | PLI_ATTR_DIRECT | PLI_ATTR_KEYED, organization(64));
        FileWatch watch(f);
        const Codes first = watch.run([&] { f.open(PLI_ATTR_INPUT); });
        const int32_t first_value = watch.subcode_value;
        const Codes second = watch.run([&] { f.open(PLI_ATTR_INPUT); });
        const int32_t second_value = watch.subcode_value;
        // A CONSECUTIVE file goes to the native access method.
        const std::string path = tempPath("kvx_native.txt");
        ScopedEnv native("DD:KN", path + ",amthd(kvx),type(lf),append(n)");
        PliFile n("KN", kSequential, organization(0));
        n.open(PLI_ATTR_OUTPUT);
        n.write("NATIVE");
        n.close(true);
        const bool ok = first == Codes{99} && first_value == 71 && second == Codes{99} &&
                        second_value == 75 && readFile(path) == "NATIVE\n";
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

class KvxFiles : public ::testing::Test {
protected:
  ScopedEnv path_{"LD_LIBRARY_PATH", KVX_DIR};
  Client client;
};

// One server file goes through three opens: OUTPUT fills it, UPDATE changes a record by its
// number, INPUT reads the result back. Each phase depends on the records that the one before left.
TEST_F(KvxFiles, ConsecutiveFilesThroughTheServer) {
  client.define("ESDS1", 0);
  ScopedEnv dd("DD:KC", "ESDS1,amthd(kvx),recsize(8)");
  PliFile f("KC", kSequentialKeyed, organization(0));
  FileWatch watch(f);
  EXPECT_TRUE(watch.run([&] { f.open(PLI_ATTR_OUTPUT); }).empty());
  ASSERT_NE(f.fcb(), nullptr);
  EXPECT_EQ(f.fcb()->access_method, 0x38);
  std::vector<std::string> keys;
  // Only the fourth WRITE raises a condition: its 10 characters exceed recsize(8). The record is
  // still inserted, cut to TOO-LONG, and gets number 4.
  EXPECT_EQ(watch.run([&] {
    for (std::string r : {"ONE", "TWO", "THREE", "TOO-LONG-9"}) {
      // The field is refilled with # on each pass, so a KEYTO that was not set can't pass for the
      // previous number.
      std::string keyto(4, '#');
      f.keyed(PLI_OP_WRITE, keyto, &r, kWriteFrom | PLI_STMT_KEYTO);
      keys.push_back(keyto);
    }
  }),
            (Codes{22}));
  f.close();
  EXPECT_EQ(client.trace(), "kvx_OpenFile ESDS1 114\nkvx_GetFileInfo\nkvx_SelectKeyRange 0 0\n"
                            "kvx_Insert ONE\nkvx_Insert TWO\nkvx_Insert THREE\n"
                            "kvx_Insert TOO-LONG\nkvx_CloseOfd\n");
  // KEYTO: the entry sequence number converted to character, its rightmost
  // four characters.
  EXPECT_EQ(keys, (std::vector<std::string>{"   1", "   2", "   3", "   4"}));
  EXPECT_EQ(client.records("ESDS1"), "ONE\nTWO\nTHREE\nTOO-LONG\n");

  client.clear();
  f.open(PLI_ATTR_UPDATE);
  // Keys of this file are the four bytes of a binary int32_t, not digits. The two-byte AB has the
  // wrong length and raises 55 before any server call; 9 is well formed, but no such record
  // exists, so it raises 51 after kvx_ReadByKey.
  std::string into(8, '.'), key2(4, '\0'), short_key = "AB", nine(4, '\0');
  const int32_t n2 = 2, n9 = 9;
  std::memcpy(key2.data(), &n2, 4);
  std::memcpy(nine.data(), &n9, 4);
  std::string changed = "CHANGED";
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_READ, key2, &into, kInto | PLI_STMT_KEY);
    // A REWRITE without a key replaces the record just read, hence kvx_UpdateCurrent; it must
    // directly follow the READ of record 2. The new text is longer than the old TWO, so the length
    // of the record changes too.
    f.rewrite(changed);
    f.keyed(PLI_OP_READ, short_key, &into, kInto | PLI_STMT_KEY);
    f.keyed(PLI_OP_DELETE, nine, nullptr, 0x800 | PLI_STMT_KEY);
  }),
            (Codes{55, 51}));
  EXPECT_EQ(into.substr(0, 3), "TWO");
  // Compared before the close, so no kvx_CloseOfd is expected here, unlike in the first trace.
  EXPECT_EQ(client.trace(), "kvx_OpenFile ESDS1 95\nkvx_GetFileInfo\nkvx_SelectKeyRange 0 0\n"
                            "kvx_ReadByKey 2\nkvx_UpdateCurrent CHANGED\nkvx_ReadByKey 9\n");
  f.close();
  EXPECT_EQ(client.records("ESDS1"), "ONE\nCHANGED\nTHREE\nTOO-LONG\n");

  f.open(PLI_ATTR_INPUT);
  std::vector<std::string> got;
  EXPECT_EQ(watch.run([&] {
    // Four records and five READs: the last one raises 70 at the end of the file and adds an empty
    // string to the list.
    for (int i = 0; i < 5; ++i) {
      std::string record = f.read(8);
      // The part of the buffer that a short record doesn't reach holds 0x7F, so the text is cut at
      // the first one. TOO-LONG fills all 8 bytes; find then returns npos and substr keeps the
      // whole string.
      got.push_back(record.substr(0, record.find('\x7F')));
    }
  }),
            (Codes{70}));
  EXPECT_EQ(got, (std::vector<std::string>{"ONE", "CHANGED", "THREE", "TOO-LONG", ""}));
  f.close(true);
}

TEST_F(KvxFiles, BusyFilesAreRetried) {
  client.define("BUSY", 0);
  ScopedEnv dd("DD:KB", "BUSY,amthd(kvx),recsize(4),retry(2),delay(30)");
  PliFile f("KB", kSequential, organization(0));
  FileWatch watch(f);
  // With the clock driven by the test and advanced by sleeps, the waits take no real time and the
  // tick differences below can be compared exactly. Both settings are global and have to be
  // switched off again at the end.
  OrxClockDrive(TRUE);
  OrxClockSleepAdvances(TRUE);
  for (int i = 0; i < 2; ++i)
    client.force("kvx_OpenFile", 0x7715A022);
  // The difference of two DWORD values stays right even if the tick count wraps in between.
  DWORD start = GetTickCount();
  // The open makes two tries with one delay of 30 between them, then gives up with 97. Both forced
  // statuses are used up by then, so the next open succeeds.
  EXPECT_EQ(watch.run([&] { f.open(PLI_ATTR_OUTPUT); }), (Codes{97}));
  EXPECT_EQ(GetTickCount() - start, 30u); // two tries in all
  f.open(PLI_ATTR_OUTPUT);
  ASSERT_NE(f.fcb(), nullptr);
  watch.run([&] { f.write("ABCD"); });
  f.close();
  f.open(PLI_ATTR_INPUT);
  // Cleared after the open, so that the trace compared below holds nothing but the READ calls.
  client.clear();
  for (int i = 0; i < 3; ++i)
    client.force("kvx_Read", 0x7715A03C);
  start = GetTickCount();
  // A READ counts retry(2) differently from an open: the first call plus two retries, with a delay
  // before each retry, makes 2 * 30 = 60 ticks.
  EXPECT_EQ(watch.run([&] { f.read(4); }), (Codes{1011}));
  EXPECT_EQ(GetTickCount() - start, 60u);
  EXPECT_EQ(client.trace(), "kvx_Read\nkvx_Read\nkvx_Read\n"); // retry count + 1 calls
  // The failed READ has not moved the position: the next one still delivers the first record.
  EXPECT_TRUE(watch.run([&] { EXPECT_EQ(f.read(4), "ABCD"); }).empty());
  OrxClockSleepAdvances(FALSE);
  OrxClockDrive(FALSE);
  f.close(true);
}

// The condition depends on the operation as well as on the status: 0x7715A013 gives 41 on a WRITE
// but 42 on a READ. It is also the one WRITE case here after which the next WRITE fails, with
// 1003; after the others the file stays usable.
TEST_F(KvxFiles, StatusesBecomeConditions) {
  struct Case {
    const char *entry;
    uint32_t status;
    Codes codes;
    // Compared in the kvx_Insert cases, where the second operation is another WRITE. The kvx_Read
    // cases expect 70 from their second READ whatever stands here.
    Codes after; // the next READ
  } cases[] = {
      {"kvx_Insert", 0x7715A016, {52}, {}},     {"kvx_Insert", 0x7715A0EE, {1011}, {}},
      {"kvx_Insert", 0x7715A013, {41}, {1003}}, {"kvx_Read", 0x7715A013, {42}, {}},
      {"kvx_Insert", 0x7715A044, {1022}, {}},   {"kvx_Read", 0x7715A01B, {1003}, {}},
      {"kvx_Insert", 0x7715A04A, {23}, {}},     {"kvx_Read", 0x7715A062, {56}, {}},
  };
  int n = 0;
  for (const Case &c : cases) {
    // A server file of its own for each case, so records written by one case can't show up in the
    // next.
    const std::string name = "STATUS" + std::to_string(n++);
    client.define(name.c_str(), 0);
    ScopedEnv dd("DD:KS", name + ",amthd(kvx),recsize(4)");
    PliFile f("KS", PLI_ATTR_RECORD | PLI_ATTR_SEQUENTIAL, organization(0));
    FileWatch watch(f);
    f.open(PLI_ATTR_UPDATE);
    ASSERT_NE(f.fcb(), nullptr) << name;
    f.close();
    // UPDATE files may READ and REWRITE; an OUTPUT file writes.
    const bool write = std::strcmp(c.entry, "kvx_Insert") == 0;
    f.open(write ? PLI_ATTR_OUTPUT : PLI_ATTR_UPDATE);
    // Armed after the open, so it waits for the first WRITE or READ.
    client.force(c.entry, c.status);
    EXPECT_EQ(watch.run([&] {
      if (write)
        f.write("DATA");
      else
        f.read(4);
    }),
              c.codes)
        << name;
    if (write) {
      EXPECT_EQ(watch.run([&] { f.write("MORE"); }), c.after) << name;
    } else {
      // The forced status is used up, so this READ reaches the server's real answer, the end of a
      // file that was never written.
      EXPECT_EQ(watch.run([&] { f.read(4); }), (Codes{70})) << name; // usable: the file is empty
    }
    f.close(true);
  }
}

TEST_F(KvxFiles, IndexedFilesByKey) {
  client.clear();
  // The server counts the key position from 0, keyloc from 1: position 1 and keyloc(2) both mean
  // the second byte of the record. The two definitions have to agree.
  client.define_keyed("KSDS", 1, 3);
  constexpr uint32_t kKeyFrom = kWriteFrom | PLI_STMT_KEYFROM;
  constexpr uint32_t kKeyInto = kInto | PLI_STMT_KEY;
  {
    ScopedEnv dd("DD:KX", "KSDS,amthd(kvx),recsize(8),keylength(3),keyloc(2)");
    PliFile out("KX", kSequentialKeyed, organization(64));
    FileWatch watch(out);
    out.open(PLI_ATTR_OUTPUT);
    ASSERT_NE(out.fcb(), nullptr);
    std::string a = "AAA", c = "CCC", b = "BBB", r = "-xxx-one", tiny = "-x";
    // BBB is refused with 53 because sequential output needs ascending keys, and the two-byte
    // record with 23 because the key ends at byte 4. Neither reaches the server: the trace has
    // three inserts for five WRITEs. The repeated CCC is sent, and the server's answer becomes 52.
    EXPECT_EQ(watch.run([&] {
      out.keyed(PLI_OP_WRITE, a, &r, kKeyFrom);
      out.keyed(PLI_OP_WRITE, c, &r, kKeyFrom);
      out.keyed(PLI_OP_WRITE, b, &r, kKeyFrom);    // lower than the last key
      out.keyed(PLI_OP_WRITE, c, &r, kKeyFrom);    // the server has it
      out.keyed(PLI_OP_WRITE, c, &tiny, kKeyFrom); // shorter than the key's end
    }),
              (Codes{53, 52, 23}));
    EXPECT_EQ(watch.onkeys, (std::vector<std::string>{"BBB", "CCC", "CCC"}));
    out.close(true);
  }
  // KEYFROM goes into the record at the key position.
  EXPECT_EQ(client.records("KSDS"), "-AAA-one\n-CCC-one\n");
  EXPECT_EQ(client.trace(), "kvx_OpenFile KSDS 114\nkvx_GetFileInfo\nkvx_SelectKeyRange 0 0\n"
                            "kvx_SelectKeyRange 0 0\nkvx_Insert -AAA-one\nkvx_Insert -CCC-one\n"
                            "kvx_Insert -CCC-one\nkvx_CloseOfd\n");

  ScopedEnv dd("DD:KX", "KSDS,amthd(kvx),recsize(8),keylength(3),keyloc(2)");
  PliFile f("KX", PLI_ATTR_RECORD | PLI_ATTR_DIRECT | PLI_ATTR_KEYED, organization(64));
  FileWatch watch(f);
  f.open(PLI_ATTR_UPDATE);
  ASSERT_NE(f.fcb(), nullptr);
  // Drops the calls of the open, so the trace starts with the first keyed operation.
  client.clear();
  std::string c = "CCC", z = "ZZZ", a = "AAA", into(8, '.'), changed = "-ZZZ-two";
  // The REWRITE record carries ZZZ in its key field but is stored as -CCC-two, because the key of
  // the statement wins. The DELETE needs no READ before it and goes straight to kvx_DeleteByKey.
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_READ, c, &into, kKeyInto);
    f.keyed(PLI_OP_REWRITE, c, &changed, 0x400 | PLI_STMT_FROM | PLI_STMT_KEY); // keeps the key
    f.keyed(PLI_OP_READ, z, &into, kKeyInto);
    f.keyed(PLI_OP_DELETE, a, nullptr, 0x800 | PLI_STMT_KEY);
  }),
            (Codes{51}));
  // The READ of ZZZ that failed with 51 has left the earlier record in the variable.
  EXPECT_EQ(into, "-CCC-one");
  EXPECT_EQ(client.trace(), "kvx_SelectPosition CCC\nkvx_ReadByKey CCC\n"
                            "kvx_UpdateByKey CCC -CCC-two\nkvx_SelectPosition ZZZ\n"
                            "kvx_ReadByKey ZZZ\nkvx_DeleteByKey AAA\n");
  EXPECT_EQ(client.records("KSDS"), "-CCC-two\n");
  f.close(true);

  // Generic keys select the first record that begins with them.
  PliEnvironment e = organization(64);
  e.flags[1] = 0x20; // GENKEY
  PliFile g("KX", kSequentialKeyed, e);
  FileWatch g_watch(g);
  g.open(PLI_ATTR_INPUT);
  ASSERT_NE(g.fcb(), nullptr);
  client.clear();
  std::string cc = "CC", bb = "B", keyto(5, '#');
  // CCC is the only record left, so CC finds it and B finds none. The miss shows up after kvx_Read
  // and is reported as 51, not as an end of file.
  EXPECT_EQ(g_watch.run([&] {
    g.keyed(PLI_OP_READ, cc, &into, kKeyInto);
    g.keyed(PLI_OP_READ, bb, &into, kKeyInto);
  }),
            (Codes{51}));
  EXPECT_EQ(client.trace(), "kvx_SelectKeyRange 3 CC 0\nkvx_Read\nkvx_SelectKeyRange 3 B 0\n"
                            "kvx_Read\n");
  EXPECT_EQ(g_watch.run([&] {
    g.close();
    g.open(PLI_ATTR_INPUT);
    g.keyed(PLI_OP_READ, keyto, &into, kInto | PLI_STMT_KEYTO);
  }),
            (Codes{}));
  EXPECT_EQ(keyto, "CCC  "); // the record's key, blank-filled
  g.close(true);
}

TEST_F(KvxFiles, RelativeFilesByRecordNumber) {
  client.clear();
  client.define_relative("RRDS", 6, 3, 2); // the number after a first field of 2 bytes
  constexpr uint32_t kKeyFrom = kWriteFrom | PLI_STMT_KEYFROM;
  constexpr uint32_t kKeyInto = kInto | PLI_STMT_KEY;
  ScopedEnv dd("DD:KR", "RRDS,amthd(kvx),recsize(6)");
  PliFile f("KR", PLI_ATTR_RECORD | PLI_ATTR_DIRECT | PLI_ATTR_KEYED, organization(32));
  FileWatch watch(f);
  f.open(PLI_ATTR_UPDATE);
  ASSERT_NE(f.fcb(), nullptr);
  std::string seven = "7", twelve = "  12", twelve_x = "12 x", bad = "1x", blank = "   ", none,
              data = "SEVEN!", shorter = "TWELVE", into(6, '.'), keyto(4, '#');
  // In order: the second WRITE of 7 raises 52, 1x and the all-blank key raise 54, and the key
  // without characters raises 55. Leading blanks are accepted, so "  12" writes record 12.
  EXPECT_EQ(watch.run([&] {
    f.keyed(PLI_OP_WRITE, seven, &data, kKeyFrom);
    f.keyed(PLI_OP_WRITE, twelve, &shorter, kKeyFrom);
    f.keyed(PLI_OP_WRITE, seven, &data, kKeyFrom); // the server has it
    f.keyed(PLI_OP_READ, bad, &into, kKeyInto);
    f.keyed(PLI_OP_READ, blank, &into, kKeyInto);
    f.keyed(PLI_OP_READ, none, &into, kKeyInto);
  }),
            (Codes{52, 54, 54, 55}));
  // The number lies between the data parts.
  EXPECT_EQ(client.images("RRDS"), "7 SE|VEN!\n12 TW|ELVE\n");
  EXPECT_TRUE(watch
                  .run([&] {
                    f.keyed(PLI_OP_READ, twelve_x, &into, kKeyInto); // the scan stops at the blank
                  })
                  .empty());
  EXPECT_EQ(into, "TWELVE");
  f.close(true);

  // Sequential: after a READ of record 7 a WRITE writes record 8.
  PliFile s("KR", kSequentialKeyed, organization(32));
  FileWatch s_watch(s);
  s.open(PLI_ATTR_UPDATE);
  ASSERT_NE(s.fcb(), nullptr);
  std::string eight = "EIGHT8";
  EXPECT_TRUE(s_watch
                  .run([&] {
                    // The READ delivers the lowest number present, 7, and the WRITE takes the one
                    // after it. Number 8 has to be free for this, which it is, since the file
                    // holds 7 and 12.
                    s.keyed(PLI_OP_READ, keyto, &into, kInto | PLI_STMT_KEYTO);
                    s.keyed(PLI_OP_WRITE, keyto, &eight, kWriteFrom | PLI_STMT_KEYTO);
                  })
                  .empty());
  // The WRITE has replaced the 7 that the READ put into the same variable.
  EXPECT_EQ(keyto, "   8");
  EXPECT_EQ(client.images("RRDS"), "7 SE|VEN!\n8 EI|GHT8\n12 TW|ELVE\n");
  s.close(true);
}

TEST_F(KvxFiles, VariableRecordsTravelAsAFixedPartAndARest) {
  client.clear();
  client.define_parts("PARTS", 0, 3, 5);
  ScopedEnv dd("DD:KP", "PARTS,amthd(kvx),recsize(10),type(crlf),keylength(3),keyloc(1)");
  PliFile f("KP", PLI_ATTR_RECORD | PLI_ATTR_DIRECT | PLI_ATTR_KEYED, organization(64));
  FileWatch watch(f);
  f.open(PLI_ATTR_UPDATE);
  ASSERT_NE(f.fcb(), nullptr);
  std::string abc = "ABC", xyz = "XYZ", long_record = "ABC12xyz", short_record = "XYZ9",
              into(10, '.');
  // With a fixed part of 5 bytes, ABC12xyz is split into ABC12 and a rest of 3, while XYZ9 is one
  // byte short and gets a blank and a rest of 0. The length travels as four bytes, lowest first.
  EXPECT_TRUE(watch
                  .run([&] {
                    f.keyed(PLI_OP_WRITE, abc, &long_record, kWriteFrom | PLI_STMT_KEYFROM);
                    f.keyed(PLI_OP_WRITE, xyz, &short_record, kWriteFrom | PLI_STMT_KEYFROM);
                  })
                  .empty());
  // The image: the fixed part (blank-filled), the rest's length, the rest.
  EXPECT_EQ(client.records("PARTS"), "ABC12\\x03\\x00\\x00\\x00xyz\nXYZ9 \\x00\\x00\\x00\\x00\n");
  EXPECT_TRUE(watch.run([&] { f.keyed(PLI_OP_READ, abc, &into, kInto | PLI_STMT_KEY); }).empty());
  // The two parts are joined again without the length between them. Bytes beyond the record stay
  // as they were, so last_length is what tells where the data ends.
  EXPECT_EQ(into, "ABC12xyz..");
  EXPECT_EQ(f.fcb()->last_length, 8);
  f.close(true);
}

} // namespace
