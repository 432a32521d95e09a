// Heap-check report blocks turned into text from the run time's catalog
// beside the test: records in order, line ends cut, inserts cut at their
// fields, a count past the six records not followed.
#include "nt/nt_heap_check_call.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Record {
  uint32_t number;
  std::string inserts[4];
};

void put_word(CUL_Buffer &block, uint32_t offset, uint32_t value) {
  for (uint32_t i = 0; i < 4; ++i)
    block.bytes()[offset + i] = uint8_t(value >> (8 * i));
}

// A block of kind 2 (both kind words 0) with the records; COUNT when given
// replaces the record count.
CUL_Buffer block_of(const std::vector<Record> &records, int32_t count = -1) {
  CUL_Buffer block(heap_report::block_size, 0);
  put_word(block, 0, heap_report::marker);
  put_word(block, heap_report::count_offset,
           uint32_t(count >= 0 ? count : int32_t(records.size())));
  const uint32_t fields[4][2] = {{8, 64}, {72, 260}, {332, 16}, {348, 16}};
  for (size_t i = 0; i < records.size() && i < heap_report::max_records; ++i) {
    const uint32_t at = heap_report::records_offset + uint32_t(i) * heap_report::record_size;
    put_word(block, at, records[i].number);
    for (int k = 0; k < 4; ++k) {
      const std::string &text = records[i].inserts[k];
      std::memcpy(block.bytes() + at + fields[k][0], text.data(),
                  std::min<size_t>(text.size(), fields[k][1]));
    }
  }
  return block;
}

std::string formatted(const CUL_Buffer &block, const std::string &start = "old") {
  IString text(start);
  format_heap_report(block, text);
  return text.str();
}

// Test texts: 900 "A", 901 "B", 902 "%1|%2|%3|%4".
TEST(Heap_Check_Report_Test, RecordsBecomeTheirMessagesEachFollowedByABlank) {
  struct Case {
    const char *what;
    std::vector<Record> records;
    std::string text;
  };
  const Case cases[] = {
      {"two records", {{900, {}}, {901, {}}}, "A B "},
      {"no record", {}, ""},
      {"an unknown number is left out", {{901, {}}, {77777, {}}, {900, {}}}, "B A "},
      {"the run time's own text",
       {{1, {"size word", "prog.c", "42", "0x00410020"}}},
       "The heap block at 0x00410020 is damaged: size word (allocated in prog.c at line 42). "},
      {"inserts in their order", {{902, {"one", "two", "three", "four"}}}, "one|two|three|four "},
  };
  for (const Case &c : cases)
    EXPECT_EQ(formatted(block_of(c.records)), c.text) << c.what;
}

TEST(Heap_Check_Report_Test, AnEmptyBlockLeavesTheTextAlone) {
  EXPECT_EQ(formatted(CUL_Buffer()), "old");
}

TEST(Heap_Check_Report_Test, InsertsStopAtTheEndOfTheirFields) {
  // Every field filled to its end without a terminator: each insert is its
  // own field, never the bytes of the next.
  const std::string first(64, 'a'), second(260, 'b'), third(16, 'c'), fourth(16, 'd');
  CUL_Buffer block = block_of({{902, {first, second, third, fourth}}});
  // The bytes after the record's last field belong to the next record.
  std::memset(block.bytes() + heap_report::records_offset + heap_report::record_size, 'z', 8);
  // The catalog's answer area holds 260 characters: the full message would
  // not fit, so a shorter second insert shows the cut of the others.
  EXPECT_EQ(formatted(block), "");
  CUL_Buffer shorter = block_of({{902, {first, "b", third, fourth}}});
  EXPECT_EQ(formatted(shorter), first + "|b|" + third + "|" + fourth + " ");
}

TEST(Heap_Check_Report_Test, ACountPastTheSixRecordsIsNotFollowed) {
  std::vector<Record> six(6, Record{900, {}});
  six[5].number = 901;
  EXPECT_EQ(formatted(block_of(six, 1000)), "A A A A A B ");
  EXPECT_EQ(formatted(block_of(six, 7)), "A A A A A B ");
  // A negative count is no record at all.
  CUL_Buffer negative = block_of(six);
  put_word(negative, heap_report::count_offset, 0xFFFFFFFF);
  EXPECT_EQ(formatted(negative), "");
}

TEST(Heap_Check_Report_Test, AShortBlockGivesWhatItHolds) {
  CUL_Buffer block = block_of({{900, {}}, {901, {}}});
  CUL_Buffer cut(block.bytes(), heap_report::records_offset + heap_report::record_size + 10);
  EXPECT_EQ(formatted(cut), "A ");
  CUL_Buffer header(block.bytes(), 20);
  EXPECT_EQ(formatted(header), "");
}

} // namespace
