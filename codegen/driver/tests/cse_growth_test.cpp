// The back end's time on one long procedure at twice the size: common subexpressions are found
// through tables of the values of the block, not by walking every value already seen; at level 3
// a dead store's shared value finds the statement that evaluates it without walking back over
// the whole procedure.
#include "cgtest/support.h"

#include "doubling.h"
#include "wctools/text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

// One procedure of STATEMENTS statements in pairs: a value that differs in each pair, stored
// twice through a duplicate.
std::string unit(int statements) {
  std::string text = "options lang=5 level=2\n"
                     "declare sym=$p class=10 dtype=14 name=\"p\"\n";
  for (const char *v : {"a", "b", "x", "y"})
    text +=
        std::string("declare sym=$") + v + " class=6 dtype=5 size=4 align=4 name=\"" + v + "\"\n";
  text += "entry sym=$p linkage=31\nfile w\nentry/sym sym=$p\n";
  for (int i = 0; i < statements / 2; ++i)
    text += "load/sym sym=$a\nconst/value v1=" + std::to_string(i) +
            " dtype=5 size=4\nadd/plain\nload/sym sym=$b\nmul/plain\ndupn/imm2 v1=0 v2=1\n"
            "store/sym sym=$x\nstore/sym sym=$y\n";
  return text + "ret/plain\nexit/plain\n";
}

// The back end at `-I LEVEL` on a procedure of STATEMENTS statements and on one twice as long:
// the second takes at most 2.5 times the CPU time of the first (fastest of seven each, the two
// sizes run in turns, measured again twice at most while over).
void expect_about_twice(const std::string &level, int statements) {
  const std::string dir =
      cgtest::temp_dir() + "/cse_growth_" + level + "_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir);
  std::function<doubling::Run()> backend[2];
  std::string objects[2];
  for (int i = 0; i < 2; ++i) {
    const int size = statements << i;
    const std::string name = dir + "/u" + std::to_string(i);
    wcb::UnitFiles files;
    std::string error;
    ASSERT_TRUE(wcb::assemble(unit(size), files, error)) << error;
    ASSERT_TRUE(wcb::write_files(name, files));
    objects[i] = name + ".o";
    backend[i] = [name, object = objects[i], level, dir] {
      return doubling::run({cgtest::bin_dir() + "/backend", "-F", name, "-S", "u.pli", "-T", "S",
                            "-I", level, "-O", object},
                           "/dev/null", "/dev/null", dir);
    };
  }
  const auto [smaller, larger] = doubling::fastest_in_turns_within(backend[0], backend[1], 2.5, 7);
  for (const doubling::Run &run : {smaller, larger})
    ASSERT_EQ(run.status, 0);
  for (const std::string &object : objects)
    ASSERT_GT(std::filesystem::file_size(object), 0u) << object;
  EXPECT_LE(larger.seconds, 2.5 * smaller.seconds)
      << smaller.seconds << " s, then " << larger.seconds << " s";
  std::filesystem::remove_all(dir);
}

TEST(CseGrowth, AProcedureTwiceAsLongTakesAboutTwiceTheTime) {
  // Both sizes past the point (some 15,000 statements) where the back end's data leaves the
  // processor's caches: below it a statement costs less, which a doubling across it would
  // count as growth.
  expect_about_twice("1", 20000);
}

TEST(CseGrowth, AtLevelThreeAProcedureTwiceAsLongTakesAboutTwiceTheTime) {
  // Level 3 deletes the stores of all pairs but the last and spends less on each statement, so
  // the caches weigh more in its time: both sizes well past them (from 80,000 to 160,000 a
  // loaded machine still took 2.9 times as long; the old search took 3.6 times there).
  expect_about_twice("2", 160000);
}

} // namespace
