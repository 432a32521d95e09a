/*
 * Checks the expansion of % sequences in a command line against a source list, target, make file,
 * directory and project file. Sources builds the variable-length list the call expects, and check
 * runs rows of line, expected text and return code through it. Further tests cover the two
 * functions that only ask whether a line holds such sequences.
 */
#include <gtest/gtest.h>

#include "iphmeta.hpp"

#include <memory>
#include <vector>

namespace {

// A source list of (flag, name) entries.
class Sources {
public:
  Sources(std::initializer_list<std::pair<uint32_t, const char *>> entries) {
    const size_t n = entries.size();
    // The list is one block, a header followed by n entries. list_ points into storage_, so the
    // vector must not be resized once the pointer is taken.
    storage_.resize(sizeof(LIST_OF_SOURCE) + n * sizeof(LIST_OF_SOURCE_ENTRY));
    list_ = reinterpret_cast<LIST_OF_SOURCE *>(storage_.data());
    list_->count = static_cast<uint32_t>(n);
    // Stays 0 even when entries are valid; the expected results show that the expansion goes by
    // the flag of each entry.
    list_->validCount = 0;
    size_t i = 0;
    for (const auto &[flag, name] : entries) {
      (&list_->entry[0])[i].valid = flag;
      (&list_->entry[0])[i].fileName = name;
      ++i;
    }
  }
  const LIST_OF_SOURCE *get() const { return list_; }

private:
  std::vector<unsigned char> storage_;
  LIST_OF_SOURCE *list_;
};

struct Row {
  const char *line;
  const char *expected;
  IPH_ULONG code;
};

void check(const Sources &sources, const char *target, const std::vector<Row> &rows,
           const char *directory = "C:\\work") {
  for (const Row &row : rows) {
    // The old content proves that the result is replaced, also for an empty line. On code 87 it
    // holds what was expanded before the faulty sequence, so "x%Xy" leaves "x".
    IString result = "old";
    EXPECT_EQ(IphExpandMetaString(row.line, sources.get(), target, "make.mak", directory, "p.pxp",
                                  "-x y", result),
              row.code)
        << row.line;
    EXPECT_EQ(result, IString(row.expected)) << row.line;
  }
}

TEST(MetaString, SequencesOfOneSource) {
  const Sources sources{{1, "C:\\src\\prog.cbl"}};
  check(sources, "app.exe",
        {{"", "", 0},
         {"no meta", "no meta", 0},
         {"%f|%q|%n|%e", "C:\\src\\prog.cbl|C:\\src\\|prog|.cbl", 0},
         {"%o %t %m %d %p %r %%", "app.exe app make.mak C:\\work p.pxp -x y %", 0},
         {"a%%f", "a%f", 0},
         {"x%Xy", "x", 87},
         {"end %", "end ", 87},
         {"%a %zq",
          "C:\\src\\prog.cbl"
          "q",
          0},
         {"c %a,", "c ", 87}});
}

TEST(MetaString, NamesWithBlanksDotsAndQuotes) {
  const Sources blank{{1, "C:\\my src\\a.b.c"}};
  // A blank makes %f quoted, while %q, %n and %e stay bare. The extension starts at the last dot,
  // and %t is empty for a target without one.
  check(blank, "app",
        {{"%f", "\"C:\\my src\\a.b.c\"", 0},
         {"%q|%n|%e", "C:\\my src\\|a.b|.c", 0},
         {"[%t]", "[]", 0}});
  // A dot in a folder name doesn't count as an extension, and a target that is already quoted gets
  // no second pair.
  const Sources dotDir{{1, "C:\\old.dir\\make"}};
  check(dotDir, "\"my app.exe\"", {{"%n|%e", "make|", 0}, {"%o", "\"my app.exe\"", 0}});
  // A target with a blank: cut at its last dot, then quoted whole.
  check(dotDir, "my app.exe", {{"%t", "\"my app\"", 0}, {"%o", "\"my app.exe\"", 0}});
  check(dotDir, "app", {{"%d", "\"C:\\my dir\"", 0}}, "C:\\my dir");
}

TEST(MetaString, NoValidSource) {
  // Only flag 1 marks a valid source; 0 and 2 are both skipped.
  const Sources none{{0, "a.cbl"}, {2, "b.cbl"}};
  check(none, "t", {{"[%f|%q|%n|%e]", "[|||]", 0}, {"[%a %z]", "[]", 0}});
}

TEST(MetaString, RepeatGroups) {
  const Sources three{{1, "a.cbl"}, {0, "skip.cbl"}, {1, "b c.cbl"}, {1, "c.cbl"}};
  // The text between %a and %z is put between the names, not after the last. Within it "%%d" ends
  // up as the directory, while a single "%f" is copied literally.
  check(three, "t",
        {{"%a %z", "a.cbl \"b c.cbl\" c.cbl", 0},
         {"%a,%z!", "a.cbl,\"b c.cbl\",c.cbl!", 0},
         {"%a%z", "a.cbl\"b c.cbl\"c.cbl", 0},
         {"%a %%d %z", "a.cbl C:\\work \"b c.cbl\" C:\\work c.cbl", 0},
         {"%a%f%z", "a.cbl%f\"b c.cbl\"%fc.cbl", 0}});
  const Sources one{{1, "only.cbl"}};
  check(one, "t", {{"%a+%z", "only.cbl", 0}});
}

TEST(MetaString, Queries) {
  EXPECT_EQ(IphIsMetaString("a%b"), 1u);
  EXPECT_EQ(IphIsMetaString("ab"), 0u);
  EXPECT_EQ(IphMetaQueryPercentAZ("x %A y"), 1u);
  EXPECT_EQ(IphMetaQueryPercentAZ("x %a y"), 1u);
  // %z alone doesn't count as a group; %a, in either case, does.
  EXPECT_EQ(IphMetaQueryPercentAZ("x %b %z"), 0u);
}

} // namespace
