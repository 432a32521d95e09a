// Which sources a compile takes, and the objects it lists.
#include "ph_act_options_util.hpp"
#include "pli_project.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace orxvcopt;

namespace {

extern "C" IPH_PVOID growSources(IPH_PVOID block, IPH_ULONG size) {
  return std::realloc(block, size);
}
extern "C" IPH_PVOID refuseSources(IPH_PVOID, IPH_ULONG) { return nullptr; }

// Sets up by hand the action and project that the utility works from, so classification and target
// lists can be tested without going through the library's entries.
struct MaskRun {
  PliProject project;
  IPH_ACTION action{};
  PhActOptionsUtil util;
  COBOL_OPTIONS block{};
  MaskRun(const char *sourceMask, const char *targetMask) {
    action.pszSrcTypes = const_cast<char *>(sourceMask);
    action.pszTgtTypes = const_cast<char *>(targetMask);
    util.pAction = &action;
    util.sProject = IString(project.name());
    block.bC = 1;
    loadResourceLibrary();
  }
  void classify(Sources &s) { util.classifySources(util.SetDefaultSourceMask(), s.list, block); }
};

TEST(Sources, AnEmptyMaskDiscardsEveryEntry) {
  MaskRun run("", "OBJ");
  Sources s({"C:\\S\\A.PLI", "C:\\S\\B.PLI"}, 1);
  // With no type to match, both statuses go from 1 to 2 and validCount ends at 0.
  run.classify(s);
  EXPECT_EQ(s.status(0), 2u);
  EXPECT_EQ(s.status(1), 2u);
  EXPECT_EQ(s.list->validCount, 0u);
}

TEST(Sources, TheFirstMatchIsUsedAndTheTargetsListEveryUsedEntry) {
  // Types in a mask are separated by newlines; A.PLI is taken through the second one.
  MaskRun run("COBOL\nPLI", "OBJ");
  Sources s({"C:\\S\\A.PLI", "C:\\S\\B.PLI"}, 1);
  run.classify(s);
  EXPECT_EQ(s.status(0), 1u);
  EXPECT_EQ(s.status(1), 1u); // not reached: keeps the caller's status
  EXPECT_EQ(s.list->validCount, 1u);
  LIST_OF_TARGET *list = targetList(1);
  // The list follows the statuses, not validCount: that is 1, yet both entries have status 1 and
  // both objects are listed. The one-byte buffer grows to 17.
  ASSERT_EQ(run.util.buildTargetList(s.list, &list, run.block, growSources), 0u);
  EXPECT_EQ(list->ulNumOfEntries, 2u);
  EXPECT_EQ(list->ulBufferSize, 17u);
  EXPECT_EQ(std::string(list->cBuffer, 17), std::string(".\\A.obj\0.\\B.obj\0\0", 17));
  std::free(list);
}

TEST(Sources, ObjectsAndNamelessEntriesAreDiscarded) {
  MaskRun run("Any", "OBJ");
  // The mask of Any is * and would match X.Obj as well, so objects are discarded by a check of
  // their own, which ignores case. C.pli is then the first match, and D.pli keeps its 0.
  Sources s({"C:\\S\\X.Obj", nullptr, "C:\\S\\C.pli", "C:\\S\\D.pli"});
  run.classify(s);
  EXPECT_EQ(s.status(0), 2u);
  EXPECT_EQ(s.status(1), 2u);
  EXPECT_EQ(s.status(2), 1u);
  EXPECT_EQ(s.status(3), 0u);
}

TEST(Sources, ANameWithoutADotGivesDotObj) {
  MaskRun run("Any", "OBJ");
  Sources s({"C:\\S\\MAKEFILE"});
  run.classify(s);
  LIST_OF_TARGET *list = targetList(40);
  // The filler shows where writing stops: five characters and two nulls use bytes 0 to 6, so byte
  // 7 must still be #.
  std::memset(list->cBuffer, '#', 40);
  ASSERT_EQ(run.util.buildTargetList(s.list, &list, run.block, growSources), 0u);
  EXPECT_EQ(std::string(list->cBuffer, 7), std::string(".\\obj\0\0", 7));
  EXPECT_EQ(list->ulBufferSize, 40u); // large enough: kept, the rest untouched
  EXPECT_EQ(list->cBuffer[7], '#');
  std::free(list);
}

TEST(Sources, AnEmptyTargetMaskLeavesTheBuffer) {
  MaskRun run("PLI", "");
  Sources s({"C:\\S\\A.PLI"});
  run.classify(s);
  LIST_OF_TARGET *list = targetList(4);
  std::memcpy(list->cBuffer, "abc", 4);
  // A stale count that has to be reset to 0 even though no name is written.
  list->ulNumOfEntries = 5;
  ASSERT_EQ(run.util.buildTargetList(s.list, &list, run.block, growSources), 0u);
  EXPECT_EQ(list->ulNumOfEntries, 0u);
  EXPECT_EQ(list->ulBufferSize, 4u);
  EXPECT_STREQ(list->cBuffer, "abc");
  LIST_OF_TARGET *kept = list;
  MaskRun full("PLI", "OBJ");
  full.classify(s);
  // The name needs 9 bytes with its two nulls and the buffer has 4, so growth is requested and
  // refused. The caller's pointer must stay unchanged, since the old list is still its to free.
  EXPECT_EQ(full.util.buildTargetList(s.list, &list, full.block, refuseSources), 8u);
  EXPECT_EQ(list, kept);
  std::free(list);
}

TEST(Sources, FileNameParts) {
  // The dot in the folder must not affect the split, which is at the last backslash.
  EXPECT_EQ(PhActOptionsUtil::GetUnqualifyFileName("C:\\A.B\\FILE").str(), "FILE");
  EXPECT_EQ(PhActOptionsUtil::GetPath("C:\\A.B\\FILE").str(), "C:\\A.B");
  // The extension comes from the file name only, never from a folder.
  EXPECT_EQ(PhActOptionsUtil::GetFileExtension("C:\\A.B\\FILE").str(), "FILE");
  EXPECT_EQ(PhActOptionsUtil::GetFileExtension("C:\\S\\A.PLI").str(), "PLI");
  EXPECT_EQ(PhActOptionsUtil::GetFileName("C:\\S\\A.PLI").str(), "A");
}

} // namespace
