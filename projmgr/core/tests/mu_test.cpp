// Registered blocks, masks, mask lists, the tokenizer and path lists.
#include "mu_registry.hpp"

#include <iexcept.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A written list as a buffer with room for the second closing NUL.
std::vector<char> tokenized(const std::string &written) {
  // "a;b;" ends up as a, NUL, b, NUL and two more NULs. The first NUL added ends the text for the
  // tokenizer, and the empty item behind the last separator ends a later walk.
  std::vector<char> buffer(written.begin(), written.end());
  buffer.push_back('\0');
  buffer.push_back('\0');
  MU_TokenizeList(buffer.data());
  return buffer;
}

// Walks as a caller has to: the list goes in on the first call only, then nullptr, with ITEM
// carrying the position from call to call until it comes back null.
std::vector<std::string> items(char *list) {
  std::vector<std::string> result;
  char *item = nullptr;
  for (MU_MaskGetNextListItem(list, &item); item != nullptr; MU_MaskGetNextListItem(nullptr, &item))
    result.emplace_back(item);
  return result;
}

// The registry's own list says what each call did; a sanitizer is not needed.
std::vector<void *> sorted(std::vector<void *> blocks) {
  // std::less orders pointers to unrelated blocks, which a plain < need not do.
  // MU_RegisteredBlocks() is compared with this result directly, so it has to report in ascending
  // address order.
  std::sort(blocks.begin(), blocks.end(), std::less<void *>());
  return blocks;
}

TEST(RegisteredMemory, BlocksAreReleasedOnceByTheirOwnerOrAllAtOnce) {
  // The registry is shared by the whole process; emptying it first makes the exact comparisons
  // below independent of earlier tests.
  MU_RegisteredFreeAll();
  char *a = static_cast<char *>(MU_RegisteredMalloc(16));
  char *b = MU_RegisteredStrdup("build");
  // Realloc of a null pointer acts as an allocation, and the new block is registered like the
  // others.
  void *c = MU_RegisteredRealloc(nullptr, 32);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_STREQ(b, "build");
  EXPECT_EQ(MU_RegisteredBlocks(), sorted({a, b, c}));
  // Writing each block to its full size shows that the memory asked for is there.
  std::memset(a, 'x', 16);
  std::memset(c, 'y', 32);
  MU_RegisteredFree(a); // its owner frees it: the registry forgets it
  EXPECT_EQ(MU_RegisteredBlocks(), sorted({b, c}));
  // A grown block is known by its new address only.
  void *stay = MU_RegisteredMalloc(1); // keeps the old address from coming back
  // Growing to 65536 bytes keeps the text. The registry must swap the old address for the new one,
  // or the later release of everything would free the old block a second time.
  char *grown = static_cast<char *>(MU_RegisteredRealloc(b, 1 << 16));
  EXPECT_STREQ(grown, "build");
  EXPECT_EQ(MU_RegisteredBlocks(), sorted({grown, c, stay}));
  MU_RegisteredFreeAll();
  EXPECT_TRUE(MU_RegisteredBlocks().empty());
  const uint64_t generation = MU_RegisteredGeneration();
  MU_RegisteredFreeAll(); // nothing left to free twice
  // The generation goes up with the call itself, even when there was no block to free.
  EXPECT_EQ(MU_RegisteredGeneration(), generation + 1);
  EXPECT_TRUE(MU_RegisteredBlocks().empty());
}

TEST(RegisteredMemory, NullInputsRegisterNothing) {
  MU_RegisteredFreeAll();
  void *kept = MU_RegisteredMalloc(4);
  // A null text gives null back and leaves no entry behind; freeing null likewise leaves the kept
  // block registered.
  EXPECT_EQ(MU_RegisteredStrdup(nullptr), nullptr);
  MU_RegisteredFree(nullptr);
  EXPECT_EQ(MU_RegisteredBlocks(), std::vector<void *>{kept});
  MU_RegisteredFreeAll();
  EXPECT_TRUE(MU_RegisteredBlocks().empty());
}

TEST(RegisteredMemory, UnregisteredBlockIsFreedAndRegistryKept) {
  MU_RegisteredFreeAll();
  void *kept = MU_RegisteredMalloc(8);
  void *plain = std::malloc(8);
  ASSERT_EQ(MU_RegisteredBlocks(), std::vector<void *>{kept});
  // The block comes from plain malloc and was never in the registry. Passing it in must not remove
  // the entry of another block.
  MU_RegisteredFree(plain);
  EXPECT_EQ(MU_RegisteredBlocks(), std::vector<void *>{kept});
  MU_RegisteredFreeAll(); // frees KEPT exactly once
  EXPECT_TRUE(MU_RegisteredBlocks().empty());
}

TEST(RegisteredMemory, ReallocToZeroKeepsABlock) {
  MU_RegisteredFreeAll();
  void *block = MU_RegisteredMalloc(8);
  // The C library's realloc may free the block and return null for size 0. Here the caller still
  // gets a registered block, which is released with the rest.
  void *moved = MU_RegisteredRealloc(block, 0);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(MU_RegisteredBlocks(), std::vector<void *>{moved});
  MU_RegisteredFreeAll();
  EXPECT_TRUE(MU_RegisteredBlocks().empty());
}

TEST(RegisteredMemory, ThreadsShareTheRegistry) {
  MU_RegisteredFreeAll();
  // Worker threads of the window front end allocate beside each other; each
  // keeps every second block.
  constexpr int threads = 3;
  // Each worker fills a vector of its own, so the registry is the only thing the threads change
  // together.
  std::vector<std::vector<void *>> kept(threads);
  auto work = [](std::vector<void *> &mine) {
    // Odd rounds keep their block: 10000 of 20000 for each worker, 30000 for the three. Each round
    // also changes the registry by an allocation and a realloc, so the threads keep meeting in it.
    for (int i = 0; i < 20000; ++i) {
      void *block = MU_RegisteredMalloc(24);
      block = MU_RegisteredRealloc(block, 48);
      if (i % 2 == 0)
        MU_RegisteredFree(block);
      else
        mine.push_back(block);
    }
  };
  std::vector<std::thread> workers;
  for (auto &mine : kept)
    workers.emplace_back(work, std::ref(mine));
  for (auto &worker : workers)
    worker.join();
  // The vectors are gathered only after the joins, when no worker writes to them any more.
  std::vector<void *> expected;
  for (const auto &mine : kept)
    expected.insert(expected.end(), mine.begin(), mine.end());
  std::sort(expected.begin(), expected.end(), std::less<void *>());
  ASSERT_EQ(expected.size(), 30000u);
  const std::vector<void *> blocks = MU_RegisteredBlocks();
  EXPECT_EQ(blocks.size(), expected.size());
  EXPECT_TRUE(blocks == expected); // the kept blocks and no others
  MU_RegisteredFreeAll();          // each kept block freed once
  EXPECT_TRUE(MU_RegisteredBlocks().empty());
}

struct MaskCase {
  const char *a, *b;
  int equal;
};

TEST(Masks, EqualityTable) {
  // Either side may hold the wildcards, and case is ignored. A question mark needs exactly one
  // character, while a star also takes none ("a*c" matches "ac"). "*.*" accepts a name without a
  // dot. For "a*c*d" against "abcxcd" the first star takes b and the second xc. An empty mask
  // equals only an empty name.
  const MaskCase cases[] = {
      {"*.c", "*.C", 1},
      {"HELLO.C", "*.c", 1},
      {"*.c", "hello.c", 1},
      {"*.c", "*.?", 0},
      {"a.c", "b.c", 0},
      {"x.obj", "*", 1},
      {"*", "*.obj", 1},
      {"*.*", "noext", 1},
      {"noext", "*.*", 1},
      {"a?c.c", "abc.c", 1},
      {"a?c.c", "ac.c", 0},
      {"a*c", "ac", 1},
      {"a*c*d", "abcxcd", 1},
      {"a*c*d", "abcxce", 0},
      {"*.c", "x.cpp", 0},
      {"same", "SAME", 1},
      {"", "", 1},
      {"", "a", 0},
  };
  for (const MaskCase &c : cases)
    EXPECT_EQ(MU_MaskMasksEqual(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

struct ListCase {
  const char *written;
  std::vector<std::string> items;
};

TEST(MaskLists, WalkTable) {
  // An empty item in the middle ends the walk: "a;;b;" never reaches b. An empty item at the very
  // start is passed over instead, so ";b;" yields b, and ";" alone yields nothing.
  const ListCase cases[] = {
      {"a;b;", {"a", "b"}}, {"a;;b;", {"a"}}, {";b;", {"b"}}, {"one;", {"one"}}, {";", {}},
  };
  for (const ListCase &c : cases) {
    std::vector<char> list = tokenized(c.written);
    EXPECT_EQ(items(list.data()), c.items) << c.written;
  }
}

TEST(MaskLists, TokenizeReplacesEverySeparatorAndIgnoresNull) {
  char text[] = "A;B;";
  MU_TokenizeList(text);
  // Compares all five bytes of the array, its closing NUL included; a string comparison would stop
  // behind the A.
  EXPECT_EQ(std::memcmp(text, "A\0B\0", 5), 0);
  MU_TokenizeList(nullptr);
}

TEST(MaskLists, NameFindsTheFirstMatchingMask) {
  std::vector<char> list = tokenized("*.c;*.obj;");
  // "*.c" and its NUL take four bytes, so the second mask begins at offset 4. The result is a
  // pointer into the caller's list, not a copy, and is compared as an address.
  char *second = list.data() + 4;
  EXPECT_EQ(MU_MaskIsNameInListOfMasks("MAIN.OBJ", list.data()), second);
  EXPECT_EQ(MU_MaskIsNameInListOfMasks("main.c", list.data()), list.data());
  EXPECT_EQ(MU_MaskIsNameInListOfMasks("main.exe", list.data()), nullptr);
}

TEST(Tokenizer, RunsOfDelimitersAndCursorAtTheEnd) {
  char text[] = ";;one;;two";
  char *cursor = nullptr;
  EXPECT_STREQ(MU_strtok(text, ";", &cursor), "one");
  EXPECT_STREQ(MU_strtok(nullptr, ";", &cursor), "two");
  EXPECT_EQ(MU_strtok(nullptr, ";", &cursor), nullptr);
  // After the last token the cursor rests on the text's own NUL, at offset 10, neither null nor
  // beyond it.
  EXPECT_EQ(cursor, text + std::strlen(";;one;;two"));
  EXPECT_EQ(*cursor, '\0');
}

TEST(Tokenizer, TwoCursorsDoNotDisturbEachOther) {
  char first[] = "a b", second[] = "x,y";
  // The position lives in the caller's cursor, not in hidden state as with std::strtok, so two
  // texts can be split in turns.
  char *c1 = nullptr, *c2 = nullptr;
  EXPECT_STREQ(MU_strtok(first, " ", &c1), "a");
  EXPECT_STREQ(MU_strtok(second, ",", &c2), "x");
  EXPECT_STREQ(MU_strtok(nullptr, " ", &c1), "b");
  EXPECT_STREQ(MU_strtok(nullptr, ",", &c2), "y");
}

struct PathCase {
  const char *in, *out;
};

TEST(EnvPath, ExpansionTable) {
  ::setenv("MU_TEST_LIB", "c:\\lib", 1);
  ::unsetenv("MU_TEST_UNKNOWN");
  // A variable that is not set stays as written, and so do an empty name and a missing closing
  // bracket. The first case also loses its empty element and its trailing newline.
  const PathCase cases[] = {
      {"x;$(MU_TEST_UNKNOWN);;y\n", "x;$(MU_TEST_UNKNOWN);y"},
      {"$(MU_TEST_LIB)", "c:\\lib"},
      {"", ""},
      {"a;$(MU_TEST_LIB);b", "a;c:\\lib;b"},
      {"$()", "$()"},
      {"$(MU_TEST_LIB", "$(MU_TEST_LIB"},
  };
  for (const PathCase &c : cases) {
    // The old content shows that the result is replaced, not appended to, even when the input is
    // empty. The returned text and the string must agree.
    IString result("stale");
    EXPECT_STREQ(MU_EnvInterpretPath(c.in, result), c.out) << c.in;
    EXPECT_EQ(result.str(), c.out);
  }
}

TEST(EnvPath, CallerTextIsNotChanged) {
  // The separator is where splitting in place would have written a NUL.
  const char text[] = "a;b";
  IString result;
  MU_EnvInterpretPath(text, result);
  EXPECT_STREQ(text, "a;b");
}

} // namespace
