// The scanning copy of stream input records: translation outside strings,
// strings copied unchanged, and the state carried to the next record.
#include "pli_files.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Lower-case letters become upper case, so translated text is visible.
struct Tables {
  std::array<uint8_t, 256> single{};
  std::array<uint8_t, 256> lead{};
  // Indexed by the whole pair, lead byte times 256 plus second byte. An entry of 0 means the pair
  // has no single-byte form and is copied as it is, like 0x8162 in the cases.
  std::vector<uint8_t> dbcs = std::vector<uint8_t>(65536, 0);
  Tables() {
    for (int c = 0; c < 256; ++c)
      single[c] = static_cast<uint8_t>(c >= 'a' && c <= 'z' ? c - 32 : c);
    lead[0x81] = 1;
    // The lower-case z also shows that the result of this table is final: a second pass through
    // the single-byte table would make it Z.
    dbcs[0x8161] = 'z'; // has a single-byte form
  }
};

// One record with the state before the call and the state expected after it. The cases use
// designated initializers, so a new field must be named there in the order of declaration.
struct Case {
  const char *name;
  std::string record;
  uint8_t flags = 0;
  uint8_t flags2 = 0;
  uint8_t saved = 0;
  // The last character copied from the record before, which lets a quote at the start of this
  // record be seen as the second half of a doubled quote.
  uint8_t last = 0;
  bool keep_blanks = false;
  int copy_length = 0;
  std::string expect;
  int resume = 0;
  uint8_t expect_flags = 0; // digit flags after the call
  uint8_t expect_cont = 0;
  bool in_string = false;
};

struct Result {
  std::string text;
  int resume;
  // A copy of the request after the call. Its target pointer still refers to the local buffer of
  // scan(), which is gone by then, so read just the flags, state and counts from it.
  PLI_SCAN_TRANSLATION request;
};

Result scan(const Tables &t, const Case &c) {
  // One byte more than the record, because the call stores a blank behind the copy. The 0xEE
  // filling differs from a blank, so a missing one is noticed even when nothing was copied.
  std::vector<uint8_t> target(c.record.size() + 1, 0xEE);
  PLI_SCAN_TRANSLATION r{};
  r.lead_bytes = t.lead.data();
  r.quote = '\'';
  // The pair 0x81 0x42 acts as a quote in graphic strings, and the cases expect it to come out as
  // the single-byte quote.
  r.dbcs_quote = 0x8142;
  r.source = reinterpret_cast<const uint8_t *>(c.record.data());
  r.source_length = static_cast<int32_t>(c.record.size());
  r.target = target.data();
  r.copy_length = c.copy_length;
  r.single_table = t.single.data();
  r.double_table = t.dbcs.data();
  r.flags = c.flags;
  r.flags2 = c.flags2;
  r.saved_state = c.saved;
  r.last_char = c.last;
  r.keep_trailing_blanks = c.keep_blanks;
  const int resume = pliTranslateScanRecord(&r);
  EXPECT_EQ(target[r.target_length], ' ') << "the character after the copy is a blank";
  return {std::string(target.begin(), target.begin() + r.target_length), resume, r};
}

constexpr uint8_t kDbcs = PLI_SCAN_DOUBLE_BYTE;
// Both flags go in together and the call clears those the string disproves: '0101' keeps both,
// '0a' keeps hexadecimal alone, and '0g' keeps neither.
constexpr uint8_t kDigits = PLI_SCAN_HEX_ONLY | PLI_SCAN_BINARY_ONLY;

TEST(ScanTranslate, TableOfRecords) {
  const Tables t;
  // A lead byte at the end of a record is left out of the copy and reported through the
  // continuation field: "ab" plus 0x81 gives "AB". In the row with double-byte quotes the literal
  // is written in two pieces, since a hexadecimal escape would otherwise take in the digits 01
  // that follow it.
  const std::vector<Case> cases = {
      {.name = "outside translated, string kept", .record = "ab 'cd' ef", .expect = "AB 'cd' EF"},
      {.name = "doubled quote inside", .record = "x='Ab''c',y", .expect = "X='Ab''c',Y"},
      {.name = "string runs past the end",
       .record = "a 'bc",
       .expect = "A 'bc",
       .resume = PLI_SCAN_QUOTED,
       .in_string = true},
      {.name = "resumed inside the string",
       .record = "de' f",
       .saved = PLI_SCAN_QUOTED,
       .expect = "de' F"},
      {.name = "doubled quote split between records",
       .record = "'c'd",
       .last = '\'',
       .expect = "'c'D"},
      {.name = "a quote last but no quote first is a new item",
       .record = "ab",
       .last = '\'',
       .expect = "AB"},
      {.name = "verbatim copies the copy length",
       .record = "abcdef",
       .flags = PLI_SCAN_VERBATIM,
       .copy_length = 3,
       .expect = "abc"},
      {.name = "verbatim copy length past the record",
       .record = "ab",
       .flags = PLI_SCAN_VERBATIM,
       .copy_length = 9,
       .expect = "ab"},
      {.name = "empty record", .record = "", .expect = ""},
      {.name = "graphic binary digits",
       .record = "'0101'",
       .flags = kDigits,
       .flags2 = PLI_SCAN2_GRAPHIC,
       .expect = "'0101'",
       .expect_flags = kDigits},
      {.name = "graphic hexadecimal digits",
       .record = "'0a'",
       .flags = kDigits,
       .flags2 = PLI_SCAN2_GRAPHIC,
       .expect = "'0A'",
       .expect_flags = PLI_SCAN_HEX_ONLY},
      {.name = "graphic other characters",
       .record = "'0g'",
       .flags = kDigits,
       .flags2 = PLI_SCAN2_GRAPHIC,
       .expect = "'0G'"},
      {.name = "dbcs: single-byte form outside, pair kept inside",
       .record = "a\x81\x61'\x81\x61'\x81\x62",
       .flags = kDbcs,
       .expect = "Az'\x81\x61'\x81\x62"},
      {.name = "dbcs: record ends inside a double-byte character",
       .record = "ab\x81",
       .flags = kDbcs,
       .expect = "AB",
       .resume = PLI_SCAN_OUTSIDE,
       .expect_cont = PLI_SCAN_CONT_SPLIT_CHAR},
      {.name = "dbcs: string with a lead byte last",
       .record = "'x\x81",
       .flags = kDbcs,
       .expect = "'x",
       .resume = PLI_SCAN_QUOTED_DBCS,
       .expect_cont = PLI_SCAN_CONT_SPLIT_CHAR,
       .in_string = true},
      {.name = "dbcs: resumed inside quotes",
       .record = "ab'c",
       .flags = kDbcs,
       .saved = PLI_SCAN_QUOTED_DBCS,
       .expect = "ab'C"},
      {.name = "dbcs: doubled quote", .record = "'a''b'c", .flags = kDbcs, .expect = "'a''b'C"},
      {.name = "dbcs: final blank dropped",
       .record = "ab ",
       .flags = kDbcs,
       .expect = "AB",
       .in_string = true},
      {.name = "dbcs: final blank kept",
       .record = "ab ",
       .flags = kDbcs,
       .keep_blanks = true,
       .expect = "AB "},
      {.name = "dbcs: graphic string with double-byte quotes",
       .record = "\x81\x42"
                 "01\x81\x42",
       .flags = kDbcs | kDigits,
       .flags2 = PLI_SCAN2_GRAPHIC,
       .expect = "'01'",
       .expect_flags = kDigits},
      {.name = "dbcs: graphic double-byte character clears digit flags",
       .record = "\x81\x42\x81\x63\x81\x42",
       .flags = kDbcs | kDigits,
       .flags2 = PLI_SCAN2_GRAPHIC,
       .expect = "'\x81\x63'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const Result r = scan(t, c);
    EXPECT_EQ(r.text, c.expect);
    EXPECT_EQ(r.resume, c.resume);
    // The state is both returned and left in the request, so a caller can pass the same request on
    // with the next record.
    EXPECT_EQ(r.request.saved_state, c.resume);
    EXPECT_EQ(r.request.flags & kDigits, c.expect_flags);
    EXPECT_EQ(r.request.continuation, c.expect_cont);
    // This flag alone does not prove an open string: it is also expected when a final blank is
    // dropped outside quotes, where the resume state is 0.
    EXPECT_EQ((r.request.flags2 & PLI_SCAN2_IN_STRING) != 0, c.in_string);
    // An empty copy has no last character to compare. Otherwise last_char follows the copy and not
    // the record: "ab ef" would leave F, and a dropped blank or split lead byte does not count.
    if (!c.expect.empty()) {
      EXPECT_EQ(r.request.last_char, static_cast<uint8_t>(c.expect.back()));
    }
  }
}

// Two records in a row through one request: the second resumes in the string.
TEST(ScanTranslate, StateCarriesToTheNextRecord) {
  const Tables t;
  const std::string first = "name='two ", second = "words' next";
  std::vector<uint8_t> target(32);
  PLI_SCAN_TRANSLATION r{};
  r.lead_bytes = t.lead.data();
  r.quote = '\'';
  r.single_table = t.single.data();
  // Set once for both calls. The second copy is read from the start of the same buffer, so a call
  // must leave this pointer where it was.
  r.target = target.data();
  r.source = reinterpret_cast<const uint8_t *>(first.data());
  r.source_length = static_cast<int32_t>(first.size());
  EXPECT_EQ(pliTranslateScanRecord(&r), PLI_SCAN_QUOTED);
  EXPECT_EQ(std::string(target.begin(), target.begin() + r.target_length), "NAME='two ");
  // Just the source and its length change. The saved state stays in the request, which is why
  // "words" keeps its lower case until the quote closes the string.
  r.source = reinterpret_cast<const uint8_t *>(second.data());
  r.source_length = static_cast<int32_t>(second.size());
  EXPECT_EQ(pliTranslateScanRecord(&r), 0);
  EXPECT_EQ(std::string(target.begin(), target.begin() + r.target_length), "words' NEXT");
  EXPECT_EQ(r.flags2 & PLI_SCAN2_IN_STRING, 0);
}

} // namespace
