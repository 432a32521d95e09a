// vlqnsort against coreutils sort -s in every locale: numbers in the locale's own form,
// a locale that is not installed, and mixed text under many key sets.
#include "engine.h"
#include "sort_test_support.h"

#include <cstdio>
#include <iterator>
#include <locale.h>
#include <random>
#include <vector>

using namespace sorttest;

namespace {

// The locales of the tests, each with its thousands separator as the line filter names it.
struct TestLocale {
  const char *name;
  const char *thousands; // "none" where the locale has none
};
const TestLocale kLocales[] = {{"C", "none"},
                               {"C.UTF-8", "none"},
                               {"en_US.UTF-8", ","},
                               {"cs_CZ.UTF-8", "narrow-no-break-space"},
                               {"de_DE.UTF-8", "."}};

void PrintTo(const TestLocale &locale, std::ostream *out) { *out << locale.name; }

// Writes to KEPT the lines of INPUT that no rule of the sort keeps apart from coreutils under
// LOCALE and KEYS (see gen_numbers.py); the count left out under each rule goes to RULES.
int keepLines(const TestLocale &locale, const std::string &keys, const std::string &input,
              const std::string &kept, const std::string &rules) {
  return shell("/usr/bin/python3 '" + sourceDir() + "/sort/tests/data/gen_numbers.py' keep '" +
               locale.thousands + "' '" + input + "' '" + kept + "' " + keys + " > '" + rules +
               "'");
}

bool installed(const std::string &name) {
  locale_t made = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
  if (made == nullptr)
    return false;
  freelocale(made);
  return true;
}

// The environment that selects LOCALE: LC_ALL, and LOCPATH for a locale the build made
// because the machine has not got it; empty (and WHY set) when neither has it.
std::string localeEnvironment(const std::string &locale, std::string *why) {
  if (installed(locale))
    return "LC_ALL=" + locale + " ";
  std::string built = env("ORX_SORT_LOCPATH");
  if (!built.empty() && std::filesystem::exists(built + "/" + locale + "/LC_COLLATE"))
    return "LOCPATH='" + built + "' LC_ALL=" + locale + " ";
  *why = "the locale " + locale + " is not installed (locale -a) and the build could not make it";
  return "";
}

struct SortRun {
  std::string dir, tdir;
  explicit SortRun(const std::string &name) : dir(freshDir(name)), tdir(dir + "/T") {
    std::filesystem::create_directories(tdir);
    noOptionFile();
  }
  // Ours and coreutils' sort -s of INPUT under ENVIRONMENT; false when either fails.
  bool both(const std::string &environment, const std::string &keys, const std::string &input) {
    int gnu = shell(environment + "sort -s " + keys + " '" + input + "' > '" + dir + "/gnu.out'");
    int ours = shell(environment + "'" + vlqnsort() + "' -T '" + tdir + "' " + keys + " -o '" +
                     dir + "/ours.out' '" + input + "' 2>'" + dir + "/stderr'");
    EXPECT_EQ(gnu, 0) << keys;
    EXPECT_EQ(ours, 0) << keys << ": " << readFile(dir + "/stderr");
    return gnu == 0 && ours == 0;
  }
  bool same() { return sameFiles(dir + "/gnu.out", dir + "/ours.out"); }
  std::string ours() { return readFile(dir + "/ours.out"); }
};

class SortInLocale : public testing::TestWithParam<TestLocale> {};

// Decimal points, thousands separators and signs as the locale writes them (in the locales
// without a thousands separator, the lines with a comma between digits are left out).
TEST_P(SortInLocale, NumbersInTheLocalesForm) {
  std::string why;
  std::string environment = localeEnvironment(GetParam().name, &why);
  if (environment.empty())
    GTEST_SKIP() << why;
  SortRun run(std::string("numbers-") + GetParam().name);
  const char *const cases[] = {
      "2,5\n10\n1.5\n1.25\n",
      "1.000\n999\n1.000,5\n1,0005\n-1,5\n-1.5\n-0,0\n,5\n.5\n0,25\n",
      "x 3,14\ny 3.14\nz 3\nw 3,15\nv -3,14\nu 31,4\n",
      "1\xc2\xa0"
      "000\n2\n1 000\n999,9\n1.000.000\n12,34,56\n1\xe2\x80\xaf"
      "000,5\n",
      "\t-2,5\n -2.5\n-2\n-\n\n0\n00,1\n0.1\n",
  };
  for (const char *text : cases) {
    std::string input = run.dir + "/numbers.txt", kept = run.dir + "/kept.txt";
    writeFile(input, text);
    for (const char *keys : {"-n", "-n -r", "-k2,2n", "-n -u"}) {
      ASSERT_EQ(keepLines(GetParam(), keys, input, kept, run.dir + "/rules.txt"), 0);
      if (run.both(environment, keys, kept)) {
        EXPECT_TRUE(run.same()) << keys << " of\n"
                                << text << "gives\n"
                                << run.ours() << "coreutils:\n"
                                << readFile(run.dir + "/gnu.out");
      }
    }
  }
}

// Mixed text against coreutils under many key sets. Where the sort's own rules differ from
// coreutils' the lines they concern are left out, each rule named: a leading + is skipped in
// a number; a comma between digits is left out of a number where the locale has no
// thousands separator of its own; -i keeps tabs.
TEST_P(SortInLocale, MixedTextAgainstCoreutils) {
  std::string why;
  std::string environment = localeEnvironment(GetParam().name, &why);
  if (environment.empty())
    GTEST_SKIP() << why;
  SortRun run(std::string("mixed-") + GetParam().name);
  std::string lines = env("SORT_MIXED_LINES").empty() ? "20000" : env("SORT_MIXED_LINES");
  std::string script = sourceDir() + "/sort/tests/data/gen_numbers.py";
  std::string input = run.dir + "/mixed.txt";
  ASSERT_EQ(shell("/usr/bin/python3 '" + script + "' 144 '" + input + "' --lines " + lines), 0);
  const char *const key_sets[] = {"",
                                  "-n",
                                  "-k2,2n",
                                  "-k2,2nr",
                                  "-k2,2n -u",
                                  "-t : -k3,3n -k1,1",
                                  "-k2,2",
                                  "-f",
                                  "-b -k2,2",
                                  "-d -k3,3",
                                  "-i -k2,2",
                                  "-r",
                                  "-u",
                                  "-t : -k2,2 -k1,1n",
                                  "-k3,3n -k2,2r",
                                  "-n -r",
                                  "-k2.2,2.4",
                                  "-t : -k2,2nr -k3,3",
                                  "-f -u",
                                  "-k1,1 -k2,2n"};
  for (const char *keys : key_sets) {
    std::string kept = run.dir + "/kept.txt";
    ASSERT_EQ(keepLines(GetParam(), keys, input, kept, run.dir + "/rules.txt"), 0);
    if (run.both(environment, keys, kept)) {
      EXPECT_TRUE(run.same()) << GetParam().name << " " << keys << "; lines left out:\n"
                              << readFile(run.dir + "/rules.txt");
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(run.tdir));
}

// Long lines that agree on their first weights, up to and past the part of a line its key
// holds, and then differ on any level: accents, case, punctuation, CJK.
// Enough of them that a sort keys the first through the transform and the rest from the
// collation's tables.
TEST_P(SortInLocale, LongLinesAgreeingFarIntoThem) {
  std::string why;
  std::string environment = localeEnvironment(GetParam().name, &why);
  if (environment.empty())
    GTEST_SKIP() << why;
  SortRun run(std::string("long-") + GetParam().name);
  const char *const pieces[] = {"a",
                                "b",
                                "c",
                                "h",
                                "ch",
                                "e",
                                "E",
                                "z",
                                " ",
                                "-",
                                ".",
                                "0",
                                "7",
                                "\xc3\xa9",
                                "\xc3\x89",
                                "\xc5\xa1",
                                "\xc3\x9f",
                                "\xe6\xbc\xa2",
                                "\xe5\xad\x97",
                                ",",
                                "_",
                                "\t"};
  std::minstd_rand random(144);
  // The pieces before the CJK ones only, or all of them.
  auto text = [&](size_t count, bool cjk) {
    std::string out;
    for (size_t k = 0; k < count; ++k)
      out += pieces[random() % (cjk ? std::size(pieces) : 17)];
    return out;
  };
  std::vector<std::string> beginnings;
  for (size_t length : {0, 60, 62, 63, 64, 65, 66, 70, 100, 126, 127, 128, 129, 130, 200, 600})
    for (int k = 0; k < 4; ++k)
      beginnings.push_back(text(length, k == 0));
  std::string lines;
  for (int k = 0; k < 6000; ++k) {
    const std::string &beginning = beginnings[random() % beginnings.size()];
    std::string line = beginning + text(random() % 40, true);
    // A tail of its own or one a line before had, in another case.
    if (random() % 3 == 0)
      for (char &c : line)
        if (c >= 'a' && c <= 'z' && random() % 2 == 0)
          c = static_cast<char>(c - 'a' + 'A');
    // A combining mark, which the first weights pass over, keys its line another way.
    if (random() % 4 == 0 && !line.empty()) {
      size_t at = random() % line.size();
      while (at < line.size() && (static_cast<unsigned char>(line[at]) >= 0x80 ||
                                  (at > 0 && static_cast<unsigned char>(line[at - 1]) >= 0x80)))
        ++at;
      line.insert(at, "\xcc\x81");
    }
    lines += line + "\n";
  }
  std::string input = run.dir + "/long.txt";
  writeFile(input, lines);
  for (const char *keys : {"", "-r", "-u", "-k2,2", "-f", "-t . -k2,2 -k1,1"}) {
    if (run.both(environment, keys, input)) {
      EXPECT_TRUE(run.same()) << GetParam().name << " " << keys;
    }
  }
  // Merging: coreutils' sorted halves merged by both.
  const std::string ours = "'" + vlqnsort() + "' -T '" + run.tdir + "' ";
  std::string halves[2];
  {
    size_t k = 0;
    for (size_t at = 0, next; at < lines.size(); at = next + 1, ++k) {
      next = lines.find('\n', at);
      halves[k % 2] += lines.substr(at, next + 1 - at);
    }
  }
  for (int k = 0; k < 2; ++k) {
    writeFile(run.dir + "/half" + std::to_string(k), halves[k]);
    ASSERT_EQ(shell(environment + "sort -s -o '" + run.dir + "/half" + std::to_string(k) + "' '" +
                    run.dir + "/half" + std::to_string(k) + "'"),
              0);
  }
  const std::string both_halves = " '" + run.dir + "/half0' '" + run.dir + "/half1'";
  ASSERT_EQ(shell(environment + "sort -s -m" + both_halves + " > '" + run.dir + "/gnu.out'"), 0);
  ASSERT_EQ(shell(environment + ours + "-m -o '" + run.dir + "/ours.out'" + both_halves), 0);
  EXPECT_TRUE(run.same()) << GetParam().name << " -m";
  // Checking: coreutils' order passes; each of the first neighbours that differ, swapped, is
  // judged as coreutils judges it (most of them agree on the first weights).
  ASSERT_TRUE(run.both(environment, "", input));
  EXPECT_EQ(shell(environment + ours + "-c '" + run.dir + "/gnu.out'"), 0);
  std::vector<std::string> sorted;
  {
    const std::string out = readFile(run.dir + "/gnu.out");
    for (size_t at = 0, next; at < out.size(); at = next + 1) {
      next = out.find('\n', at);
      sorted.push_back(out.substr(at, next - at));
    }
  }
  int disorders = 0;
  for (size_t k = 0; k + 1 < sorted.size() && k < 300; ++k) {
    if (sorted[k] == sorted[k + 1])
      continue;
    const std::string pair = run.dir + "/pair.txt";
    writeFile(pair, sorted[k + 1] + "\n" + sorted[k] + "\n");
    const int gnu = shell(environment + "sort -s -c '" + pair + "' 2>/dev/null");
    const int mine = shell(environment + ours + "-c '" + pair + "' 2>/dev/null");
    EXPECT_EQ(mine, gnu) << GetParam().name << " -c of:\n" << readFile(pair);
    disorders += gnu != 0;
  }
  EXPECT_GT(disorders, 0);
  EXPECT_TRUE(std::filesystem::is_empty(run.tdir));
}

INSTANTIATE_TEST_SUITE_P(Locales, SortInLocale, testing::ValuesIn(kLocales),
                         [](const testing::TestParamInfo<TestLocale> &info) {
                           std::string name = info.param.name;
                           for (char &c : name)
                             if (c == '.' || c == '-')
                               c = '_';
                           return name;
                         });

// Log lines (time stamps, counts right-aligned, sizes, durations, changes with their signs,
// identifiers with leading zeros, ratios with exponents: sort/bench/gen_logs.py) sorted on their
// numeric fields in the locales of the numeric benchmark, the sizes grouped by thousands where
// the locale has a separator: coreutils' order, byte for byte, read back from work files (T2 =
// 1 MiB, keys kept beside their lines) and held in memory.
class NumericLogs : public testing::TestWithParam<TestLocale> {};

TEST_P(NumericLogs, AgainstCoreutils) {
  std::string why;
  std::string environment = localeEnvironment(GetParam().name, &why);
  if (environment.empty())
    GTEST_SKIP() << why;
  SortRun run(std::string("logs-") + GetParam().name);
  useOptionFile(run.dir + "/vlqnsort.ini", "--t2 1048576");
  const std::string script = sourceDir() + "/sort/bench/gen_logs.py";
  const std::string grouping =
      std::string(GetParam().thousands) == "none" ? "" : std::string(" --thousands ','");
  const std::string many = run.dir + "/logs.txt", few = run.dir + "/few.txt";
  ASSERT_EQ(shell("/usr/bin/python3 '" + script + "' 21 '" + many + "' --lines 20000" + grouping),
            0);
  ASSERT_EQ(shell("/usr/bin/python3 '" + script + "' 22 '" + few + "' --lines 800" + grouping), 0);
  const char *const key_sets[] = {"-n",         "-k2,2n",         "-k2,2nr",       "-k2,2n -u",
                                  "-k3,3n",     "-k3,3nr -k1,1",  "-k4,4n",        "-k5,5n",
                                  "-k5,5nr -u", "-k6,6n -k2,2nr", "-k7,7n -k1,1nr"};
  for (const std::string &input : {many, few}) {
    for (const char *keys : key_sets) {
      if (run.both(environment, keys, input)) {
        EXPECT_TRUE(run.same()) << GetParam().name << " " << keys << " of " << input;
      }
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(run.tdir));
}

INSTANTIATE_TEST_SUITE_P(Locales, NumericLogs,
                         testing::Values(kLocales[0], kLocales[1], kLocales[2]),
                         [](const testing::TestParamInfo<TestLocale> &info) {
                           std::string name = info.param.name;
                           for (char &c : name)
                             if (c == '.' || c == '-')
                               c = '_';
                           return name;
                         });

// The characters numeric keys take from each locale: a thousands separator of more than
// one byte (cs_CZ's narrow no-break space) is none, a locale without one keeps the comma unless it
// is its decimal point.
TEST(SortInLocale, NumberCharactersOfTheLocale) {
  struct Case {
    const char *locale;
    char decimal_point;
    int thousands;
    wchar_t wide_thousands;
  };
  for (const Case &c : {Case{"C", '.', ',', L','}, Case{"C.UTF-8", '.', ',', L','},
                        Case{"en_US.UTF-8", '.', ',', L','}, Case{"de_DE.UTF-8", ',', '.', L'.'},
                        Case{"cs_CZ.UTF-8", ',', -1, L'\u202f'}}) {
    std::string why;
    std::string environment = localeEnvironment(c.locale, &why);
    if (environment.empty()) {
      ADD_FAILURE() << why;
      continue;
    }
    bool built = environment.rfind("LOCPATH", 0) == 0;
    if (built)
      setenv("LOCPATH", env("ORX_SORT_LOCPATH").c_str(), 1);
    locale_t locale = newlocale(LC_ALL_MASK, c.locale, nullptr);
    if (built)
      unsetenv("LOCPATH");
    ASSERT_NE(locale, nullptr) << c.locale;
    vlqn::SortSpecification spec;
    vlqn::setNumberChars(spec, locale, false);
    EXPECT_EQ(spec.number_chars.decimal_point, c.decimal_point) << c.locale;
    EXPECT_EQ(spec.number_chars.thousands, c.thousands) << c.locale;
    EXPECT_EQ(spec.number_chars.minus_sign, '-') << c.locale;
    EXPECT_EQ(spec.number_chars.plus_sign, '+') << c.locale;
    EXPECT_EQ(spec.thousands, c.wide_thousands) << c.locale;
    EXPECT_EQ(spec.decimal_point, static_cast<wchar_t>(c.decimal_point)) << c.locale;
    // The caller's collating table keeps the C locale's.
    vlqn::setNumberChars(spec, locale, true);
    EXPECT_EQ(spec.number_chars.decimal_point, '.') << c.locale;
    EXPECT_EQ(spec.number_chars.thousands, ',') << c.locale;
    freelocale(locale);
  }
}

// A locale that is not installed: text in the C locale's order, and no message of it.
TEST(SortInLocale, LocaleNotInstalledSortsAsC) {
  std::string missing;
  for (const char *name : {"en_GB.UTF-8", "fr_FR.UTF-8", "xx_YY.UTF-8"})
    if (!installed(name)) {
      missing = name;
      break;
    }
  ASSERT_FALSE(missing.empty());
  SortRun run("not-installed");
  std::string input = run.dir + "/in.txt";
  writeFile(input, "z\n\xc3\xa9t\xc3\xa9\ne\nE\n\xe6\xbc\xa2\n10\n9\n\na b\n");
  for (const char *keys : {"", "-k1,1r", "-n", "-f -u"}) {
    std::string base = "env -u LC_ALL -u LC_COLLATE LANG=" + missing + " ";
    ASSERT_TRUE(run.both(base, keys, input));
    EXPECT_TRUE(run.same()) << keys << ":\n" << run.ours();
    std::string stderr_text = readFile(run.dir + "/stderr");
    // The same messages as in the C locale.
    ASSERT_EQ(shell("LC_ALL=C '" + vlqnsort() + "' " + keys + " -o '" + run.dir + "/c.out' '" +
                    input + "' 2>'" + run.dir + "/c.stderr'"),
              0);
    EXPECT_EQ(run.ours(), readFile(run.dir + "/c.out")) << keys;
    EXPECT_EQ(stderr_text, readFile(run.dir + "/c.stderr")) << keys;
  }
}

} // namespace
