// Filling the tokens: project files, options-library answers, targets
// flowing on, meta names, quotes and the query's buffers.
#include "orlop_library_fake.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
using orlop_test::EngineScope;
using orlop_test::FillScope;
using orlop_test::Library;
using orlop_test::Selection;
using orlop_test::TypeOracle;

// Follows the token's list from its head. New files are put in front, so the expected lists in the
// tests below read from the latest file to the earliest.
std::vector<std::string> paths(const ORLOP_FILE_TOKEN *f) {
  std::vector<std::string> result;
  for (ORLOP_FILENAMES_LIST *n = f->lFiles; n != nullptr; n = n->pNext)
    result.emplace_back(n->pFile->szFilePathName);
  return result;
}

// The names lie back to back in cBuffer, each with its NUL, and only ulNumOfEntries tells where
// they end. The step is therefore the length plus one.
std::vector<std::string> names(const LIST_OF_TARGET *list) {
  std::vector<std::string> result;
  const char *n = list->cBuffer;
  for (IPH_ULONG i = 0; i < list->ulNumOfEntries; ++i, n += std::strlen(n) + 1)
    result.emplace_back(n);
  return result;
}

struct OffsetCase {
  const char *path;
  IPH_ULONG offset;
};

TEST(OrlopFill, FileNameOffsetTable) {
  // The offset is where the bare name starts: in "c:\work\a.c" the last separator is at 7, so 8.
  // Both slashes count, but one at index 0 does not, which leaves "\a.c" at 0. A path that ends in
  // a separator gets the offset of its closing NUL ("x:\" gives 3). A drive without a slash stays
  // at 0, as "c:a.c" shows.
  const OffsetCase cases[] = {
      {"c:\\work\\a.c", 8}, {"a.c", 0},     {"\\a.c", 0},    {"c:\\a.c", 3},
      {"x:\\", 3},          {"\\x:a.c", 3}, {".\\a.obj", 2}, {"c:a.c", 0},
      {"/tmp/a.c", 5},      {"/a.c", 0},    {"d\\e/f.c", 4},
  };
  for (const OffsetCase &c : cases) {
    UI_FILENAME f{};
    mSetFilePath(&f, c.path);
    EXPECT_STREQ(f.szFilePathName, c.path);
    EXPECT_EQ(f.ulFileNameOffset, c.offset) << c.path;
  }
}

struct QuoteCase {
  const char *in, *out;
};

TEST(OrlopFill, QuotesTable) {
  // Quotes go only as a pair with something between them: an empty pair and a single quote stay as
  // they are.
  const QuoteCase cases[] = {
      {"\"a b\"", "a b"}, {"\"\"", "\"\""},   {"\"x\"", "x"},
      {"\"a", "\"a"},     {"plain", "plain"}, {"", ""},
  };
  for (const QuoteCase &c : cases) {
    // The function takes a writable text, so the literal is copied first.
    std::string text = c.in;
    text.push_back('\0');
    EXPECT_STREQ(OrlopUtil_NixQuotes(text.data()), c.out) << c.in;
  }
}

TEST(OrlopFill, QualifyTargetTable) {
  char buffer[1024];
  EXPECT_STREQ(QualifyTarget("a.o", buffer), ".\\a.o");
  EXPECT_EQ(QualifyTarget("d\\a.o", buffer), std::string("d\\a.o"));
  EXPECT_EQ(QualifyTarget("/tmp/a.o", buffer), std::string("/tmp/a.o"));
  // The prefix takes two characters and the NUL one, so 1021 characters just fill the 1024 bytes.
  // With 1022 the name does not fit, and the caller gets its own pointer back, unqualified; the
  // last check compares addresses, not texts.
  const std::string fits(1021, 'x'), tooLong(1022, 'x');
  EXPECT_EQ(std::string(QualifyTarget(fits.c_str(), buffer)), ".\\" + fits);
  EXPECT_EQ(QualifyTarget(tooLong.c_str(), buffer), tooLong.c_str());
}

TEST(OrlopFill, AFileGoesToOneTokenOfItsType) {
  FillScope scope;
  Selection s;
  // Each action lists its source types and then its target types. Strip reads and writes the same
  // type, so an o file could go to its input or to Link's.
  s.add("Compile", "c;", "o;");
  s.add("Strip", "o;", "o;");
  s.add("Link", "o;", "exe;");
  ASSERT_EQ(scope.grow(s), 0);
  Library::extensionOf = {{"Link", "exe"}};
  ORLOP_FILENAMES_LIST *project =
      scope.files({"c:\\work\\a.c", "c:\\work\\lib.o", "nodir.c", "c:\\work\\readme.txt"});
  ASSERT_EQ(scope.fill(s, project), 0);
  ORLOP_FILE_TOKEN *c = s.token(0)->apSFileTok[0];
  ORLOP_FILE_TOKEN *in = s.token(1)->apSFileTok[0], *out = s.token(1)->apTFileTok[0];
  ORLOP_FILE_TOKEN *exe = s.token(2)->apTFileTok[0];
  // "nodir.c" has the right extension but no directory and is not taken, and readme.txt fits no
  // token. Both stay unused in the project list, as the marks below show.
  EXPECT_EQ(paths(c), std::vector<std::string>{"c:\\work\\a.c"});
  EXPECT_EQ(c->FilesNum, 1);
  // Compile's target went into the link's input and, through the link, its
  // output; the project's lib.o only into the input, the first token filled.
  EXPECT_EQ(paths(in), (std::vector<std::string>{"c:\\work\\lib.o", "c:\\work\\a.o"}));
  EXPECT_EQ(paths(out), (std::vector<std::string>{"c:\\work\\lib.o", "c:\\work\\a.o"}));
  EXPECT_EQ(paths(exe), (std::vector<std::string>{"c:\\work\\a.exe", "c:\\work\\lib.exe"}));
  EXPECT_EQ(in->FilesNum, 2);
  EXPECT_EQ(s.token(0)->fEmitsLinkedFile, 1);
  EXPECT_EQ(s.token(1)->fEmitsLinkedFile, 0);
  std::vector<IPH_BOOLEAN> used;
  for (const ORLOP_FILENAMES_LIST &n : scope.nodes)
    used.push_back(n.bUsed);
  // nodes are kept last first: readme.txt, nodir.c, lib.o, a.c
  EXPECT_EQ(used, (std::vector<IPH_BOOLEAN>{0, 0, 1, 1}));
  EXPECT_TRUE(Library::blocks.empty()); // every answer released once
  // One query for each of the three actions, and for each an answer freed and a terminate call.
  EXPECT_EQ(Library::frees, 3);
  EXPECT_EQ(Library::terminates, 3);
}

TEST(OrlopFill, PartialAnswersAreAskedAgainWithTheRest) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_FILENAMES_LIST *project =
      scope.files({"c:\\w\\a.c", "c:\\w\\b.c", "c:\\w\\c.c", "c:\\w\\d.c", "c:\\w\\e.c"});
  // The library takes two files at a time, so it is offered five, then the three left, then the
  // last one.
  Library::take = 2;
  ASSERT_EQ(scope.fill(s, project), 0);
  ASSERT_EQ(Library::asked.size(), 3u);
  EXPECT_EQ(Library::asked[0].size(), 5u);
  EXPECT_EQ(Library::asked[1].size(), 3u);
  EXPECT_EQ(Library::asked[2].size(), 1u);
  int details = 0;
  size_t files = 0;
  // Each answer leaves its own detail record; their source lists add up to 2 + 2 + 1 files, none
  // lost and none twice.
  for (ORLOP_DETAIL *d = s.token(0)->pDetail; d != nullptr; d = d->pNext, ++details)
    files += d->pstSourceList->count;
  EXPECT_EQ(details, 3);
  EXPECT_EQ(files, 5u);
  EXPECT_EQ(s.token(0)->apTFileTok[0]->FilesNum, 5);
  EXPECT_EQ(Library::frees, 3);
  // Answers are freed one by one, but the library is told to terminate once for the action, not
  // once for each query.
  EXPECT_EQ(Library::terminates, 1);
  EXPECT_EQ(orlopfill_pszCmdLine, nullptr); // no stale buffer after the query
  // Every query gets the stored options as a text, ended by its NUL.
  EXPECT_EQ(Library::optionBlocks, std::vector<std::string>(3, std::string("opts", 5)));
}

TEST(OrlopFill, LibraryTakingNoneOfTheRestEndsTheFill) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_FILENAMES_LIST *project = scope.files({"c:\\w\\a.c", "c:\\w\\b.c"});
  // An answer that takes no file leaves the rest as long as before, so asking again would never
  // end. The fill stops with 17397 and reports it to the front end itself, while the record's ulRC
  // stays 0. Terminate is still called and the answer still released.
  Library::take = 0;
  EXPECT_EQ(scope.fill(s, project), 17397);
  EXPECT_EQ(scope.record.ulRC, 0u);
  EXPECT_EQ(scope.frontEnd.reports, std::vector<std::string>{"17397|Compile"});
  EXPECT_EQ(Library::terminates, 1);
  EXPECT_TRUE(Library::blocks.empty());
}

TEST(OrlopFill, TargetsQualifiedAndQuotesStripped) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_FILENAMES_LIST *project = scope.files({"c:\\w\\a.c"});
  // One name of each kind: a bare one that gets ".\" in front, a quoted one that loses its quotes,
  // and one with a directory that stays as it is. The dependencies lose their quotes too but get
  // no prefix.
  Library::fixedTargets = {"a.o", "\"c:\\my dir\\b.o\"", "d\\c.o"};
  Library::depends = {"\"a.h\"", "b.h"};
  ::setenv("ORLOP_FILL_INC", "c:\\inc", 1);
  ASSERT_EQ(scope.fill(s, project), 0);
  ORLOP_DETAIL *d = s.token(0)->pDetail;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(names(d->pstTargetList),
            (std::vector<std::string>{".\\a.o", "c:\\my dir\\b.o", "d\\c.o"}));
  EXPECT_EQ(names(reinterpret_cast<LIST_OF_TARGET *>(d->pstDependList)),
            (std::vector<std::string>{"a.h", "b.h"}));
  EXPECT_STREQ(d->pszCmdLine, "-c");
  // The detail keeps the search path twice, with the variable replaced and as it was written.
  EXPECT_STREQ(d->pszSearchPath, "c:\\inc;x");
  EXPECT_STREQ(d->pszLiteralSearchPath, "$(ORLOP_FILL_INC);x");
  EXPECT_EQ(paths(s.token(0)->apTFileTok[0]),
            (std::vector<std::string>{"d\\c.o", "c:\\my dir\\b.o", ".\\a.o"}));
}

TEST(OrlopFill, TargetOfNoTypeNamesTheTypes) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;obj;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_FILENAMES_LIST *project = scope.files({"c:\\w\\a.c"});
  // The extension is neither of the action's two target types. The record then names the action,
  // the qualified target and the types, one to a line.
  Library::fixedTargets = {"a.lst"};
  EXPECT_EQ(scope.fill(s, project), 17401);
  EXPECT_EQ(scope.record.ulRC, 17401u);
  EXPECT_STREQ(scope.record.pszInsert1, "Compile");
  EXPECT_STREQ(scope.record.pszInsert2, ".\\a.lst");
  EXPECT_STREQ(scope.record.pszInsert3, "o\nobj");
  // pvInsertMem is the start of the memory behind the inserts and the same address as the first
  // one. It belongs to the caller, who frees it once through this pointer.
  EXPECT_EQ(scope.record.pvInsertMem, scope.record.pszInsert1);
  std::free(scope.record.pvInsertMem);
  EXPECT_TRUE(Library::blocks.empty());
  EXPECT_EQ(Library::terminates, 1);
}

TEST(OrlopFill, ActionWithoutFilesAsks) {
  for (int answer : {0, 1}) {
    FillScope scope;
    Selection s;
    s.add("Compile", "c;h;", "o;");
    ASSERT_EQ(scope.grow(s), 0);
    scope.frontEnd.answers = {answer};
    // A leftover value, to show that a declined question sets the code back to 0 although the fill
    // returns 17396.
    scope.record.ulRC = 9;
    EXPECT_EQ(scope.fill(s, scope.files({})), answer ? 0 : 17396);
    EXPECT_EQ(scope.frontEnd.questions, std::vector<std::string>{"17396|Compile|c, h|"});
    // The library is not queried after either answer. With 1 the fill goes on and succeeds without
    // files; with 0 it ends.
    EXPECT_EQ(Library::queries, 0);
    if (!answer) {
      EXPECT_EQ(scope.record.ulRC, 0u);
    }
  }
}

TEST(OrlopFill, StopBeforeAQuery) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_FILENAMES_LIST *project = scope.files({"c:\\w\\a.c"});
  scope.record.pvData = project;
  ORLOP_FILE_TOKEN *c = s.token(0)->apSFileTok[0];
  // The steps are called by hand so that the stop can be set between them. The token is filled
  // first, since an action without files would ask its question instead.
  ASSERT_EQ(OrlopFill_File(c, &scope.record), 0);
  dezoviruGlobal.stopRequested = 1;
  EXPECT_EQ(OrlopFill_Action(s.token(0), &scope.record), 17403);
  EXPECT_EQ(scope.record.ulRC, 17403u);
  EXPECT_EQ(Library::queries, 0);
  // The flag is global and would stop the fills of later tests.
  dezoviruGlobal.stopRequested = 0;
}

TEST(OrlopFill, FailedQueryIsTheResult) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  // The library's own code comes back unchanged, both as the result and in the record. A failed
  // query leaves no answer, so there is nothing to free and no terminate call.
  Library::result = 12;
  EXPECT_EQ(scope.fill(s, scope.files({"c:\\w\\a.c"})), 12);
  EXPECT_EQ(scope.record.ulRC, 12u);
  EXPECT_EQ(Library::terminates, 0);
  EXPECT_EQ(Library::frees, 0);
}

TEST(OrlopFill, SameFileThroughTheHomeDirectory) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_FILE_TOKEN *c = s.token(0)->apSFileTok[0];
  UI_FILENAME dotted{};
  mSetFilePath(&dotted, ".\\A.C");
  // The node and its name live on this stack frame and are linked into the token by hand, so the
  // token must not be used after the test.
  ORLOP_FILENAMES_LIST node{&dotted, nullptr, 0};
  c->lFiles = &node;
  c->FilesNum = 1;
  scope.record.pvData = scope.files({"c:\\work\\a.c"});
  ASSERT_EQ(OrlopFill_File(c, &scope.record), 0);
  // With c:\work as the home directory, ".\A.C" and "c:\work\a.c" are the same file, case aside.
  // The count stays at 1, yet the project's entry is marked as used.
  EXPECT_EQ(c->FilesNum, 1);
  EXPECT_EQ(scope.nodes.back().bUsed, 1);
}

TEST(OrlopFill, KnownFilesFollowTheTokensList) {
  FillScope scope;
  Selection s;
  s.add("Compile", "c;", "o;");
  ASSERT_EQ(scope.grow(s), 0);
  ORLOP_ACTION_TOKEN *compile = s.token(0);
  ORLOP_FILE_TOKEN *out = compile->apTFileTok[0];
  // The same target in another case is the same file.
  ASSERT_EQ(AddTargetFile(compile, "c:\\w\\x.o"), 0);
  ASSERT_EQ(AddTargetFile(compile, "C:\\W\\X.o"), 0);
  ASSERT_EQ(AddTargetFile(compile, "c:\\w\\y.o"), 0);
  EXPECT_EQ(paths(out), (std::vector<std::string>{"c:\\w\\y.o", "c:\\w\\x.o"}));
  // A list emptied behind its back is taken as it is.
  out->lFiles = nullptr;
  // List and count are cleared together. If the token still went by files it had seen before, x.o
  // would be taken for a duplicate and not come back.
  out->FilesNum = 0;
  ASSERT_EQ(AddTargetFile(compile, "c:\\w\\x.o"), 0);
  EXPECT_EQ(paths(out), std::vector<std::string>{"c:\\w\\x.o"});

  // A ".\" name is the home directory's file only while that is the home.
  ORLOP_FILE_TOKEN *c = compile->apSFileTok[0];
  UI_FILENAME dotted{};
  mSetFilePath(&dotted, ".\\A.C");
  ORLOP_FILENAMES_LIST node{&dotted, nullptr, 0};
  c->lFiles = &node;
  c->FilesNum = 1;
  scope.record.pvData = scope.files({"c:\\work\\a.c"});
  ASSERT_EQ(OrlopFill_File(c, &scope.record), 0);
  EXPECT_EQ(c->FilesNum, 1);
  // ".\A.C" now means c:\other\a.c, so the project's file is a different one and is added in
  // front. Its mark is cleared first so that the second pass starts as the first did.
  dezoviruSetName(dezoviruGlobal.homeDirectory, "c:\\other");
  scope.nodes.back().bUsed = 0;
  ASSERT_EQ(OrlopFill_File(c, &scope.record), 0);
  EXPECT_EQ(paths(c), (std::vector<std::string>{"c:\\work\\a.c", ".\\A.C"}));
}

TEST(OrlopFill, LocalReallocGrowsOnlyTheQueryBuffers) {
  char *own = static_cast<char *>(std::malloc(10));
  orlopfill_pszCmdLine = own;
  // The buffer is recognised by its address, which is why it is stored in the query's variable
  // first. The variable then follows the block to its new place, and the old pointer must not be
  // used again. An address that belongs to none of the buffers gets null and is left alone.
  void *grown = LocalRealloc(own, 5000);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(orlopfill_pszCmdLine, grown);
  int other = 0;
  EXPECT_EQ(LocalRealloc(&other, 10), nullptr);
  std::free(orlopfill_pszCmdLine);
  orlopfill_pszCmdLine = nullptr;
}

// A file token's count is wider than 16 bits: 65,536 project files of its
// type all go into it, and a second pass adds none of them again.
TEST(OrlopFill, AFileTokenTakesMoreFilesThanSixteenBitsCount) {
  // 65535 is the largest count 16 bits can hold; 65536 would come out as 0 there.
  for (const uint32_t n : {65535u, 65536u}) {
    SCOPED_TRACE(n);
    FillScope scope;
    Selection s;
    s.add("Compile", "c;", "o;");
    ASSERT_EQ(scope.grow(s), 0);
    std::vector<std::string> names;
    for (uint32_t i = 0; i < n; ++i)
      names.push_back("c:\\w\\f" + std::to_string(i) + ".c");
    ORLOP_FILENAMES_LIST *project = scope.files(names);
    ORLOP_FILE_TOKEN *c = s.token(0)->apSFileTok[0];
    ORLOP_ARG_RC record{};
    record.pvData = project;
    ASSERT_EQ(OrlopFill_File(c, &record), 0);
    ASSERT_EQ(c->FilesNum, n);
    EXPECT_EQ(paths(c).size(), n);
    EXPECT_EQ(paths(c).front(), names.back());
    // With the marks cleared, only the comparison with the files already in the token can keep the
    // second pass from adding them again.
    for (ORLOP_FILENAMES_LIST *e = project; e != nullptr; e = e->pNext)
      e->bUsed = 0;
    ASSERT_EQ(OrlopFill_File(c, &record), 0);
    EXPECT_EQ(c->FilesNum, n);
  }
}

} // namespace
