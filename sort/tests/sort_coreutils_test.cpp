// vlqnsort against coreutils sort: sort, merge, check, unique, copy and input edges.
#include "sort_test_support.h"

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <locale.h>
#include <vector>

using namespace sorttest;

namespace {

// Handed to both programs as they stand, so each set must mean the same to both; the empty one
// compares whole lines.
const char *const kKeySets[] = {"",         "-k2,2",    "-k3,3n",   "-k1,1 -k2,2r", "-k2.3,2.5",
                                "-b -k2,2", "-f -k1,1", "-d -k1,1", "-r",           "-t, -k2,2"};

// A fresh directory for one test, with a subdirectory T for vlqnsort's temporary files so that
// tests can check that nothing stays behind in it. dir is declared before tdir because tdir is
// built from it.
struct SortRun {
  std::string dir;
  std::string tdir;
  SortRun(const std::string &name) : dir(freshDir(name)), tdir(dir + "/T") {
    std::filesystem::create_directories(tdir);
    noOptionFile();
  }
  // Puts the input files, passed as extra, after -o. args and extra go into the command unquoted,
  // so callers quote their paths. Each call overwrites the stderr file, and stderrText therefore
  // shows the latest run only.
  int ours(const std::string &args, const std::string &out, const std::string &extra = "") {
    return shell("LC_ALL=C '" + vlqnsort() + "' -T '" + tdir + "' " + args + " -o '" + out + "' " +
                 extra + " 2>'" + dir + "/stderr'");
  }
  std::string stderrText() { return readFile(dir + "/stderr"); }
};

// GNU sort runs with -s, which turns off its final comparison of whole lines. Lines with equal
// keys then keep their input order, and byte equality requires the same of vlqnsort. The inputs go
// from no line at all, through one and two, to five million bytes.
TEST(SortAgainstCoreutils, KeySetsAndSizes) {
  SortRun run("keysets");
  std::vector<std::string> inputs = {
      generate(run.dir, 11, "--lines 0"), generate(run.dir, 12, "--lines 1"),
      generate(run.dir, 13, "--lines 2"), generate(run.dir, 14, "--lines 1000"),
      generate(run.dir, 15, "--bytes 5000000")};
  for (const auto &input : inputs) {
    for (const char *keys : kKeySets) {
      std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
      ASSERT_EQ(
          shell(std::string("LC_ALL=C sort -s ") + keys + " '" + input + "' -o '" + gnu + "'"), 0);
      ASSERT_EQ(run.ours(keys, ours, "'" + input + "'"), 0) << run.stderrText();
      EXPECT_TRUE(sameFiles(gnu, ours)) << input << " keys " << keys;
    }
    // A tab as separator, written as the two characters backslash and t.
    std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
    ASSERT_EQ(
        shell("LC_ALL=C sort -s -t \"$(printf '\\t')\" -k2,2 '" + input + "' -o '" + gnu + "'"), 0);
    // vlqnsort gets the two characters from the single quotes and has to read them as a tab
    // itself, while GNU sort above was given a real tab by printf.
    ASSERT_EQ(run.ours("-t '\\t' -k2,2", ours, "'" + input + "'"), 0) << run.stderrText();
    EXPECT_TRUE(sameFiles(gnu, ours)) << input << " tab separator";
    // Obsolescent positions.
    ASSERT_EQ(
        shell("_POSIX2_VERSION=199209 LC_ALL=C sort -s +1 -2 '" + input + "' > '" + gnu + "'"), 0);
    // +1 -2 skips one field and stops after the second, the same as -k2,2. GNU sort takes this old
    // form above because of the _POSIX2_VERSION setting.
    ASSERT_EQ(run.ours("+1 -2", ours, "'" + input + "'"), 0);
    EXPECT_TRUE(sameFiles(gnu, ours)) << input << " +1 -2";
    // Checked once per input, after the runs with each key set and separator, so a leftover of any
    // of them shows here.
    EXPECT_TRUE(emptyDir(run.tdir));
  }
}

// Ten times the largest input of KeySetsAndSizes, with whole lines and with one key.
TEST(SortAgainstCoreutils, FiftyMegabytes) {
  SortRun run("fifty");
  std::string input = generate(run.dir, 16, "--bytes 50000000");
  for (const char *keys : {"", "-k2,2"}) {
    std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
    ASSERT_EQ(shell(std::string("LC_ALL=C sort -s ") + keys + " '" + input + "' -o '" + gnu + "'"),
              0);
    ASSERT_EQ(run.ours(keys, ours, "'" + input + "'"), 0) << run.stderrText();
    EXPECT_TRUE(sameFiles(gnu, ours)) << keys;
  }
  EXPECT_TRUE(emptyDir(run.tdir));
}

TEST(SortAgainstCoreutils, StandardInputToStandardOutput) {
  SortRun run("stdio");
  std::string input = generate(run.dir, 17, "--lines 3000");
  std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
  ASSERT_EQ(shell("LC_ALL=C sort -s -k2,2 < '" + input + "' > '" + gnu + "'"), 0);
  // The input comes through cat and a pipe, so it has no name and no size to ask for, and without
  // -o the result goes to the standard output. A pipeline ends with the status of its last
  // command, which here is vlqnsort.
  ASSERT_EQ(shell("LC_ALL=C cat '" + input + "' | '" + vlqnsort() + "' -T '" + run.tdir +
                  "' -k2,2 > '" + ours + "' 2>/dev/null"),
            0);
  EXPECT_TRUE(sameFiles(gnu, ours));
}

// Which line of an equal group survives shows in the output: with -k1,1 or -k3,3n the lines of a
// group may differ elsewhere, and both programs must keep the same one.
TEST(SortAgainstCoreutils, Unique) {
  SortRun run("unique");
  std::string input = generate(run.dir, 18, "--lines 3000");
  for (const char *keys : {"-u", "-u -k1,1", "-u -k3,3n"}) {
    std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
    ASSERT_EQ(shell(std::string("LC_ALL=C sort -s ") + keys + " '" + input + "' -o '" + gnu + "'"),
              0);
    ASSERT_EQ(run.ours(keys, ours, "'" + input + "'"), 0) << run.stderrText();
    EXPECT_TRUE(sameFiles(gnu, ours)) << keys;
  }
}

TEST(MergeAgainstCoreutils, FileCounts) {
  SortRun run("merge");
  std::string all = generate(run.dir, 1000, "--lines 12000");
  // 12000 lines in pieces of 40 make 300 files, part.aaa onwards, as many as the largest count
  // below. Each is sorted onto itself, since a merge expects sorted inputs.
  ASSERT_EQ(shell("cd '" + run.dir + "' && split -l 40 -a 3 '" + all +
                  "' part. && for f in part.*; do LC_ALL=C sort -s $f -o $f; done"),
            0);
  for (int count : {1, 2, 64, 300}) {
    std::string files;
    for (int k = 0; k < count; ++k) {
      char name[16];
      // Rebuilds the suffix that split gave to file k, a number in base 26 with a as zero. For k =
      // 299 the digits are 0, 11 and 13, hence part.aln.
      std::snprintf(name, sizeof name, "part.%c%c%c", 'a' + k / 676, 'a' + k / 26 % 26,
                    'a' + k % 26);
      files += " '" + run.dir + "/" + name + "'";
    }
    std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
    // No -s is needed here: whole lines are compared, so lines that tie are identical and their
    // order cannot be seen.
    ASSERT_EQ(shell("LC_ALL=C sort -m" + files + " -o '" + gnu + "'"), 0);
    ASSERT_EQ(run.ours("-m", ours, files), 0) << run.stderrText();
    EXPECT_TRUE(sameFiles(gnu, ours)) << count << " files";
    EXPECT_TRUE(emptyDir(run.tdir));
  }
}

TEST(MergeAgainstCoreutils, KeysUniqueAndInputOrder) {
  SortRun run("mergekeys");
  std::string files;
  std::string files_k2;
  // Each raw file is sorted twice, by whole line (.s) and by the second field (.k), because a
  // merge needs inputs already in the order it merges by.
  for (int k = 0; k < 5; ++k) {
    std::string raw = generate(run.dir, 2000 + k, "--lines 300");
    ASSERT_EQ(shell("LC_ALL=C sort -s '" + raw + "' -o '" + raw + ".s'"), 0);
    ASSERT_EQ(shell("LC_ALL=C sort -s -k2,2 '" + raw + "' -o '" + raw + ".k'"), 0);
    files += " '" + raw + ".s'";
    files_k2 += " '" + raw + ".k'";
  }
  std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
  // With -s, ties on the second field come out in the order of the files on the command line,
  // which vlqnsort must match without the option.
  ASSERT_EQ(shell("LC_ALL=C sort -m -s -k2,2" + files_k2 + " -o '" + gnu + "'"), 0);
  ASSERT_EQ(run.ours("-m -k2,2", ours, files_k2), 0);
  EXPECT_TRUE(sameFiles(gnu, ours)) << "-m -k2,2";
  ASSERT_EQ(shell("LC_ALL=C sort -m -u" + files + " -o '" + gnu + "'"), 0);
  ASSERT_EQ(run.ours("-m -u", ours, files), 0);
  EXPECT_TRUE(sameFiles(gnu, ours)) << "-m -u";
  // Equal keys: the earlier file's line comes first.
  writeFile(run.dir + "/a", "k 1\nm 1\n");
  writeFile(run.dir + "/b", "k 2\nm 2\n");
  // b is named first, so "k 2" comes before "k 1" although its bytes are greater. A comparison of
  // whole lines after the key would turn the pairs round.
  ASSERT_EQ(run.ours("-m -k1,1", ours, "'" + run.dir + "/b' '" + run.dir + "/a'"), 0);
  EXPECT_EQ(readFile(ours), "k 2\nk 1\nm 2\nm 1\n");
}

TEST(CheckAgainstCoreutils, OrderAndUnique) {
  SortRun run("check");
  std::string input = generate(run.dir, 19, "--lines 500");
  std::string sorted = run.dir + "/sorted.txt";
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + input + "' -o '" + sorted + "'"), 0);
  // A file in order gives status 0 and nothing on the standard output.
  int rc = shell("LC_ALL=C '" + vlqnsort() + "' -c '" + sorted + "' >'" + run.dir + "/stdout' 2>'" +
                 run.dir + "/stderr'");
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(readFile(run.dir + "/stdout"), "");
  // One line out of order: the line number coreutils reports.
  std::string text = readFile(sorted);
  std::string bad = run.dir + "/bad.txt";
  // The added "0000 out of order" belongs near the front of the sorted text; "zzzz" after it makes
  // sure that the faulty line is not the last.
  writeFile(bad, text + "0000 out of order\n" + "zzzz\n");
  // The status is not looked at, since GNU sort is meant to fail here; the search for ".txt:"
  // below notices if it reported nothing.
  shell("LC_ALL=C sort -c '" + bad + "' 2>'" + run.dir + "/gnu.err'");
  std::string gnu = readFile(run.dir + "/gnu.err");
  auto colon = gnu.find(".txt:");
  ASSERT_NE(colon, std::string::npos) << gnu;
  // Takes what stands between ".txt:" and the next colon. The five characters of ".txt:" are
  // skipped, so ".txt:501:" gives "501".
  std::string line = gnu.substr(colon + 5, gnu.find(':', colon + 5) - colon - 5);
  // Disorder ends with status 1, and the report goes to the standard error alone, with the same
  // line number as GNU sort's.
  rc = shell("LC_ALL=C '" + vlqnsort() + "' -c '" + bad + "' >'" + run.dir + "/stdout' 2>'" +
             run.dir + "/stderr'");
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(readFile(run.dir + "/stdout"), "");
  EXPECT_NE(
      readFile(run.dir + "/stderr")
          .find("Velquin: 7731-001 Record number " + line + " in <" + bad + "> is not in order\n"),
      std::string::npos)
      << readFile(run.dir + "/stderr");
  // -c -u with two equal keys.
  std::string equal = run.dir + "/equal.txt";
  // The lines are in order, but "b 2" and "b 3" have the same first field, so only -u makes the
  // check fail.
  writeFile(equal, "a 1\nb 2\nb 3\n");
  EXPECT_NE(shell("LC_ALL=C sort -c -u -k1,1 '" + equal + "' 2>/dev/null"), 0);
  rc =
      shell("LC_ALL=C '" + vlqnsort() + "' -c -u -k1,1 '" + equal + "' 2>'" + run.dir + "/stderr'");
  EXPECT_EQ(rc, 1);
  // Compares the whole text, so one more message on the standard error would fail the test as
  // well.
  EXPECT_EQ(readFile(run.dir + "/stderr"), "Velquin: 7731-002 Equal-keyed records detected\n");
}

TEST(CopyAndInputEdges, SkipAndStop) {
  SortRun run("copy");
  std::string input = generate(run.dir, 20, "--lines 100");
  std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
  ASSERT_EQ(shell("tail -n +6 '" + input + "' | head -n 10 > '" + gnu + "'"), 0);
  ASSERT_EQ(run.ours("-s copy -x \"'skiprec 5'\" -x \"'stopaft 10'\"", ours, "'" + input + "'"), 0)
      << run.stderrText();
  EXPECT_TRUE(sameFiles(gnu, ours));
}

TEST(CopyAndInputEdges, LastLineWithoutLineEnd) {
  SortRun run("noeol");
  std::string input = run.dir + "/in.txt";
  // The last line has no line end. Both the sorting and the copying runs must add one, warn about
  // it and still end with status 0.
  writeFile(input, "b 2\na 1\nc 0");
  for (const char *args : {"", "-s copy", "-k2,2"}) {
    std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
    // GNU sort adds the missing line end by itself; cat does not, so echo supplies it for the
    // copy.
    std::string gnu_cmd = std::string(args) == "-s copy"
                              ? "cat '" + input + "'; echo"
                              : "LC_ALL=C sort -s " + std::string(args) + " '" + input + "'";
    // The parentheses send the output of both cat and echo into the file; without them only the
    // output of echo would go there.
    ASSERT_EQ(shell("(" + gnu_cmd + ") > '" + gnu + "'"), 0);
    ASSERT_EQ(run.ours(args, ours, "'" + input + "'"), 0);
    EXPECT_TRUE(sameFiles(gnu, ours)) << args;
    EXPECT_NE(run.stderrText().find("Velquin: 7731-256 EOL assumed on input file <" + input + ">"),
              std::string::npos);
  }
  // A CR LF file gets CR LF.
  writeFile(input, "b\r\na\r\nc");
  // The line end added to "c" is CR LF as well, taken from the lines before it, and not a bare LF.
  ASSERT_EQ(run.ours("", run.dir + "/crlf.out", "'" + input + "'"), 0);
  EXPECT_EQ(readFile(run.dir + "/crlf.out"), "a\r\nb\r\nc\r\n");
}

TEST(CopyAndInputEdges, EndOfFileMark) {
  SortRun run("eofmark");
  std::string input = run.dir + "/in.txt";
  // The mark is the fifth byte and has no line end. It must not be sorted as a record: by its
  // value it would come before "a", whereas the output has it at the very end.
  writeFile(input, std::string("b\na\n\x1A", 5));
  ASSERT_EQ(run.ours("", run.dir + "/out", "'" + input + "'"), 0);
  EXPECT_EQ(readFile(run.dir + "/out"), std::string("a\nb\n\x1A", 5));
  // Not written to the standard output.
  ASSERT_EQ(shell("'" + vlqnsort() + "' '" + input + "' > '" + run.dir + "/stdout' 2>/dev/null"),
            0);
  EXPECT_EQ(readFile(run.dir + "/stdout"), "a\nb\n");
}

TEST(CopyAndInputEdges, RecordsAcrossBuffersAndTooLong) {
  SortRun run("buffers");
  // Lines of about 3000 bytes cross every read of the input.
  std::string text;
  for (int k = 0; k < 400; ++k)
    text += std::string(2990 + k % 7, static_cast<char>('a' + (k * 7) % 26)) + " " +
            std::to_string(k) + "\n";
  writeFile(run.dir + "/in.txt", text);
  std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
  ASSERT_EQ(shell("LC_ALL=C sort -s '" + run.dir + "/in.txt' -o '" + gnu + "'"), 0);
  ASSERT_EQ(run.ours("", ours, "'" + run.dir + "/in.txt'"), 0);
  EXPECT_TRUE(sameFiles(gnu, ours));
  // -z 200: 200 bytes pass, 201 do not.
  writeFile(run.dir + "/z.txt", std::string(200, 'x') + "\n" + std::string(201, 'y') + "\n");
  // The limit counts the bytes of the record without its line end, so the first line of 201 bytes
  // with its LF still passes.
  ours = run.dir + "/z.out";
  int rc = run.ours("-z 200", ours, "'" + run.dir + "/z.txt'");
  EXPECT_EQ(rc, 32);
  EXPECT_NE(run.stderrText().find("Velquin: 7731-032 Record number 2 within <" + run.dir +
                                  "/z.txt> is too long"),
            std::string::npos)
      << run.stderrText();
  // The first record was within the limit, yet a run that fails on the second must leave no output
  // file behind.
  EXPECT_FALSE(std::filesystem::exists(ours));
}

TEST(OutputSafety, OutputNamingAnInputAndFailedRuns) {
  SortRun run("outsafe");
  std::string input = run.dir + "/in.txt";
  writeFile(input, "b\na\n");
  // The output is the input file itself, so its contents must be read completely before they are
  // replaced.
  ASSERT_EQ(run.ours("", input, "'" + input + "'"), 0);
  EXPECT_EQ(readFile(input), "a\nb\n");
  // A failing run leaves an existing output as it was.
  std::string out = run.dir + "/keep.out";
  writeFile(out, "old\n");
  // The first input exists and the second does not. The failure must come before anything of
  // keep.out is changed, however much of the first has been read.
  EXPECT_EQ(run.ours("", out, "'" + input + "' '" + run.dir + "/missing'"), 36);
  EXPECT_EQ(readFile(out), "old\n");
}

} // namespace

namespace {

// Whether the C library takes TEXT as whole characters under LOCALE.
bool wholeCharacters(const std::string &text, const char *locale) {
  // mbrtowc has no locale argument and goes by the locale of the calling thread, so that one is
  // switched for the loop and put back afterwards.
  locale_t taken = newlocale(LC_ALL_MASK, locale, nullptr);
  locale_t before = uselocale(taken);
  std::mbstate_t state{};
  bool whole = true;
  for (size_t at = 0; at < text.size() && whole;) {
    size_t n = std::mbrtowc(nullptr, text.data() + at, text.size() - at, &state);
    // -1 marks an invalid sequence and -2 one that stops short at the end of the text; neither is
    // a whole character.
    whole = n != static_cast<size_t>(-1) && n != static_cast<size_t>(-2);
    // mbrtowc answers 0 for a zero byte, which still takes up one byte. After an error the sum
    // means nothing, but whole is false by then and ends the loop.
    at += n == 0 ? 1 : n;
  }
  // The thread must stop using the locale before it is freed, so these two calls cannot change
  // places.
  uselocale(before);
  freelocale(taken);
  return whole;
}

// UTF-8 bytes compare in the same order as the code points they encode, so GNU sort under plain C
// serves as the judge for vlqnsort under C.UTF-8.
TEST(LocalePath, Utf8AgainstByteOrder) {
  SortRun run("utf8");
  std::string input = generate(run.dir, 21, "--lines 5000 --unicode");
  for (const char *keys : {"", "-k2,2", "-k1,1r"}) {
    std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
    ASSERT_EQ(shell(std::string("LC_ALL=C sort -s ") + keys + " '" + input + "' -o '" + gnu + "'"),
              0);
    ASSERT_EQ(shell("LC_ALL=C.UTF-8 '" + vlqnsort() + "' -T '" + run.tdir + "' " + keys + " -o '" +
                    ours + "' '" + input + "' 2>/dev/null"),
              0);
    EXPECT_TRUE(sameFiles(gnu, ours)) << keys;
  }
  writeFile(run.dir + "/bad.txt", "a\n\xff\xfe\n");
  // The bytes FF and FE occur in no UTF-8 character. The run must end with 62, the number in its
  // message, and name record 2.
  EXPECT_EQ(shell("LC_ALL=C.UTF-8 '" + vlqnsort() + "' '" + run.dir + "/bad.txt' >/dev/null 2>'" +
                  run.dir + "/stderr'"),
            62);
  EXPECT_EQ(run.stderrText(), "Velquin: 7731-062 Record number 2 within <" + run.dir +
                                  "/bad.txt> contains an invalid multi-byte character\n");
  // Every form at the edges of the well-formed characters, and past them, is judged as the C
  // library's mbrtowc judges it.
  const char *forms[] = {"\xc2\x80",
                         "\xdf\xbf",
                         "\xe0\xa0\x80",
                         "\xef\xbf\xbf",
                         "\xf0\x90\x80\x80",
                         "\xf4\x8f\xbf\xbf",
                         "\xc0\x80",
                         "\xc1\xbf",
                         "\xe0\x9f\xbf",
                         "\xed\xa0\x80",
                         "\xed\xbf\xbf",
                         "\xf0\x8f\xbf\xbf",
                         "\xf4\x90\x80\x80",
                         "\xf5\x80\x80\x80",
                         "\xf8\x88\x80\x80\x80",
                         "\xe2\x82",
                         "\xe2\x82x",
                         "\x80",
                         "\xfe",
                         "ab\xc3\xa9"
                         "cdefgh\xe2\x82\xac"};
  int rejected = 0;
  for (const char *form : forms) {
    // The expected result comes from the C library at run time instead of a fixed table, so both
    // sides are held to the same rules.
    bool whole = wholeCharacters(form, "C.UTF-8");
    rejected += whole ? 0 : 1;
    // The form stands on the second line, after a good one, and is followed by LF. A form cut
    // short therefore meets a line end where its next byte should be.
    writeFile(run.dir + "/form.txt", std::string("a\n") + form + "\n");
    EXPECT_EQ(shell("LC_ALL=C.UTF-8 '" + vlqnsort() + "' '" + run.dir +
                    "/form.txt' >/dev/null 2>/dev/null"),
              whole ? 0 : 62)
        << form;
  }
  // Both outcomes must occur: if the library took or refused each form alike, the loop would prove
  // little.
  EXPECT_GT(rejected, 0);
  EXPECT_LT(rejected, static_cast<int>(std::size(forms)));
}

} // namespace

namespace {

// Under a collating locale the keys follow its collation, as coreutils' comparisons do; under
// C.UTF-8 they are the bytes.
TEST(LocalePath, CollatingLocalesAgainstCoreutils) {
  SortRun run("collating");
  std::string words = run.dir + "/words.txt";
  ASSERT_EQ(shell("/usr/bin/python3 '" + sourceDir() + "/sort/bench/gen_words.py' 5 '" + words +
                  "' 300000"),
            0);
  std::string cases = run.dir + "/cases.txt";
  // The length is given because the text holds zero bytes: read as a C string it would stop after
  // 39 of its 69 bytes. Among the lines are an empty one, a repeated "ab" and some that differ
  // only in case, blanks or punctuation.
  writeFile(cases, std::string("ab\nAb\naB\na b\na-b\nab\n\n.\n-\n a\na \n\xc3\xa9\ne\nE\n"
                               "a\0b\na\na\0\nz\xe2\x82\xac\n10\n9\n$1\nB  a\nb.A\n",
                               69));
  std::string unicode = generate(run.dir, 22, "--lines 6000 --unicode");
  struct Case {
    const char *locale;
    std::string file;
  };
  // The short edge cases run under both locales, the word list only under en_US.UTF-8 and the
  // generated Unicode lines only under C.UTF-8.
  for (const Case &c : {Case{"en_US.UTF-8", words}, Case{"en_US.UTF-8", cases},
                        Case{"C.UTF-8", unicode}, Case{"C.UTF-8", cases}})
    for (const char *keys : {"", "-k2,2", "-k1,1r", "-f -k1,1", "-d -k2,2", "-b -k3,3"}) {
      std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
      ASSERT_EQ(shell(std::string("LC_ALL=") + c.locale + " sort -s " + keys + " '" + c.file +
                      "' -o '" + gnu + "'"),
                0);
      // Both programs run under the same locale here, unlike in Utf8AgainstByteOrder, so GNU
      // sort's own collation is the judge.
      ASSERT_EQ(shell(std::string("LC_ALL=") + c.locale + " '" + vlqnsort() + "' -T '" + run.tdir +
                      "' " + keys + " -o '" + ours + "' '" + c.file + "' 2>'" + run.dir +
                      "/stderr'"),
                0)
          << run.stderrText();
      EXPECT_TRUE(sameFiles(gnu, ours)) << c.file << " " << c.locale << " " << keys;
    }
  EXPECT_TRUE(emptyDir(run.tdir));
}

} // namespace

namespace {

// Unassigned code points (U+0378, U+0379, U+0380) collate equal under en_US.UTF-8: second
// fields of different bytes that compare equal, in groups of ties of few distinct values and
// of many, go in the order they came, as coreutils has them.
TEST(LocalePath, DistinctBytesThatCollateEqualKeepTheirInputOrder) {
  SortRun run("collate-equal");
  // The empty mark leaves the word as it is and "-" is a character the locale knows; the other
  // three are the unassigned code points.
  const char *const marks[] = {"", "\u0378", "\u0379", "-", "\u0380"};
  // Two spellings give large groups of ties with few distinct words, sixteen give each pattern of
  // upper and lower case in four letters.
  for (int spellings : {2, 16}) {
    std::string text;
    for (int k = 0; k < 3000; ++k) {
      std::string word = "abcd";
      int variant = (k * 7) % spellings;
      // Bit c of variant raises letter c, as upper case lies 32 below lower case in ASCII. For k =
      // 1 and 16 spellings the variant is 7, which gives "ABCd"; with mark 3 the line is "1 ABCd-
      // 1".
      for (int c = 0; c < 4; ++c)
        if ((variant >> c) & 1)
          word[static_cast<size_t>(c)] = static_cast<char>(word[static_cast<size_t>(c)] - 32);
      // The first field is the line's number, so lines that tie on the second can still be told
      // apart and a change in their order shows.
      text += std::to_string(k) + " " + word + marks[(k * 3) % 5] + " " + std::to_string(k % 7) +
              "\n";
    }
    std::string input = run.dir + "/in" + std::to_string(spellings) + ".txt";
    writeFile(input, text);
    // Ties keep their input order under -k2,2r too, -u must keep the first line of a group, and
    // the last set passes ties on to the numeric third field, 0 to 6.
    for (const char *keys : {"-k2,2", "-k2,2r", "-u -k2,2", "-k2,2 -k3,3n"}) {
      std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
      std::string env = "LC_ALL=en_US.UTF-8 ";
      ASSERT_EQ(shell(env + "sort -s " + keys + " '" + input + "' -o '" + gnu + "'"), 0);
      ASSERT_EQ(shell(env + "'" + vlqnsort() + "' -T '" + run.tdir + "' " + keys + " -o '" + ours +
                      "' '" + input + "' 2>'" + run.dir + "/stderr'"),
                0)
          << run.stderrText();
      EXPECT_TRUE(sameFiles(gnu, ours)) << spellings << " " << keys;
    }
  }
  // The unassigned code points are equal for the locale, and the order kept is not the bytes'.
  locale_t english = newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
  // newlocale gives null when the locale is not installed, and strcoll_l must not be called with
  // that.
  ASSERT_NE(english, nullptr);
  // Confirms that the test data really ties. Should the locale tell these two apart, the runs
  // above would no longer exercise ties between different bytes.
  EXPECT_EQ(strcoll_l("ab\u0379", "ab\u0378", english), 0);
  freelocale(english);
  EXPECT_TRUE(emptyDir(run.tdir));
}

// Lines of letters of both cases, digits, blanks, - . , _ and non-ASCII letters: where glibc's
// strcoll, which coreutils orders by, and its strxfrm disagree. Every locale, with and
// without keys: the same bytes as coreutils, and its check accepts them.
TEST(LocalePath, MixedLinesInEveryLocale) {
  SortRun run("mixed");
  std::string input = run.dir + "/mixed.txt";
  ASSERT_EQ(shell("/usr/bin/python3 '" + sourceDir() + "/sort/tests/data/gen_mixed.py' 31 '" +
                  input + "' --lines 300000"),
            0);
  std::string gnu = run.dir + "/gnu.out", ours = run.dir + "/ours.out";
  // Names are compared in lower case and without hyphens, so en_US.UTF-8 and en_US.utf8 both
  // become en_us.utf8. A missing locale stops the test here, before its sorts are run.
  for (const char *locale : {"C", "C.UTF-8", "en_US.UTF-8"}) {
    // The locale is installed (locale -a writes en_US.utf8 for en_US.UTF-8).
    ASSERT_EQ(shell(std::string("locale -a | tr A-Z a-z | tr -d - | grep -qx \"$(echo ") + locale +
                    " | tr A-Z a-z | tr -d -)\""),
              0)
        << locale << " is not installed";
    for (const char *keys : {"", "-k2,2", "-k1,1r -k2,2", "-f -k1,1", "-t, -k2,2", "-u"}) {
      std::string env = std::string("LC_ALL=") + locale + " ";
      ASSERT_EQ(shell(env + "sort -s " + keys + " '" + input + "' -o '" + gnu + "'"), 0);
      ASSERT_EQ(shell(env + "'" + vlqnsort() + "' -T '" + run.tdir + "' " + keys + " -o '" + ours +
                      "' '" + input + "' 2>'" + run.dir + "/stderr'"),
                0)
          << run.stderrText();
      EXPECT_TRUE(sameFiles(gnu, ours)) << locale << " " << keys;
      // Judges the order by GNU sort's own check, apart from the byte comparison. With -u among
      // the keys it also refuses equal neighbours.
      EXPECT_EQ(shell(env + "sort -c -s " + keys + " '" + ours + "' 2>/dev/null"), 0)
          << locale << " " << keys;
      // And our check accepts coreutils' order.
      EXPECT_EQ(shell(env + "'" + vlqnsort() + "' -c " + keys + " '" + gnu + "' 2>/dev/null"), 0)
          << locale << " " << keys;
    }
  }
  // One look after the runs in the three locales, which share this temporary directory.
  EXPECT_TRUE(emptyDir(run.tdir));
}

} // namespace
