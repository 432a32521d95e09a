// The rows of each FDE read in one walk of its instructions, judged against libdw's answers
// for every row of every FDE of the corpus's programs: the same stretches of code, the same
// CFA and the same rule for each register the twin's rows name.
#include "corpus_programs.hpp"
#include "frame_program.hpp"

#include <gtest/gtest.h>

#include <dwarf.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Each entry of a compared table counts as walked or as left_to_library; rows counts the stretches
// both readers agree on.
struct Checked {
  size_t walked = 0, rows = 0, left_to_library = 0;
  std::vector<std::string> differences;
  void differ(uint64_t address, const std::string &what) {
    if (differences.size() < 10) {
      std::ostringstream text;
      text << "row at 0x" << std::hex << address << ": " << what;
      differences.push_back(text.str());
    }
  }
};

// Equal only with the same status, count and operations. Whether the pointer is null counts too:
// with no operations, libdw uses a null pointer for a register that keeps its value and a non-null
// one for an undefined register.
bool same_ops(int status_a, const Dwarf_Op *a, size_t count_a, int status_b, const Dwarf_Op *b,
              size_t count_b) {
  if (status_a != status_b || count_a != count_b || (a == nullptr) != (b == nullptr))
    return false;
  for (size_t i = 0; i < count_a; ++i)
    if (a[i].atom != b[i].atom || a[i].number != b[i].number || a[i].number2 != b[i].number2)
      return false;
  return true;
}

void check_row(Dwarf_Frame *frame, const dbgtwin::Frame_Row &row, Checked &checked) {
  // Our operations may lie in this buffer, which each call may overwrite, so every result is
  // compared before the next is asked for.
  Dwarf_Op memory[3];
  Dwarf_Op *ours = nullptr, *theirs = nullptr;
  size_t our_count = 0, their_count = 0;
  dbgtwin::frame_cfa(row.state, memory, &ours, &our_count);
  const int status = dwarf_frame_cfa(frame, &theirs, &their_count);
  // Our side always stands as status 0, so a failure of the library is itself a difference.
  if (!same_ops(0, ours, our_count, status, theirs, their_count))
    checked.differ(row.start, "CFA");
  for (int column = 0; column < dbgtwin::frame_rule_columns; ++column) {
    // The library gets a buffer of its own, because both answers must be intact when they are
    // compared.
    Dwarf_Op their_memory[3];
    dbgtwin::frame_register(row.state, column, memory, &ours, &our_count);
    const int status = dwarf_frame_register(frame, column, their_memory, &theirs, &their_count);
    if (!same_ops(0, ours, our_count, status, theirs, their_count))
      checked.differ(row.start, "register " + std::to_string(column));
  }
}

// Takes a copy, so sorting leaves the caller's order alone. Once sorted by start, neighbours are
// enough: if any two entries overlap, some entry also overlaps the one right after it. Ends are
// exclusive, so 0x10 to 0x20 followed by 0x20 to 0x30 is no overlap.
bool overlapping(std::vector<dbgtwin::Frame_Entry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const auto &a, const auto &b) { return a.start < b.start; });
  for (size_t i = 1; i < entries.size(); ++i)
    if (entries[i].start < entries[i - 1].end)
      return true;
  return false;
}

// A table skipped here adds nothing to the counts and no difference.
void check_table(Elf *elf, Dwarf_CFI *cfi, const char *name, bool eh_frame, Checked &checked) {
  const dbgtwin::Frame_Section section = dbgtwin::frame_section(elf, name, eh_frame);
  if (cfi == nullptr || section.passed || overlapping(section.entries))
    return; // the library may find another entry's rows for an address
  std::vector<dbgtwin::Frame_Row> rows;
  for (const dbgtwin::Frame_Entry &entry : section.entries) {
    // The vector is reused, and index below counts from the first row of this entry alone.
    rows.clear();
    if (!dbgtwin::frame_rows(section, entry, rows)) {
      // An entry that is not walked is no difference; the test bounds how many there may be over
      // the whole corpus.
      ++checked.left_to_library;
      continue;
    }
    ++checked.walked;
    // The library's rows, address by address, as the table would ask for them.
    uint64_t at = entry.start;
    size_t index = 0;
    // Each row's end is the next address asked for. For an entry from 0x100 to 0x140 whose library
    // rows end at 0x101, 0x103 and 0x140, the questions are 0x100, 0x101 and 0x103.
    while (at < entry.end) {
      Dwarf_Frame *frame = nullptr;
      if (dwarf_cfi_addrframe(cfi, at, &frame) != 0) {
        checked.differ(at, "the library reads no row");
        break;
      }
      Dwarf_Addr low = 0, high = 0;
      bool signal = false;
      dwarf_frame_info(frame, &low, &high, &signal);
      // The library's stretch is cut at the end of the entry, so the last row is compared within
      // the entry.
      const uint64_t end = std::min<uint64_t>(high, entry.end);
      // The index is tested first, as our rows may run out before the library's. Matching start
      // and end also rules out gaps between our rows.
      if (index >= rows.size() || rows[index].start != at || rows[index].end != end) {
        checked.differ(at, "ends at 0x" + std::to_string(end) + " for the library");
        // The caller owns the frame dwarf_cfi_addrframe returns, so this early way out frees it
        // too.
        std::free(frame);
        break;
      }
      check_row(frame, rows[index], checked);
      ++checked.rows;
      std::free(frame);
      ++index;
      at = end;
    }
    // Catches rows of ours left over after the library's last. After a break above it can add a
    // second difference for the same entry.
    if (index != rows.size())
      checked.differ(entry.start, "rows beyond the library's");
  }
}

Checked check_program(const std::string &path) {
  Checked checked;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    checked.differences.push_back(path + " cannot be opened");
    return checked;
  }
  // libelf requires this call before elf_begin.
  elf_version(EV_CURRENT);
  Elf *elf = elf_begin(fd, ELF_C_READ, nullptr);
  Dwarf *dwarf = dwarf_begin_elf(elf, DWARF_C_READ, nullptr);
  if (elf == nullptr || dwarf == nullptr) {
    checked.differences.push_back(path + " has no DWARF");
  } else {
    check_table(elf, dwarf_getcfi(dwarf), ".debug_frame", false, checked);
    // This CFI belongs to the caller and needs dwarf_cfi_end, while the one from dwarf_getcfi
    // belongs to the Dwarf handle and goes with it.
    Dwarf_CFI *eh = dwarf_getcfi_elf(elf);
    check_table(elf, eh, ".eh_frame", true, checked);
    dwarf_cfi_end(eh);
  }
  // The Dwarf handle goes first, because it reads through the Elf handle it was opened on.
  if (dwarf != nullptr)
    dwarf_end(dwarf);
  if (elf != nullptr)
    elf_end(elf);
  ::close(fd);
  return checked;
}

TEST(Frame_Program, every_row_of_the_corpus_read_as_the_library_reads_it) {
  const std::string folder = dbgtwin_tests::dwarf_corpus_folder();
  if (folder.empty())
    GTEST_SKIP() << "the DWARF corpus (ORX_DWARF_CORPUS_DIR) is not built";
  // Totals over the whole corpus. The last check wants fewer than one entry left for every twenty
  // walked: 4 left need at least 81 walked.
  size_t programs = 0, left = 0, walked = 0, rows = 0;
  for (const std::string &program : dbgtwin_tests::dwarf_corpus_programs(folder)) {
    const Checked checked = check_program(program);
    SCOPED_TRACE(program);
    EXPECT_TRUE(checked.differences.empty()) << checked.differences.front();
    EXPECT_GT(checked.walked, 0u);
    // Every walked entry should give at least one agreed row.
    EXPECT_GE(checked.rows, checked.walked);
    left += checked.left_to_library;
    walked += checked.walked;
    rows += checked.rows;
    ++programs;
  }
  std::printf("%zu entries walked (%zu rows), %zu left to the library\n", walked, rows, left);
  EXPECT_GE(programs, 10u);
  // Expressions (the PLT's) and the like are the library's: a few entries a program.
  EXPECT_LT(left * 20, walked) << left << " entries left to the library, " << walked << " walked";
}

} // namespace
