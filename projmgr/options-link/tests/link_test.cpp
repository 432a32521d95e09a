// ORXVLOPT loaded by name: block acceptance, the linker's parameters and the target.
#include "ph_act_options_util.hpp"
#include "project_files.h"

#include <idll.hpp>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace orxvlopt;

namespace {

// Exercises the two entry points of the link options library through their exported names, as a
// host program would. The block tests pass stored option blocks of various lengths and signatures
// to the options entry and look at the block handed back. The target tests feed a block to the
// target entry and check the linker parameters, the target list and the source marks. Buffers that
// the library may grow come from the C heap, because linkGrow reallocates them and the tests free
// them. The counter is shared: optionsOver clears it before its call and reads it afterwards.
int calls;
// Growth callback given to the library. The old pointer must be null or come from malloc, calloc
// or realloc; for null, realloc allocates afresh, which the case without a block relies on.
extern "C" IPH_PVOID linkGrow(IPH_PVOID block, IPH_ULONG size) {
  ++calls;
  return std::realloc(block, size);
}

// Members are initialised in order of declaration, so module must stay first: both entry pointers
// are looked up in it.
struct Library {
  IDynamicLinkLibrary module{"ORXVLOPT"};
  IPH_OPTIONS_ENTRY *options =
      reinterpret_cast<IPH_OPTIONS_ENTRY *>(module.procAddress("IPHQUERYLINKOPTIONS"));
  IPH_TARGET_ENTRY *target =
      reinterpret_cast<IPH_TARGET_ENTRY *>(module.procAddress("IPHQUERYLINKTARGET"));
};

// Clears the whole field before copying at most N - 1 characters, so the text is terminated even
// when cut and nothing of a longer earlier text remains.
template <size_t N> void put(char (&field)[N], const char *text) {
  std::memset(field, 0, N);
  std::strncpy(field, text, N - 1);
}

COBOL_OPTIONS current(const char *out = "app.exe") {
  COBOL_OPTIONS block{};
  PhActOptionsUtil().SetDefaultOptions(&block, nullptr);
  put(block.szOutFile, out);
  return block;
}

// The options entry over a copy of BYTES stored with LENGTH: the block it hands back.
COBOL_OPTIONS optionsOver(const void *bytes, size_t size, IPH_ULONG length, int &grown) {
  // SIZE is what gets allocated and LENGTH what the library is told, so a test can claim 5191
  // bytes over a complete block. GROWN receives the number of linkGrow calls. The block pointer is
  // passed by address because growing may move it, and only the pointer left after the call may be
  // read and freed.
  Library lib;
  void *block = std::malloc(size);
  std::memcpy(block, bytes, size);
  calls = 0;
  EXPECT_EQ(
      lib.options(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &length, &block, linkGrow, 1),
      0u);
  EXPECT_EQ(length, 5192u);
  grown = calls;
  COBOL_OPTIONS result{};
  std::memcpy(&result, block, sizeof result);
  std::free(block);
  return result;
}

TEST(LinkBlock, AcceptanceByLengthAndSignature) {
  const COBOL_OPTIONS block = current();
  // Longer than the 5192 bytes the entry reports back, but with a current signature: the block is
  // taken as it stands and nothing is grown.
  std::vector<char> longer(6000);
  std::memcpy(longer.data(), &block, sizeof block);
  int grown = 0;
  EXPECT_EQ(fieldText(optionsOver(longer.data(), longer.size(), 6000, grown).szOutFile), "app.exe");
  EXPECT_EQ(grown, 0);
  // One byte short of 5192: the contents are dropped for the defaults, whose output file is empty,
  // after one growth call.
  EXPECT_EQ(fieldText(optionsOver(&block, sizeof block, 5191, grown).szOutFile), "");
  EXPECT_EQ(grown, 1);

  // An older layout built by hand: signature at 4, width, height, x and y from 12, then the texts
  // from 28. The text fields are not all equally wide: 28 + 1024 = 1052 and 1052 + 1024 = 2076,
  // but the libraries take 1025, which puts the definition file at 3101.
  std::vector<char> old(6201, '\0');
  std::memcpy(old.data() + 4, "ORX", 4);
  const int32_t geometry[4] = {700, 500, 30, 40};
  std::memcpy(old.data() + 12, geometry, sizeof geometry);
  std::strcpy(old.data() + 28, "old.exe");
  std::strcpy(old.data() + 1052, "old.map");
  std::strcpy(old.data() + 2076, "a.lib b.lib");
  std::strcpy(old.data() + 3101, "old.def");
  std::strcpy(old.data() + 4125, "/DEBUG");
  const COBOL_OPTIONS mapped = optionsOver(old.data(), old.size(), 6201, grown);
  EXPECT_EQ(grown, 1);
  EXPECT_EQ(fieldText(mapped.szSignature), kSignature);
  EXPECT_EQ(fieldText(mapped.szOutFile), "old.exe");
  EXPECT_EQ(fieldText(mapped.szMapFile), "old.map");
  EXPECT_EQ(fieldText(mapped.szLibraries), "a.lib b.lib");
  EXPECT_EQ(fieldText(mapped.szDefFile), "old.def");
  EXPECT_EQ(fieldText(mapped.szLinkOptions), "/DEBUG");
  EXPECT_EQ(mapped.lWidth, 700);
  EXPECT_EQ(mapped.lY, 40);
  // The old layout is recognised at exactly 6201 bytes; one less or one more gives the defaults.
  for (const IPH_ULONG length : {6200u, 6202u})
    EXPECT_EQ(fieldText(optionsOver(old.data(), old.size(), length, grown).szOutFile), "")
        << length;
  // Five bytes include the terminator. The right length with a signature that merely begins with
  // ORX is not enough.
  std::memcpy(old.data() + 4, "ORX2", 5);
  EXPECT_EQ(fieldText(optionsOver(old.data(), old.size(), 6201, grown).szOutFile), "");

  // No block: the defaults, with the marker.
  Library lib;
  void *none = nullptr;
  IPH_ULONG length = 0;
  ASSERT_EQ(
      lib.options(nullptr, nullptr, nullptr, nullptr, nullptr, 1, &length, &none, linkGrow, 1), 0u);
  const auto *fresh = static_cast<COBOL_OPTIONS *>(none);
  EXPECT_EQ(fresh->ulLength, 5192u);
  EXPECT_EQ(fieldText(fresh->szPosMarker), "XY");
  EXPECT_EQ(fresh->lWidth, 620);
  std::free(none);
  // A null address for the block pointer is an error, unlike the null block above, which is filled
  // with defaults.
  EXPECT_EQ(
      lib.options(nullptr, nullptr, nullptr, nullptr, nullptr, 1, &length, nullptr, linkGrow, 1),
      87u);
}

TEST(LinkBlock, AStoredBlockWithoutTheMarkerGetsIt) {
  COBOL_OPTIONS block = current();
  put(block.szPosMarker, "");
  // Differs from the default width of 620, so finding 1 afterwards shows that the block was kept
  // and only the marker added.
  block.lWidth = 1;
  int grown = 0;
  const COBOL_OPTIONS back = optionsOver(&block, sizeof block, sizeof block, grown);
  EXPECT_EQ(fieldText(back.szPosMarker), "XY");
  EXPECT_EQ(back.lWidth, 1);
}

struct TargetRun {
  Library lib;
  ProjectFixture fixture;
  IPH_ACTION action{};
  std::string parameters;
  TargetRun(const char *targetMask = "EXE") { action.pszTgtTypes = const_cast<char *>(targetMask); }
  // Makes one call of the target entry and keeps the resulting parameter string. A null block is
  // passed with length 0. The text is copied into parameters before the buffer is freed, so it
  // stays readable until the next run.
  IPH_ULONG run(COBOL_OPTIONS *block, LIST_OF_SOURCE *sources, LIST_OF_TARGET **targets,
                IPH_BOOLEAN fileScope = 1) {
    // One zeroed byte is an empty string that linkGrow can enlarge.
    auto *buffer = static_cast<char *>(std::calloc(1, 1));
    LIST_OF_DEPEND *depends = nullptr;
    const IPH_ULONG rc =
        lib.target(nullptr, nullptr, nullptr, fixture.project.data(), nullptr, &action,
                   block != nullptr ? sizeof *block : 0, block, 1, &buffer, 0, nullptr, sources,
                   targets, &depends, linkGrow, nullptr, fileScope);
    parameters = buffer != nullptr ? buffer : "";
    std::free(buffer);
    return rc;
  }
};

TEST(LinkParameters, EmptyAndFullBlocks) {
  TargetRun t;
  COBOL_OPTIONS block = current("");
  ASSERT_EQ(t.run(&block, nullptr, nullptr, 0), 0u);
  // File scope decides the placeholders: 0 gives %p, 1 gives %a %z. With no output file named,
  // /OUT: gets %o.
  EXPECT_EQ(t.parameters, " %p /OUT:%o ");
  ASSERT_EQ(t.run(&block, nullptr, nullptr, 1), 0u);
  EXPECT_EQ(t.parameters, " %a %z /OUT:%o ");
  put(block.szLinkOptions, " /DEBUG ");
  put(block.szLibraries, "a.lib b.lib");
  put(block.szOutFile, "app.exe");
  put(block.szMapFile, "app.map");
  put(block.szDefFile, "app.def");
  ASSERT_EQ(t.run(&block, nullptr, nullptr, 1), 0u);
  // The order is link options, placeholders, libraries, output, map, definition file. The blanks
  // around /DEBUG are trimmed; the double blanks come from the assembly and are part of the
  // expected text.
  EXPECT_EQ(t.parameters, "/DEBUG  %a %z a.lib b.lib /OUT:app.exe /MAP:app.map  app.def");
  // A map name of blanks counts as empty, so /MAP: disappears altogether.
  put(block.szMapFile, "   ");
  ASSERT_EQ(t.run(&block, nullptr, nullptr, 1), 0u);
  EXPECT_EQ(t.parameters, "/DEBUG  %a %z a.lib b.lib /OUT:app.exe  app.def");
}

LIST_OF_TARGET *targetList() {
  auto *list = static_cast<LIST_OF_TARGET *>(std::calloc(1, 1 + 9));
  list->ulBufferSize = 1;
  return list;
}

// Returns the raw list text, with its embedded zero bytes, by taking the length from ulBufferSize.
// Without entries the result is empty. The list is read through the pointer left after the call,
// since growing may have moved it.
std::string targetOf(TargetRun &t, COBOL_OPTIONS &block, uint32_t &entries) {
  LIST_OF_TARGET *list = targetList();
  EXPECT_EQ(t.run(&block, nullptr, &list), 0u);
  entries = list->ulNumOfEntries;
  std::string text(list->cBuffer, entries != 0 ? list->ulBufferSize : 0);
  std::free(list);
  return text;
}

TEST(LinkTarget, TheOutputFileOrTheModuleDefinitionFile) {
  TargetRun t;
  const std::string src = t.fixture.dir + "/Mixed/Src";
  // The comment and the blank line are skipped, the lower-case keyword is accepted, and the first
  // statement wins: MYAPP.EXE, not OTHER.DLL.
  writeBytes(src + "/app.def", "; comment\n\n  name myapp WindowApi\nLIBRARY other\n");
  writeBytes(src + "/lib.def", "LIBRARY mylib INITINSTANCE TERMINSTANCE\n");
  writeBytes(src + "/only.def", "NAME WINDOWAPI\n");
  writeBytes(src + "/desc.def", "DESCRIPTION 'x'\nNAME late\n");
  uint32_t entries = 0;
  COBOL_OPTIONS block = current("a*b");
  // The star splits the output name into two strings, each with its terminator, and one more zero
  // ends the list: five bytes, still one entry. The explicit 5 keeps std::string from stopping at
  // the first zero.
  EXPECT_EQ(targetOf(t, block, entries), std::string("a\0b\0\0", 5));
  EXPECT_EQ(entries, 1u);
  // NAME yields .EXE and LIBRARY yields .DLL, in upper case. The result falls back to %o when NAME
  // is followed directly by WINDOWAPI, when another statement comes first, or when the file is
  // missing.
  const std::pair<const char *, const char *> cases[] = {{"app.def", "MYAPP.EXE"},
                                                         {"lib.def", "MYLIB.DLL"},
                                                         {"only.def", "%o"},
                                                         {"desc.def", "%o"},
                                                         {"missing.def", "%o"}};
  for (const auto &[def, expected] : cases) {
    block = current("");
    put(block.szDefFile, def);
    EXPECT_EQ(targetOf(t, block, entries), std::string(expected) + std::string(2, '\0')) << def;
  }
  block = current("");
  EXPECT_EQ(targetOf(t, block, entries), std::string("%o\0\0", 4));
  // No target mask: no target whatever the options say.
  TargetRun bare("");
  block = current("app.exe");
  targetOf(bare, block, entries);
  EXPECT_EQ(entries, 0u);
}

TEST(LinkTarget, SourcesByTheLinkExtensions) {
  TargetRun t;
  const char *names[] = {"C:\\S\\A.obj", "C:\\S\\B.PLI", "C:\\S\\M.Lib", "C:\\S\\OBJ"};
  // Room for the list header and four entries in one block, as the entries follow the header
  // directly.
  std::vector<unsigned char> bytes(sizeof(LIST_OF_SOURCE) + 4 * sizeof(LIST_OF_SOURCE_ENTRY));
  auto *sources = reinterpret_cast<LIST_OF_SOURCE *>(bytes.data());
  sources->count = 4;
  for (int i = 0; i < 4; ++i)
    sources->entry[i] = {0, names[i]};
  COBOL_OPTIONS block = current();
  ASSERT_EQ(t.run(&block, sources, nullptr), 0u);
  EXPECT_EQ(sources->entry[0].valid, 1u);
  EXPECT_EQ(sources->entry[1].valid, 2u);
  EXPECT_EQ(sources->entry[2].valid, 1u);
  EXPECT_EQ(sources->entry[3].valid, 1u); // no dot: the whole name is the extension
  // Counts the entries marked 1; the .PLI source, marked 2, is left out.
  EXPECT_EQ(sources->validCount, 3u);
}

} // namespace
