// Conditions raised by the run time and handled by ON-units of PL/I frames:
// ONCODE and the other built-ins, the normal-return rules, GO TO and RESIGNAL.
#include "pli_files.h"
#include "pli_test_support.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace plitest;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Leaves no trace between tests: the chain is back at its first record.
class Conditions : public ::testing::Test {
protected:
  void SetUp() override { before_ = ORXPERNG(); }
  void TearDown() override {
    EXPECT_EQ(ORXPERNG(), before_);
    EXPECT_EQ(kbrCondHandRecursionCountQuery(), 0);
    EXPECT_EQ(KBRGRR(), reinterpret_cast<KBR_REGISTRATION *>(intptr_t{-1}));
  }
  PLI_CONDITION_RECORD *before_ = nullptr;
};

void size_failure() {
  int16_t v = 200;
  int8_t t = 0;
  PLI_DESCRIPTOR s = fixedBin(15), d = fixedBin(7);
  ORXPCYXX(&v, &s, &t, &d);
}

TEST_F(Conditions, SizeUnitSeesOncodeAndGoToLeavesTheConversion) {
  PliTestFrame frame;
  int16_t oncode = 0;
  bool after = false;
  frame.on(PLI_SIZE, [&] {
    oncode = ORXPEOCD();
    frame.goTo(7);
  });
  intptr_t label = frame.run([&] {
    size_failure();
    after = true;
  });
  EXPECT_EQ(label, 7);
  EXPECT_EQ(oncode, 340);
  EXPECT_FALSE(after);
  EXPECT_EQ(ORXPEOCD(), 0);
}

TEST_F(Conditions, SizeUnitReturningNormallyRaisesError) {
  PliTestFrame frame;
  int16_t error_oncode = 0;
  int32_t error_id = -1;
  frame.on(PLI_SIZE, [] {});
  frame.on(PLI_ERROR, [&] {
    error_oncode = ORXPEOCD();
    error_id = ORXPERNI();
    frame.goTo(1);
  });
  CaptureStderr();
  intptr_t label = frame.run(size_failure);
  std::string err = GetCapturedStderr();
  EXPECT_EQ(label, 1);
  EXPECT_EQ(error_oncode, 340);
  EXPECT_EQ(error_id, 7);
  EXPECT_NE(err.find("ORX0342I"), std::string::npos) << err;
  EXPECT_NE(err.find("0340"), std::string::npos) << err;
}

TEST_F(Conditions, InvalidPackedDataGivesOncode8097) {
  Bytes bad_sign = pack("123", 3, 0, 0x9);
  Bytes bad_digit = fromHex("1A 3C");
  PLI_DESCRIPTOR dec = fixedDec(3), bin = fixedBin(15), flt = floatDesc(FloatFormat::Long);
  struct Use {
    const char *name;
    std::function<void()> call;
  } uses[] = {
      {"ORXPCDN sign 9",
       [&] {
         int16_t t;
         ORXPCDN(bad_sign.data(), &dec, &t, &bin);
       }},
      {"ORXPCEDF digit A",
       [&] {
         double t;
         ORXPCEDF(bad_digit.data(), &dec, &t, &flt);
       }},
      {"ORXPXDAD sign 9",
       [&] {
         uint8_t r[4];
         ORXPXDAD(pack("1", 1).data(), 1, bad_sign.data(), 3, r, 5);
       }},
  };
  for (const Use &use : uses) {
    PliTestFrame frame;
    int16_t oncode = 0;
    frame.on(PLI_ERROR, [&] {
      oncode = ORXPEOCD();
      frame.goTo(2);
    });
    EXPECT_EQ(frame.run(use.call), 2) << use.name;
    EXPECT_EQ(oncode, 8097) << use.name;
  }
}

TEST_F(Conditions, ZeroDivideLeavesTheResultUntouched) {
  PliTestFrame frame;
  int16_t oncode = 0;
  uint8_t result[2] = {0xAA, 0xAA};
  frame.on(PLI_ZERODIVIDE, [&] {
    oncode = ORXPEOCD();
    frame.goTo(3);
  });
  EXPECT_EQ(frame.run([&] { ORXPXDDN(pack("5", 1).data(), 1, 0, result, 1); }), 3);
  EXPECT_EQ(oncode, 320);
  EXPECT_EQ(result[0], 0xAA);
}

// Converts decimal digits, raising CONVERSION at a bad character and starting
// again from the beginning when the ON-unit returns.
int32_t convert_digits(char *source, int32_t length, bool ebcdic, int *attempts) {
  for (;;) {
    ++*attempts;
    int32_t value = 0;
    int bad = -1;
    for (int32_t k = 0; k < length; ++k) {
      char c = source[k];
      int digit = ebcdic ? static_cast<uint8_t>(c) - 0xF0 : c - '0';
      if (digit < 0 || digit > 9) {
        bad = k;
        break;
      }
      value = value * 10 + digit;
    }
    if (bad < 0)
      return value;
    if (ebcdic)
      ORXPERRH(12, source, length, &source[bad]);
    else
      ORXPERRA(12, source, length, &source[bad]);
  }
}

TEST_F(Conditions, ConversionUnitCorrectsOncharAndTheRetrySucceeds) {
  PliTestFrame frame;
  char source[] = "12X4";
  int16_t oncode = 0;
  std::string onsource, onchar;
  std::string descriptor;
  frame.on(PLI_CONVERSION, [&] {
    oncode = ORXPEOCD();
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 3;
    ORXPEOST(&index, &address, &d);
    onsource.assign(static_cast<char *>(address), d->str.length);
    descriptor = hex(d, 8);
    index = 2;
    ORXPEOST(&index, &address, &d);
    onchar.assign(static_cast<char *>(address), d->str.length);
    *ORXPEOCA() = '5';
    ORXPEOUC();
  });
  int attempts = 0;
  int32_t value = 0;
  EXPECT_EQ(frame.run([&] { value = convert_digits(source, 4, false, &attempts); }), 0);
  EXPECT_EQ(value, 1254);
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(oncode, 612);
  EXPECT_EQ(onsource, "12X4");
  EXPECT_EQ(onchar, "X");
  EXPECT_EQ(descriptor, "02 02 00 00 04 00 00 00");
  EXPECT_EQ(ORXPEOCD(), 0);
  EXPECT_EQ(std::string(ORXPEOCA(), 1), " ");
}

TEST_F(Conditions, EbcdicSourceDescriptorsCarryTheFlag) {
  PliTestFrame frame;
  char source[] = "\xF1\xC1";
  uint8_t flags2 = 0, flags3 = 0;
  frame.on(PLI_CONVERSION, [&] {
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 2;
    ORXPEOST(&index, &address, &d);
    flags2 = d->str.flags;
    index = 3;
    ORXPEOST(&index, &address, &d);
    flags3 = d->str.flags;
    static_cast<char *>(ORXPEOCA())[0] = '\xF7';
    ORXPEOUC();
  });
  int attempts = 0;
  int32_t value = 0;
  frame.run([&] { value = convert_digits(source, 2, true, &attempts); });
  EXPECT_EQ(value, 17);
  EXPECT_EQ(flags2, 0x40);
  EXPECT_EQ(flags3, 0x40);
}

TEST_F(Conditions, ConversionUnitAssigningNothingBecomesError3799) {
  PliTestFrame outer("OUTER");
  int16_t error_oncode = 0;
  outer.on(PLI_ERROR, [&] {
    error_oncode = ORXPEOCD();
    outer.goTo(4);
  });
  CaptureStderr();
  intptr_t label = outer.run([&] {
    PliTestFrame inner("INNER");
    inner.on(PLI_CONVERSION, [] {});
    inner.run([&] {
      char source[] = "9?";
      int attempts = 0;
      convert_digits(source, 2, false, &attempts);
    });
  });
  std::string err = GetCapturedStderr();
  EXPECT_EQ(label, 4);
  EXPECT_EQ(error_oncode, 3799);
  EXPECT_NE(err.find("ORX0649I"), std::string::npos) << err;
}

TEST_F(Conditions, ZeroDivideReturningNormallyReachesOuterErrorUnit) {
  PliTestFrame outer("OUTER");
  int16_t oncode = 0;
  outer.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    outer.goTo(5);
  });
  CaptureStderr();
  intptr_t label = outer.run([&] {
    PliTestFrame inner("INNER");
    inner.on(PLI_ZERODIVIDE, [] {});
    inner.run([] { ORXPERZD(); });
  });
  std::string err = GetCapturedStderr();
  EXPECT_EQ(label, 5);
  EXPECT_EQ(oncode, 320);
  EXPECT_NE(err.find("ORX0301I"), std::string::npos) << err;
}

TEST_F(Conditions, OncodesOfSignalsAndGroups) {
  PliTestFrame frame;
  int16_t area = 0, error = 0;
  int32_t fofl_id = 0, check_id = -1;
  frame.on(PLI_AREA, [&] { area = ORXPEOCD(); });
  frame.on(PLI_FIXEDOVERFLOW, [&] { fofl_id = ORXPERNI(); });
  frame.on(
      PLI_CHECK, [&] { check_id = ORXPERNI(); }, PLI_ONUNIT_ESTABLISHED);
  frame.on(PLI_ERROR, [&] {
    error = ORXPEOCD();
    frame.goTo(6);
  });
  frame.run([] {
    EXPECT_EQ(ORXPESGU(PLI_AREA), 0);
    ORXPERFO();
  });
  EXPECT_EQ(area, 362);
  EXPECT_EQ(fofl_id, 9);
  EXPECT_EQ(frame.run([] { ORXPERRC(PLI_ERROR, 199, 3); }), 6);
  EXPECT_EQ(error, 9999);
}

TEST_F(Conditions, ForeignTokensAreMapped) {
  PliTestFrame frame;
  int16_t fofl = 0, error = 0;
  frame.on(PLI_FIXEDOVERFLOW, [&] {
    fofl = ORXPEOCD();
    frame.goTo(8);
  });
  frame.on(PLI_ERROR, [&] {
    error = ORXPEOCD();
    frame.goTo(9);
  });
  auto token = [](uint16_t number) {
    uint8_t t[12] = {};
    std::memcpy(t + 2, &number, 2);
    std::memcpy(t + 5, "JOK", 3);
    return std::vector<uint8_t>(t, t + 12);
  };
  std::vector<uint8_t> known = token(3208), unknown = token(4711);
  EXPECT_EQ(frame.run([&] { KBRSGL(known.data(), 0, 0, 0); }), 8);
  EXPECT_EQ(fofl, 310);
  CaptureStderr();
  EXPECT_EQ(frame.run([&] { KBRSGL(unknown.data(), 0, 0, 0); }), 9);
  GetCapturedStderr();
  EXPECT_EQ(error, 9999);
}

TEST_F(Conditions, CatchAllEntryAndInactiveEntry) {
  PliTestFrame outer("OUTER");
  int outer_calls = 0;
  outer.on(PLI_ZERODIVIDE, [&] {
    ++outer_calls;
    outer.goTo(10);
  });
  int16_t caught = 0;
  intptr_t label = outer.run([&] {
    PliTestFrame inner("INNER");
    inner.onAny([&] {
      caught = ORXPEOCD();
      inner.goTo(11);
    });
    inner.on(
        PLI_ZERODIVIDE, [] { ADD_FAILURE() << "an inactive entry ran"; },
        PLI_ONUNIT_ESTABLISHED | PLI_ONUNIT_INACTIVE);
    EXPECT_EQ(inner.run([] { ORXPERSU(); }), 11);
    EXPECT_EQ(caught, 520);
    inner.run([] { ORXPERZD(); });
  });
  EXPECT_EQ(label, 10);
  EXPECT_EQ(outer_calls, 1);
}

TEST_F(Conditions, GoToOutOfNestedOnUnitsPopsBothRecords) {
  PLI_CONDITION_RECORD *before = ORXPERNG();
  PliTestFrame outer("OUTER");
  int16_t inner_code = 0, outer_code_in_inner = 0;
  intptr_t label = outer.run([&] {
    PliTestFrame inner("INNER");
    inner.on(PLI_CONVERSION, [&] { ORXPERZD(); });
    inner.on(PLI_ZERODIVIDE, [&] {
      inner_code = ORXPEOCD();
      EXPECT_EQ(kbrCondHandRecursionCountQuery(), 2);
      outer_code_in_inner = ORX_TIA.current->next->next->oncode;
      outer.goTo(12);
    });
    inner.run([] { ORXPESGC(PLI_CONVERSION); });
  });
  EXPECT_EQ(label, 12);
  EXPECT_EQ(inner_code, 320);
  EXPECT_EQ(outer_code_in_inner, 600);
  EXPECT_EQ(ORXPERNG(), before);
  EXPECT_EQ(ORXPEOCD(), 0);
  EXPECT_EQ(kbrCondHandRecursionCountQuery(), 0);
}

TEST_F(Conditions, OncodeOfOuterConditionAfterInnerUnitEnds) {
  PliTestFrame frame;
  int16_t before_inner = 0, after_inner = 0, in_inner = 0;
  frame.on(
      PLI_ZERODIVIDE, [&] { in_inner = ORXPEOCD(); }, PLI_ONUNIT_ESTABLISHED);
  frame.on(PLI_CONVERSION, [&] {
    before_inner = ORXPEOCD();
    PliTestFrame nested("NESTED");
    nested.on(PLI_ZERODIVIDE, [&] {
      in_inner = ORXPEOCD();
      nested.goTo(1);
    });
    nested.run([] { ORXPERZD(); });
    after_inner = ORXPEOCD();
  });
  frame.run([] { ORXPESGC(PLI_CONVERSION); });
  EXPECT_EQ(before_inner, 600);
  EXPECT_EQ(in_inner, 320);
  EXPECT_EQ(after_inner, 600);
}

TEST_F(Conditions, ResignalPassesToTheOuterFrame) {
  PliTestFrame outer("OUTER");
  int16_t outer_saw = 0;
  bool inner_ran = false;
  outer.on(PLI_ZERODIVIDE, [&] {
    outer_saw = ORXPEOCD();
    outer.goTo(13);
  });
  intptr_t label = outer.run([&] {
    PliTestFrame inner("INNER");
    inner.on(PLI_ZERODIVIDE, [&] {
      inner_ran = true;
      ORXPERSL();
      ADD_FAILURE() << "RESIGNAL returned";
    });
    inner.run([] { ORXPERZD(); });
  });
  EXPECT_EQ(label, 13);
  EXPECT_TRUE(inner_ran);
  EXPECT_EQ(outer_saw, 320);
}

TEST_F(Conditions, QualifiedOnUnitsMatchByConditionNameAndFile) {
  Bytes name_a = varying("OOPS"), name_b = varying("OTHER");
  void *block_a[2] = {name_a.data(), nullptr};
  void *block_a2[2] = {name_a.data(), nullptr};
  void *block_b[2] = {name_b.data(), nullptr};
  PliTestFrame frame;
  int hits = 0;
  const char *seen = nullptr;
  int16_t seen_len = 0;
  frame.onQualified(PLI_CONDITION, block_a, [&] {
    ++hits;
    ORXPERNC(&seen, &seen_len);
  });
  CaptureStderr();
  frame.run([&] {
    ORXPESGN(PLI_CONDITION, block_a2);
    ORXPESGN(PLI_CONDITION, block_b);
  });
  std::string err = GetCapturedStderr();
  EXPECT_EQ(hits, 1);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(std::string(seen, static_cast<size_t>(seen_len)), "OOPS");
  EXPECT_NE(err.find("OTHER"), std::string::npos) << "unhandled CONDITION writes its name";

  // Files compare as FILE values: two EXTERNAL declarations of one name are
  // one file.
  Bytes fname = varying("INFILE");
  PLI_FILE_DCL f1{}, f2{}, g{};
  f1.name = f2.name = fname.data();
  f1.attributes = f2.attributes = PLI_ATTR_EXTERNAL;
  Bytes gname = varying("OTHERFILE");
  g.name = gname.data();
  PliTestFrame files;
  std::string onfile;
  files.onQualified(PLI_ENDFILE, &f1, [&] {
    void *address;
    PLI_DESCRIPTOR *d;
    uint8_t index = 1;
    ORXPEOST(&index, &address, &d);
    onfile.assign(static_cast<char *>(address), d->str.length);
    files.goTo(14);
  });
  int16_t error = 0;
  files.on(PLI_ERROR, [&] {
    error = ORXPEOCD();
    files.goTo(15);
  });
  EXPECT_EQ(files.run([&] { ORXPERRF(PLI_ENDFILE, 19, 32, &f2); }), 14);
  EXPECT_EQ(onfile, "INFILE");
  CaptureStderr();
  EXPECT_EQ(files.run([&] { ORXPERRF(PLI_ENDFILE, 19, 32, &g); }), 15);
  err = GetCapturedStderr();
  EXPECT_EQ(error, 70);
  EXPECT_NE(err.find("OTHERFILE"), std::string::npos) << err;
}

TEST_F(Conditions, OnlocNamesTheFailingBlock) {
  PliTestFrame outer("OUTER");
  std::string onloc;
  outer.on(PLI_ZERODIVIDE, [&] {
    void *address;
    PLI_DESCRIPTOR *d;
    ORXPEONL(&address, &d);
    onloc.assign(static_cast<char *>(address), d->str.length);
    outer.goTo(1);
  });
  outer.run([] {
    PliTestFrame inner("INNERPROC");
    inner.run([] { ORXPERZD(); });
  });
  EXPECT_EQ(onloc, "INNERPROC");
  void *address;
  PLI_DESCRIPTOR *d;
  ORXPEONL(&address, &d);
  EXPECT_EQ(d->str.length, 0u);
}

TEST_F(Conditions, DefaultObjectOperations) {
  void *object = ORXPPGDA(24);
  ASSERT_NE(object, nullptr);
  pliObjectDefaultRelease(&object);
  EXPECT_EQ(object, nullptr);
  pliObjectDefaultFirst();
  pliObjectDefaultSecond();
}

TEST_F(Conditions, NullOnUnitForAreaAsksNotToRetry) {
  PliTestFrame frame;
  frame.onNull(PLI_AREA);
  int32_t result = -1;
  frame.run([&] { result = ORXPERRC(PLI_AREA, 11, 2); });
  EXPECT_EQ(result, 2);
}

TEST_F(Conditions, BuiltinsOutsideOnUnits) {
  EXPECT_EQ(ORXPEOCD(), 0);
  EXPECT_EQ(std::string(ORXPEOCA(), 1), " ");
  void *address;
  PLI_DESCRIPTOR *d;
  uint8_t index = 3;
  ORXPEOST(&index, &address, &d);
  EXPECT_EQ(d->str.length, 0u);
  EXPECT_EQ(ORXPEOCT(), 0);
  EXPECT_EQ(ORXPEOSC(), 0);
}

TEST_F(Conditions, MissingMessageTextKeepsGoing) {
  uint8_t token[12] = {};
  uint16_t number = 9876;
  std::memcpy(token + 2, &number, 2);
  const char *inserts[9] = {"0320", "", "", "FILEX", "", "", "", "", ""};
  char buffer[800];
  int32_t size = sizeof buffer, length = 0;
  EXPECT_NE(ORXPMGET(token, 0, inserts, buffer, &size, &length), 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)), "ORX9876I 0320 FILEX");
  number = 301;
  std::memcpy(token + 2, &number, 2);
  int16_t severity = 2;
  std::memcpy(token, &severity, 2);
  EXPECT_EQ(ORXPMGET(token, 0, inserts, buffer, &size, &length), 0);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(length)),
            "ORX0301E The ZERODIVIDE condition was raised. ONCODE=0320");
  // A condition whose message has no text still reports and the handling goes on.
  PliTestFrame frame;
  int16_t oncode = 0;
  frame.on(PLI_ERROR, [&] {
    oncode = ORXPEOCD();
    frame.goTo(1);
  });
  CaptureStderr();
  frame.run([] { ORXPERRC(PLI_STORAGE, 23, 5); });
  std::string err = GetCapturedStderr();
  EXPECT_EQ(oncode, 455);
  EXPECT_NE(err.find("ORX0000I 0455"), std::string::npos) << err;
}

} // namespace
