// The attributes, children and siblings read through the entries' abbreviations, judged
// against libdw's own answers on every entry of the corpus's programs: the same attribute at
// the same place, the same child and sibling with the abbreviation the library finds.
#include "corpus_programs.hpp"
#include "dwarf_entry.hpp"

#include <gtest/gtest.h>

#include <dwarf.h>
#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Names looked for on every entry: the standard ones and the GNU ones gcc writes.
std::vector<unsigned> names_looked_for() {
  // Both ranges include their last name, so 140 and 20 names make 160. Most entries lack most of
  // them, which puts the answers for absent attributes to the test as well.
  std::vector<unsigned> names;
  for (unsigned name = 1; name <= 0x8c; ++name)
    names.push_back(name);
  for (unsigned name = 0x2107; name <= 0x211a; ++name)
    names.push_back(name);
  return names;
}

// What one program's walk adds up. The two counts let a test tell agreement from having compared
// nothing.
struct Checked {
  size_t entries = 0, attributes = 0;
  std::vector<std::string> differences;
  // Keeps the first ten differences and drops later ones, so the length of the list is no count of
  // mismatches.
  void differ(Dwarf_Die *die, const std::string &what) {
    if (differences.size() < 10)
      differences.push_back("entry " + std::to_string(dwarf_dieoffset(die)) + ": " + what);
  }
};

bool same_attribute(const Dwarf_Attribute *a, const Dwarf_Attribute *b) {
  // With at least one side null, the pointers are equal only when both are: absent on both sides
  // is agreement.
  if (a == nullptr || b == nullptr)
    return a == b;
  // Comparing valp asks for the same bytes in the file, not merely for equal values.
  return a->code == b->code && a->form == b->form && a->valp == b->valp && a->cu == b->cu;
}

// The abbreviation the library finds for the entry at DIE's place.
Dwarf_Abbrev *library_abbreviation(const Dwarf_Die &die) {
  // The handle starts without an abbreviation, so dwarf_tag has to look it up and store it.
  // Copying the whole of DIE would bring along the very abbreviation being judged.
  Dwarf_Die fresh{};
  fresh.addr = die.addr;
  fresh.cu = die.cu;
  dwarf_tag(&fresh);
  return fresh.abbrev;
}

// Callback for dwarf_getattrs. It copies the attribute, since the pointer is good only during the
// call, and DWARF_CB_OK asks for the next one.
int keep_attribute(Dwarf_Attribute *attribute, void *all) {
  static_cast<std::vector<Dwarf_Attribute> *>(all)->push_back(*attribute);
  return DWARF_CB_OK;
}

// Puts each question to both readers and notes where they disagree. The walk goes on after a
// difference, so one entry can add several.
void check_entry(Dwarf_Die *die, const std::vector<unsigned> &names, Checked &checked) {
  ++checked.entries;
  for (unsigned name : names) {
    // Each reader gets its own copy, because libdw stores the abbreviation it finds in the handle
    // and would otherwise hand it to the other reader.
    Dwarf_Die ours = *die, theirs = *die;
    if (dbgtwin::entry_has(&ours, name) != (dwarf_hasattr(&theirs, name) != 0))
      checked.differ(
          die, "has " + std::to_string(name) +
                   (dwarf_hasattr(&theirs, name) ? " (the library: yes)" : " (the library: no)"));
    Dwarf_Attribute a{}, b{};
    // Null from both readers passes here. Only an attribute that is present and the same is
    // counted below.
    if (!same_attribute(dbgtwin::entry_attr(&ours, name, &a), dwarf_attr(&theirs, name, &b)))
      checked.differ(die, "attribute " + std::to_string(name));
    else if (dwarf_hasattr(&theirs, name))
      ++checked.attributes;
  }
  // The attribute itself comes from libdw, so a difference here lies in following the reference
  // and not in finding it.
  for (unsigned name : {DW_AT_type, DW_AT_specification, DW_AT_abstract_origin, DW_AT_sibling}) {
    Dwarf_Attribute reference;
    Dwarf_Die theirs = *die;
    if (dwarf_attr(&theirs, name, &reference) == nullptr)
      continue;
    Dwarf_Die to_ours, to_theirs;
    Dwarf_Die *found = dbgtwin::entry_reference(&reference, &to_ours);
    // The order of the tests matters: to_ours and to_theirs are read only once both readers are
    // known to have found an entry.
    if ((found == nullptr) != (dwarf_formref_die(&reference, &to_theirs) == nullptr) ||
        (found != nullptr && (to_ours.addr != to_theirs.addr || to_ours.cu != to_theirs.cu)))
      checked.differ(die, "reference " + std::to_string(name));
    else if (found != nullptr && to_ours.abbrev != nullptr &&
             to_ours.abbrev != library_abbreviation(to_ours))
      checked.differ(die, "reference's abbreviation " + std::to_string(name));
  }
  Dwarf_Attribute values[64];
  Dwarf_Die ours = *die;
  // A negative count skips the comparison below. Any other count must equal the number of
  // attributes libdw lists, in the same order.
  const int count = dbgtwin::entry_values(&ours, values, 64);
  std::vector<Dwarf_Attribute> all;
  Dwarf_Die theirs = *die;
  dwarf_getattrs(&theirs, keep_attribute, &all, 0);
  if (count >= 0) {
    // The counts are compared first, so the loop reads no element of values beyond those reported.
    bool same = static_cast<size_t>(count) == all.size();
    for (size_t i = 0; same && i < all.size(); ++i)
      same = same_attribute(&values[i], &all[i]);
    if (!same)
      checked.differ(die, "values");
  }
  Dwarf_Addr low_ours = 0, low_theirs = 0, high_ours = 0, high_theirs = 0;
  const int low = dbgtwin::entry_lowpc(&ours, &low_ours);
  // The addresses are compared only on success, as a failed call gives none to judge.
  if (low != dwarf_lowpc(&theirs, &low_theirs) || (low == 0 && low_ours != low_theirs))
    checked.differ(die, "low pc");
  const int high = dbgtwin::entry_highpc(&ours, &high_ours);
  // Only success against failure is compared for the high pc, not the exact failing code.
  if ((high == 0) != (dwarf_highpc(&theirs, &high_theirs) == 0) ||
      (high == 0 && high_ours != high_theirs))
    checked.differ(die, "high pc");
  Dwarf_Die child_ours, child_theirs;
  const int child = dbgtwin::entry_child(&ours, &child_ours);
  // The exact codes must match: libdw returns 0 for a child, 1 for none and -1 for an error, so
  // taking an error for a childless entry is a difference.
  if (child != dwarf_child(&theirs, &child_theirs) ||
      (child == 0 && child_ours.addr != child_theirs.addr))
    checked.differ(die, "child");
  else if (child == 0 && child_ours.abbrev != nullptr &&
           child_ours.abbrev != library_abbreviation(child_ours))
    checked.differ(die, "child's abbreviation");
  Dwarf_Die sibling_ours, sibling_theirs;
  const int sibling = dbgtwin::entry_sibling(&ours, &sibling_ours);
  // As with the child, the end of a list of siblings (1) is kept apart from an error (-1).
  if (sibling != dwarf_siblingof(&theirs, &sibling_theirs) ||
      (sibling == 0 && sibling_ours.addr != sibling_theirs.addr))
    checked.differ(die, "sibling");
  else if (sibling == 0 && sibling_ours.abbrev != nullptr &&
           sibling_ours.abbrev != library_abbreviation(sibling_ours))
    checked.differ(die, "sibling's abbreviation");
}

// Every entry below DIE, walked as the library walks them.
void check_tree(Dwarf_Die *die, const std::vector<unsigned> &names, Checked &checked, int depth) {
  check_entry(die, names, checked);
  Dwarf_Die child;
  // An entry at depth 65 is still checked, but its children are not, which bounds the recursion.
  if (depth > 64 || dwarf_child(die, &child) != 0)
    return;
  // The library alone steers the walk, so a wrong child or sibling from the tested reader is noted
  // without leading the walk astray. dwarf_siblingof may write its result over the handle it
  // reads.
  do
    check_tree(&child, names, checked, depth + 1);
  while (dwarf_siblingof(&child, &child) == 0);
}

// Failures to open come back as differences, so the caller's one check on that list reports them
// too, whichever thread ran this.
Checked check_program(const std::string &path) {
  Checked checked;
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) {
    checked.differences.push_back(path + " cannot be opened");
    return checked;
  }
  Dwarf *dwarf = dwarf_begin(fd, DWARF_C_READ);
  if (dwarf == nullptr) {
    ::close(fd);
    checked.differences.push_back(path + " has no DWARF");
    return checked;
  }
  const std::vector<unsigned> names = names_looked_for();
  Dwarf_CU *unit = nullptr;
  Dwarf_Die cu;
  // A null unit starts the walk, and each call replaces it with the next one. The loop ends at the
  // first result that is not 0.
  while (dwarf_get_units(dwarf, unit, &unit, nullptr, nullptr, &cu, nullptr) == 0)
    check_tree(&cu, names, checked, 0);
  // This comes before dwarf_end, which frees the abbreviations of the handle; the same thread may
  // go on to open another program.
  dbgtwin::forget_abbreviations();
  dwarf_end(dwarf);
  ::close(fd);
  return checked;
}

TEST(Dwarf_Entry, every_entry_of_the_corpus_read_as_the_library_reads_it) {
  const std::string folder = dbgtwin_tests::dwarf_corpus_folder();
  if (folder.empty())
    GTEST_SKIP() << "the DWARF corpus (ORX_DWARF_CORPUS_DIR) is not built";
  size_t programs = 0;
  for (const std::string &program : dbgtwin_tests::dwarf_corpus_programs(folder)) {
    const Checked checked = check_program(program);
    SCOPED_TRACE(program);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(checked.differences.empty()) << checked.differences.front();
    EXPECT_GT(checked.entries, 10u);
    // More matching attributes than entries are required, so a walk that finds almost nothing
    // cannot pass.
    EXPECT_GT(checked.attributes, checked.entries);
    ++programs;
  }
  EXPECT_GE(programs, 10u);
}

// Threads reading at once each keep what they know of their own handles' abbreviations.
TEST(Dwarf_Entry, threads_reading_at_once_read_as_the_library_reads) {
  const std::string folder = dbgtwin_tests::dwarf_corpus_folder();
  if (folder.empty())
    GTEST_SKIP() << "the DWARF corpus (ORX_DWARF_CORPUS_DIR) is not built";
  const std::vector<std::string> programs = {folder + "/classes_O0", folder + "/inlined_O2",
                                             folder + "/shapes_O1"};
  // Three programs give six results, and threads 0 and 3 both read classes_O0, each through its
  // own handle. The vector has its full size before the first thread starts, so each thread writes
  // its own element without a lock.
  std::vector<Checked> results(programs.size() * 2);
  std::vector<std::thread> threads;
  // The index is captured by value, since the loop changes it while the threads run.
  for (size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = check_program(programs[i % programs.size()]); });
  // The results are read only after every thread has been joined.
  for (std::thread &thread : threads)
    thread.join();
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(programs[i % programs.size()]);
    EXPECT_TRUE(results[i].differences.empty()) << results[i].differences.front();
    EXPECT_GT(results[i].entries, 10u);
  }
}

} // namespace
