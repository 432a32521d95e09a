// The front end's file table: entries, growth, display names and its limit.
#include "fakes/fe_recording_diagnostics.h"
#include "fakes/fe_test_tables.h"
#include "fe/fe_decl.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_file_table.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

// The table is shared by the whole process, so it is reset before a test, in case something else
// filled it, and again afterwards.
struct FileTable : ::testing::Test {
  void SetUp() override { feFileTableReset(); }
  void TearDown() override { feFileTableReset(); }
};

TEST_F(FileTable, EntryZeroAnswersBeforeAnyFileIsAdded) {
  // Static because the table keeps the pointer itself, so the characters have to outlive its use.
  static const char kMain[] = "main.c";
  feFileTableStart(kMain);
  EXPECT_EQ(feFileCount(), 0u);
  EXPECT_EQ(feFileName(0), kMain); // kept, not copied
  // An index without an entry gives an empty string and not null, so callers can print the result
  // as it is.
  EXPECT_STREQ(feFileName(1), "");
  EXPECT_STREQ(feFileNameRaw(0), "");
}

TEST_F(FileTable, GrowingKeepsNamesAndIndexes) {
  feFileTableStart("main.c");
  EXPECT_EQ(feFileCapacity(), 20u);
  std::vector<const char *> names;
  for (int i = 0; i < 40; ++i) {
    const std::string n = "f" + std::to_string(i) + ".h";
    EXPECT_EQ(feAddFile(n.c_str(), static_cast<uint32_t>(n.size()), nullptr, 0, false), i);
    // Remembers the addresses handed out before the table grows. With room for 20 entries at the
    // start, the 40 files force a growth on the way.
    names.push_back(feFileName(static_cast<uint32_t>(i)));
  }
  EXPECT_EQ(feFileCapacity(), 40u);
  for (int i = 0; i < 40; ++i) {
    const std::string n = "f" + std::to_string(i) + ".h";
    // Compares addresses: growing may move the entries but not the strings they point to. The next
    // line compares the characters.
    EXPECT_EQ(feFileName(static_cast<uint32_t>(i)), names[static_cast<size_t>(i)]);
    EXPECT_EQ(feFileName(static_cast<uint32_t>(i)), n);
    EXPECT_EQ(feFileIndex(n.c_str(), false), i);
  }
  EXPECT_STREQ(feFileName(40), "");
}

TEST_F(FileTable, ReuseDisplayNamesAndLookup) {
  feFileTableStart("x");
  // The length decides and not the terminator, so just "a.h" is entered.
  EXPECT_EQ(feAddFile("a.h.junk", 3, nullptr, 0, false), 0);
  // The last argument asks for an existing entry to be reused. With false the next call adds a
  // second "a.h" at index 1.
  EXPECT_EQ(feAddFile("a.h", 3, nullptr, 0, true), 0);
  EXPECT_EQ(feAddFile("a.h", 3, nullptr, 0, false), 1);
  EXPECT_EQ(feAddFile("b.h", 3, "shown.h", 0, false), 2);
  EXPECT_STREQ(feFileName(2), "shown.h");
  EXPECT_STREQ(feFileNameRaw(2), "b.h");
  // A display length of 5 cuts the text to "shown", while the 0 in the call before took the whole
  // string.
  EXPECT_EQ(feAddFile("c.h", 3, "shownXX", 5, false), 3);
  EXPECT_STREQ(feFileName(3), "shown");
  EXPECT_EQ(feFileIndex("nope.h", false), -1);
  // With true a missing name is added, and gets index 4 after the files 0 to 3. The lookup after
  // it finds that entry.
  EXPECT_EQ(feFileIndex("nope.h", true), 4);
  EXPECT_EQ(feFileIndex("nope.h", false), 4);
}

TEST_F(FileTable, LimitReports3343AndSharesTheLastEntry) {
  testing::RecordingDiagnostics rec;
  feFileTableStart("main.c");
  // The same name can fill the table because reuse is off, so each call makes a new entry.
  for (uint32_t i = 0; i < kFeMaxFiles; ++i)
    feAddFile("f", 1, nullptr, 0, false);
  EXPECT_TRUE(rec.reports.empty());
  // The call still returns a usable index although the table is full, and the count below does not
  // move.
  EXPECT_EQ(feAddFile("g", 1, nullptr, 0, false), 32758);
  ASSERT_EQ(rec.numbers(), std::vector<int>{3343});
  EXPECT_EQ(feFileCount(), kFeMaxFiles);
  // The message counts outlive the test, so the report made here is taken out of them again.
  feResetMessageCounts();
}

TEST_F(FileTable, IncludedBeforeFollowsTheIncludeChain) {
  feFileTableStart("a.c");
  const int32_t a = feAddFile("a.c", 3, nullptr, 0, false);
  const int32_t b = feAddFile("b.h", 3, nullptr, 0, false);
  const int32_t c = feAddFile("c.h", 3, nullptr, 0, false);
  feSetIncludedFrom(static_cast<uint32_t>(b), static_cast<uint16_t>(a), 5);
  feSetIncludedFrom(static_cast<uint32_t>(c), static_cast<uint16_t>(b), 3);
  EXPECT_TRUE(feIncludedBefore(c, 1, a, 3));
  EXPECT_FALSE(feIncludedBefore(c, 1, a, 7));
  EXPECT_TRUE(feIncludedBefore(a, 7, c, 1));
  EXPECT_FALSE(feIncludedBefore(a, 3, c, 1));
  // File -1 comes before any position in a.c as the second argument, and the swapped call answers
  // false.
  EXPECT_TRUE(feIncludedBefore(a, 3, -1, 1));
  EXPECT_FALSE(feIncludedBefore(-1, 3, a, 1));
  EXPECT_FALSE(feIncludedBefore(b, 3, b, 1));
  feSetIncludedFrom(99, 0, 1); // past the count: ignored
}

// Lists a file's records in link order. A record without text stands for a dependency on another
// file and is shown as "#" and its index.
std::vector<std::string> texts(uint32_t file) {
  std::vector<std::string> out;
  for (const FeDependencyRecord *r = feFileDependencies(file); r; r = r->link.get())
    out.push_back(r->text ? r->text.get() : "#" + std::to_string(r->dependencyIndex));
  return out;
}

TEST_F(FileTable, DependencyRecordsAreKeptOnce) {
  orx::fe::testing::ScopedIdentTables tables;
  feFileTableStart("a.c");
  feAddFile("a.c", 3, nullptr, 0, false);
  feAddFile("b.h", 3, nullptr, 0, false);
  feAddFile("c.h", 3, nullptr, 0, false);
  FeType type;
  FeVarDecl fn(identLookup("f", -1, true), nullptr);
  fn.type = &type;
  feNoteDeclUse(0, fn);
  feNoteDeclUse(0, fn);
  FeClassType cls(identLookup("K", -1, true));
  feNoteClassUse(0, cls);
  feNoteClassUse(0, cls);
  FeMemberVarDecl member(identLookup("m", -1, true), &cls);
  feNoteDeclUse(0, member); // a member stands for its class
  EXPECT_TRUE(cls.notedInFile);
  // a class defined in another file makes a file dependency
  FeClassType elsewhere(identLookup("E", -1, true));
  // With these two fields set, the class is recorded as file 2, "#2" below, and not by its text.
  // The second call adds nothing.
  elsewhere.word = 2;
  elsewhere.classFlags = 1;
  feNoteClassUse(0, elsewhere);
  feNoteClassUse(0, elsewhere);
  feAddFileDependency(0, 0); // itself: nothing
  FeLocalScope *block = std::make_unique<FeLocalScope>(1, nullptr).release();
  // The scope is counted by hand here and given back at the end of the test, after the last use of
  // the local declared in it.
  feRetain(block);
  FeVarDecl local(identLookup("l", -1, true), block);
  feNoteDeclUse(0, local); // not recorded
  // Seven notes and one dependency call leave three records, in the order in which they were first
  // made.
  EXPECT_EQ(texts(0), (std::vector<std::string>{"extern " + std::string(type.declText("f")) + ";",
                                                "class K;", "#2"}));
  feRelease(block);
}

TEST_F(FileTable, ReplacedEntityBecomesAFileDependency) {
  orx::fe::testing::ScopedIdentTables tables;
  for (const char *name : {"a.c", "b.h", "c.h", "d.h"})
    feAddFile(name, 3, nullptr, 0, false);
  FeClassType cls(identLookup("K", -1, true));
  FeClassType other(identLookup("L", -1, true));
  // Gives files 0, 1 and 2 a record for the same class, so that one replacement meets three
  // different situations.
  for (uint32_t file : {0u, 1u, 2u})
    feNoteClassUse(file, cls);
  feNoteClassUse(1, other);
  feAddFileDependency(2, 3);          // c.h already depends on d.h
  feReplaceDependencyEntity(&cls, 0); // entry 0 has no dependency index: nothing
  EXPECT_EQ(texts(1), (std::vector<std::string>{"class K;", "class L;"}));
  feReplaceDependencyEntity(&cls, 3);
  EXPECT_EQ(texts(0), std::vector<std::string>{"class K;"}); // entry 0 is left alone
  // The record is changed in place, so it keeps its position ahead of "class L;".
  EXPECT_EQ(texts(1), (std::vector<std::string>{"#3", "class L;"}));
  // This file already had "#3", so the class record loses its text but gets no second index 3; it
  // shows as "#0".
  EXPECT_EQ(texts(2), (std::vector<std::string>{"#0", "#3"}));
  const FeDependencyRecord *r = feFileDependencies(1);
  // A converted record lets go of the entity and the text length, while the record linked after it
  // still refers to its own class.
  EXPECT_EQ(r->entity, nullptr);
  EXPECT_EQ(r->length, 0u);
  EXPECT_EQ(r->link->entity, &other);
}

TEST_F(FileTable, ClassRecordsSpellTheClassNotItsTypedef) {
  orx::fe::testing::ScopedIdentTables tables;
  feAddFile("a.c", 3, nullptr, 0, false);
  FeClassType unnamed(nullptr, 76);
  FeTypeDecl naming(identLookup("Point", -1, true), nullptr);
  // With a naming typedef the class is normally spelled "Point". The record has to spell the class
  // itself, so noting it turns that off for the moment.
  unnamed.namingTypedef = &naming;
  feNoteClassUse(0, unnamed);
  EXPECT_EQ(texts(0), std::vector<std::string>{"class struct {...};"});
  EXPECT_STREQ(unnamed.declText(), "Point"); // the switch is back as it was
}

} // namespace
} // namespace orx::fe
