// The code dump: items appended as the compilers append them, read back one line each.
#include "code_dump.hpp"
#include "driver_run_fixture.hpp"
#include "macro_code.h"
#include "macro_procedures.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

using pp::macro::load;
using pp::macro::store;
using pp::macro::test::DriverRunFixture;
using pp::macro::test::dumpProcedureCode;

// Builds code items byte by byte, appends them through ZAMKTXTI and compares the text dump of
// procedure 2 with expected lines. The fixture sets up a pass table and two dictionaries, makes
// pass 2 current and points the run's item buffer at item_. That pointer is what links append() to
// the code under test, since the call itself passes just a length and a closing flag. One test
// covers how fields are decoded, the other how the dump follows chained tables.
class CodeDump : public DriverRunFixture {
protected:
  void SetUp() override {
    DriverRunFixture::SetUp();
    makePassTable(4);
    state_.pass_count = 2;
    makePassDictionary(1);
    makePassDictionary(2);
    state_.current_pass = 2;
    state_.item_buffer = item_;
  }
  // Appends one item: the opcode, then the bytes after the head.
  void append(uint8_t opcode, std::initializer_list<uint8_t> body, uint8_t close = 0) {
    std::memset(item_, 0, sizeof item_);
    item_[0] = opcode;
    int32_t at = MI_HEAD;
    for (uint8_t b : body)
      item_[at++] = b;
    // The stored length includes the 7-byte head: OP_END with 5 body bytes gives 12. It must be in
    // place before ZAMKTXTI is called.
    store<int16_t>(item_ + MI_LENGTH, static_cast<int16_t>(at));
    ZAMKTXTI(at, close);
  }
  uint8_t item_[512];
};

TEST_F(CodeDump, EachItemIsOneLineWithItsFieldsDecoded) {
  append(OP_PROCEDURE, {0x80, 2, 0, 40, 0, 0, 0, 80, 0, 0, 0});
  append(OP_PARAMETER_INIT, {40, 0, 0, 0, 0x40, 20, 0, 0, 0, 0});
  append(OP_ADD, {5, 0, 0, 0, 0x82, 20, 0, 0, 0, 0x88, 34, 0, 0, 0});
  // Multi-byte fields are low byte first: four 0xFF bytes read as step -1, and 0x10, 0x01 in the
  // GOTO item as label 272.
  append(OP_LE, {20, 0, 0, 0, 0x84, 10, 0, 0, 0, 0x82, 34, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x82});
  append(OP_JUMP_FALSE, {34, 0, 0, 0, 0x88, 3, 0, 6, 0});
  append(OP_GOTO, {0, 0x10, 0x01, 0, 0});
  append(OP_NOSCAN, {2, 40, 0, 0, 0, 80, 0, 0, 0});
  append(OP_ASSIGN, {34, 0,    0, 0, 0x48, 80, 0,    0,    0, 0x4C, 1, 0, 2, 0, 0,
                     0,  0x82, 3, 0, 0,    0,  0x82, 0x80, 0, 0,    1, 0, 0, 0, 0x82});
  append(OP_RETURN, {34, 0, 0, 0, 0x48, 0, 0, 0, 0, 0x82});
  append(0xA2, {48, 0, 0, 0, 0x80, 1, 0, 0, 0, 0x42, 2, 0, 0, 0, 0x82, 1, 0, 0, 0, 0x82});
  append(OP_END, {0, 0, 0, 0, 0}, 0x80);

  // The table number depends on what the fixture made before, so it is read from the pass entry
  // instead of being written into the expected lines.
  const int16_t t = load<int16_t>(pp::macro::procedureEntry(2) + PT_FIRST_CODE_TABLE);
  const std::string table = std::to_string(t);
  // Lines begin with table, offset, opcode and length. Items lie end to end from offset 6, so the
  // first, of 18 bytes, puts the second at 24, and its 17 bytes put the third at 41.
  EXPECT_EQ(dumpProcedureCode(2),
            (std::vector<std::string>{
                table + " 6 240 18 flags=80 n=2 40 80",
                table + " 24 132 17 entry=40 kind=40 ->20 flags=00",
                table + " 41 166 21 5:82 20:88 ->34",
                table + " 62 148 26 20:84 10:82 ->34 step=-1:82",
                table + " 88 252 16 34:88 @3,6",
                table + " 104 248 12 flags=00 label=272",
                table + " 116 251 16 n=2 40 80",
                table + " 132 131 37 34:48 entry=80 flags=4C subscripts=1 2:82 substring=length "
                        "3:82 start=1:82",
                table + " 169 249 17 34:48 code=0:82",
                table + " 186 162 27 ->48 flags=80 1:42 start=2:82 length=1:82",
                table + " 213 255 12",
            }));
}

TEST_F(CodeDump, ChainedTablesAreDumpedInOrder) {
  // Eight items of 500 bytes fill the first table to 4006 bytes; the ninth starts the next one.
  for (int i = 0; i < 9; ++i) {
    std::memset(item_, 0, sizeof item_);
    item_[0] = OP_ANSWER;
    // Just the opcode and length are filled in, which is enough here because the dump prints no
    // further fields for this opcode.
    store<int16_t>(item_ + MI_LENGTH, 500);
    ZAMKTXTI(500, 0);
  }
  append(OP_END, {0, 0, 0, 0, 0}, 0x80);
  const auto lines = dumpProcedureCode(2);
  ASSERT_EQ(lines.size(), 10u);
  const auto table = [](const std::string &line) { return line.substr(0, line.find(' ')); };
  EXPECT_EQ(table(lines[7]), table(lines[0]));
  EXPECT_NE(table(lines[8]), table(lines[0]));
  // The eighth item starts at 6 + 7 * 500 = 3506. The ninth begins the new table at 6 again, and
  // the closing item follows it at 506.
  EXPECT_EQ(lines[7].substr(lines[7].find(' ')), " 3506 215 500");
  EXPECT_EQ(lines[8].substr(lines[8].find(' ')), " 6 215 500");
  EXPECT_EQ(lines[9], table(lines[8]) + " 506 255 12");
}

} // namespace
