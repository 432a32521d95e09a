// Entry and dispatch: refused codes, the host hand-off and the result word.
#include "host_compare_seam.hpp"
#include "operands.hpp"

#include <gtest/gtest.h>

#include <vector>

using namespace cobtest;
using cobol_data::Relation;

namespace {

// Checks what the three comparison entries do before any values are compared: which type codes
// they refuse, with which return code, and when they pass the call to a host routine.
// recordingHost is installed through setHostCompareForTest and logs its arguments in hostCalls,
// which the tests then inspect. The fixture empties that log before each test and puts the
// library's own host routines back afterwards, so no replacement leaks into the next test.
struct HostCall {
  const CobItemDesc *desc1;
  const void *data1;
  const CobItemDesc *desc2;
  const void *data2;
  int32_t *result;
};

// At file level because recordingHost is a plain function and has no object to keep its log in.
// The pointers are good only while the operands of the call live.
std::vector<HostCall> hostCalls;

uint16_t recordingHost(const CobItemDesc *d1, const void *p1, const CobItemDesc *d2, const void *p2,
                       int32_t *result) {
  hostCalls.push_back({d1, p1, d2, p2, result});
  *result = 77;
  // Both this code and the 77 stored above are unlike a normal answer, so seeing them at the
  // caller proves that the entry passed them through unchanged.
  return 0x1234;
}

class DispatchTest : public ::testing::Test {
protected:
  void SetUp() override {
    qtrTestReset();
    qtrTestCaptureMessages(1);
    hostCalls.clear();
  }
  void TearDown() override {
    // The replacement is set per relation and outlives a test, so all three are undone whichever
    // ones the test installed.
    for (Relation r : {Relation::Equal, Relation::Less, Relation::Greater})
      cobol_data::setHostCompareForTest(r, nullptr);
    qtrTestReset();
  }
};

using Export = uint16_t (*)(const CobItemDesc *, const void *, const CobItemDesc *, const void *,
                            int32_t *);
const Export kExports[] = {QTRGCEQ, QTRGCLT, QTRGCGT};

TEST_F(DispatchTest, UnacceptedSecondOperandCodesGiveTwo) {
  const Operand firsts[] = {text("A"), zoned(1), unsignedBinary(1), longFloat(1)};
  for (uint16_t code : {0, 35, 40, 199, 219, 1000, 5, 49, 69, 119, 169, 500}) {
    for (const Operand &first : firsts) {
      for (Export e : kExports) {
        SCOPED_TRACE(code);
        // Only the type code is changed; the data stays a valid zoned 1, so the refusal can come
        // from the code alone.
        const Operand second = withCode(zoned(1), code);
        // Starts at 1 so that the 0 expected below shows that a refusal clears the result.
        int32_t result = 1;
        EXPECT_EQ(e(&first.desc, first.bytes.data(), &second.desc, second.bytes.data(), &result),
                  2);
        EXPECT_EQ(result, 0);
      }
    }
  }
}

TEST_F(DispatchTest, HostCodesReachTheHostRoutineWithTheSameAddresses) {
  for (Relation r : {Relation::Equal, Relation::Less, Relation::Greater})
    cobol_data::setHostCompareForTest(r, recordingHost);
  // Code 999 as a first operand shows that the hand-off comes before the first operand is judged.
  const Operand firsts[] = {text("A"), withCode(zoned(1), 999), zoned(3)};
  // 1001 is the lowest code tried; the test above has 1000 refused with 2.
  for (uint16_t code : {1001, 1010, 1050, 65535}) {
    for (const Operand &first : firsts) {
      for (Export e : kExports) {
        SCOPED_TRACE(code);
        hostCalls.clear();
        const Operand second = withCode(zoned(1), code);
        int32_t result = 5;
        EXPECT_EQ(e(&first.desc, first.bytes.data(), &second.desc, second.bytes.data(), &result),
                  0x1234);
        EXPECT_EQ(result, 77);
        ASSERT_EQ(hostCalls.size(), 1u);
        EXPECT_EQ(hostCalls[0].desc1, &first.desc);
        EXPECT_EQ(hostCalls[0].data1, first.bytes.data());
        EXPECT_EQ(hostCalls[0].desc2, &second.desc);
        EXPECT_EQ(hostCalls[0].data2, second.bytes.data());
        EXPECT_EQ(hostCalls[0].result, &result);
      }
    }
  }
}

TEST_F(DispatchTest, EachRelationHandsOffToItsOwnHostRoutine) {
  // Only the less relation is replaced, so a call that went to the wrong relation's routine would
  // show in hostCalls.
  cobol_data::setHostCompareForTest(Relation::Less, recordingHost);
  const Operand first = zoned(1);
  const Operand second = withCode(zoned(1), 1050);
  int32_t result = 5;
  // QTRGCEQ still goes to the library's own QTRGCHEQ, which answers: the
  // bytes 0x30 to 0x39 read as host zoned digits too.
  EXPECT_EQ(QTRGCEQ(&first.desc, first.bytes.data(), &second.desc, second.bytes.data(), &result),
            0);
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(hostCalls.empty());
  EXPECT_EQ(QTRGCLT(&first.desc, first.bytes.data(), &second.desc, second.bytes.data(), &result),
            0x1234);
  EXPECT_EQ(hostCalls.size(), 1u);
}

TEST_F(DispatchTest, RefusedFirstOperands) {
  struct Case {
    const char *what;
    Operand first, second;
    uint16_t rc;
  };
  // 1 means the second operand's code is accepted but the first does not suit it; 2 means the
  // second code itself is refused, which wins when both are bad.
  const Case cases[] = {
      {"15 against 10", text("A", 1, 1, COBT_ALPHANUMERIC_JUST), text("A"), 1},
      {"text against zoned", text("1"), zoned(1), 1},
      {"text against float", text("1"), longFloat(1), 1},
      {"text against packed", text("1"), packed(1, 3), 1},
      {"text against binary", text("1"), signedBinary(1, 2), 1},
      {"zoned against text", zoned(1), text("1"), 1},
      {"float against text", shortFloat(1), text("1"), 1},
      {"scaled first", zoned(1, 1), zoned(1), 1},
      {"host first", withCode(zoned(1), 1050), unsignedBinary(1), 1},
      {"both refused", withCode(text("A"), 35), withCode(text("A"), 40), 2},
      {"both unknown", withCode(zoned(1), 7), withCode(zoned(1), 7), 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Sets the service count back to zero, so the total of 12 below belongs to this case alone.
    qtrTestReset();
    const Answers a = compare(c.first, c.second);
    EXPECT_EQ(a.rcEq, c.rc);
    EXPECT_EQ(a.rcLt, c.rc);
    EXPECT_EQ(a.rcGt, c.rc);
    EXPECT_EQ(a.eq, 0);
    EXPECT_EQ(a.lt, 0);
    EXPECT_EQ(a.gt, 0);
    // Only the frame's services ran: start, collating sequence, restart point,
    // end.
    EXPECT_EQ(counts().services, 3 * 4);
  }
}

} // namespace
