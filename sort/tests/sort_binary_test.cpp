// Binary records: GnuCOBOL SORT as the judge of the field encodings; select, reformat and sum.
#include "sort_test_support.h"

#include <random>
#include <vector>

using namespace sorttest;

namespace {

// The fields follow cobolRecord one for one, and -k numbers them from 1. Their widths, 4 + 6 + 6 +
// 5 + 4 + 4 + 8 + 8 + 4, add up to the 49 bytes of the COBOL file records.
const char *const kLayout = "format packed 4 extlss 6 exttss 6 extlns 5 fixed 4 int double "
                            "char 8 char 4";

// Gives the nine fields under a prefix, so that the sort record (S-) and the record being filled
// (W-) share one layout and their names stay distinct. A change here needs the same change in
// kLayout and in the PIC X(49) records.
std::string cobolRecord(const std::string &prefix) {
  return "          05 " + prefix +
         "P PIC S9(7) COMP-3.\n"
         "          05 " +
         prefix +
         "LSS PIC S9(5) SIGN LEADING SEPARATE.\n"
         "          05 " +
         prefix +
         "TSS PIC S9(5) SIGN TRAILING SEPARATE.\n"
         "          05 " +
         prefix +
         "LNS PIC S9(5) SIGN LEADING.\n"
         "          05 " +
         prefix +
         "BE PIC S9(9) COMP.\n"
         "          05 " +
         prefix +
         "N PIC S9(9) COMP-5.\n"
         "          05 " +
         prefix +
         "D COMP-2.\n"
         "          05 " +
         prefix +
         "X PIC X(8).\n"
         "          05 " +
         prefix + "Q PIC 9(4).\n";
}

struct SortCase {
  const char *cobol_keys; // ON ... KEY clauses
  const char *keys;       // vlqnsort keys
};

// Each case ends with Q, the record's own number, so no two records tie and only one output order
// is right. The index of a case names its files, cobol0.dat and ours0.dat for the first.
const SortCase kCases[] = {
    {"ASCENDING KEY S-P ASCENDING KEY S-Q", "-k1,1 -k9,9"},
    {"DESCENDING KEY S-LSS ASCENDING KEY S-Q", "-k2,2r -k9,9"},
    {"ASCENDING KEY S-TSS DESCENDING KEY S-Q", "-k3,3 -k9,9r"},
    {"DESCENDING KEY S-LNS ASCENDING KEY S-Q", "-k4,4r -k9,9"},
    {"ASCENDING KEY S-BE ASCENDING KEY S-Q", "-k5,5 -k9,9"},
    {"DESCENDING KEY S-N ASCENDING KEY S-Q", "-k6,6r -k9,9"},
    {"ASCENDING KEY S-D ASCENDING KEY S-Q", "-k7,7 -k9,9"},
    {"DESCENDING KEY S-X ASCENDING KEY S-P ASCENDING KEY S-Q", "-k8,8r -k1,1 -k9,9"},
};

// Builds one COBOL program that writes in.dat and sorts it once per case, then runs vlqnsort on
// the same in.dat and compares the outputs byte for byte.
TEST(BinaryFormats, AgainstGnuCobolSort) {
  std::string dir = freshDir("cobol");
  noOptionFile();
  std::mt19937 random(5);
  std::string cob = "       IDENTIFICATION DIVISION.\n       PROGRAM-ID. GEN.\n"
                    "       ENVIRONMENT DIVISION.\n       INPUT-OUTPUT SECTION.\n"
                    "       FILE-CONTROL.\n"
                    "           SELECT IN-FILE ASSIGN TO \"in.dat\" ORGANIZATION SEQUENTIAL.\n";
  for (size_t k = 0; k < std::size(kCases); ++k)
    cob += "           SELECT OUT" + std::to_string(k) + " ASSIGN TO \"cobol" + std::to_string(k) +
           ".dat\" ORGANIZATION SEQUENTIAL.\n";
  cob += "           SELECT SORT-FILE ASSIGN TO \"sortwork\".\n"
         "       DATA DIVISION.\n       FILE SECTION.\n"
         "       FD IN-FILE.\n       01 IN-REC PIC X(49).\n";
  for (size_t k = 0; k < std::size(kCases); ++k)
    cob += "       FD OUT" + std::to_string(k) + ".\n       01 OUT" + std::to_string(k) +
           "-REC PIC X(49).\n";
  cob += "       SD SORT-FILE.\n       01 S-REC.\n" + cobolRecord("S-") +
         "       WORKING-STORAGE SECTION.\n       01 W-REC.\n" + cobolRecord("W-") +
         "       PROCEDURE DIVISION.\n           OPEN OUTPUT IN-FILE.\n";
  const char *names[] = {"ALPHA", "beta", "Gamma", "delta", "  x", "zz", "A", "a"};
  for (int r = 0; r < 300; ++r) {
    // Gives a value from -range to range: pick(40) takes a remainder of 81, 0 to 80, and subtracts
    // 40. The factors below spread the values while they still fit their pictures, such as 40 * 97
    // = 3880 in S9(7).
    auto pick = [&](int range) { return static_cast<int>(random() % (2 * range + 1)) - range; };
    // Few distinct values, so that the sequence key decides among equal ones.
    cob += "           MOVE " + std::to_string(pick(40) * 97) + " TO W-P\n";
    cob += "           MOVE " + std::to_string(pick(30) * 31) + " TO W-LSS\n";
    cob += "           MOVE " + std::to_string(pick(30) * 29) + " TO W-TSS\n";
    cob += "           MOVE " + std::to_string(pick(30) * 37) + " TO W-LNS\n";
    // Up to 40000120 either way, which fits nine digits and reaches into the top byte of the four.
    cob += "           MOVE " + std::to_string(pick(40) * 1000003) + " TO W-BE\n";
    cob += "           MOVE " + std::to_string(pick(40) * 999983) + " TO W-N\n";
    cob += "           MOVE " + std::to_string(pick(40)) + "." + std::to_string(random() % 100) +
           " TO W-D\n";
    // MOVE pads the shorter names with blanks to the eight bytes of X.
    cob += "           MOVE \"" + std::string(names[random() % 8]) + "\" TO W-X\n";
    cob += "           MOVE " + std::to_string(r) + " TO W-Q\n";
    cob += "           WRITE IN-REC FROM W-REC\n";
  }
  // The SORT statements below open in.dat themselves through USING, so it has to be closed by
  // then.
  cob += "           CLOSE IN-FILE.\n";
  for (size_t k = 0; k < std::size(kCases); ++k) {
    // One key clause a line, inside the fixed-form columns.
    std::string clauses = kCases[k].cobol_keys;
    for (const char *word : {" ASCENDING", " DESCENDING"}) {
      // The replaced blank becomes a line end and 15 blanks, the last of which again stands before
      // the word, at + 15. Searching on from at + 20 passes that match; from at + 1 the loop would
      // find it forever.
      for (size_t at = clauses.find(word); at != std::string::npos;
           at = clauses.find(word, at + 20)) {
        clauses.replace(at, 1, "\n               ");
      }
    }
    cob += "           SORT SORT-FILE\n               ON " + clauses +
           "\n               USING IN-FILE GIVING OUT" + std::to_string(k) + ".\n";
  }
  cob += "           STOP RUN.\n";
  writeFile(dir + "/gen.cob", cob);
  // LNS has no separate sign byte, so -fsign=ASCII settles how its sign is combined with a digit.
  // Running inside the directory puts the relative file names of the program there.
  ASSERT_EQ(shell("cd '" + dir + "' && cobc -x -fsign=ASCII gen.cob 2>cobc.err && ./gen"), 0)
      << readFile(dir + "/cobc.err");
  for (size_t k = 0; k < std::size(kCases); ++k) {
    std::string ours = dir + "/ours" + std::to_string(k) + ".dat";
    // The shell takes off the double quotes, so vlqnsort receives the layout with its single
    // quotes still around it.
    int rc = shell("cd '" + dir + "' && '" + vlqnsort() + "' -x \"'" + kLayout + "'\" " +
                   kCases[k].keys + " -o '" + ours + "' in.dat 2>stderr");
    ASSERT_EQ(rc, 0) << readFile(dir + "/stderr");
    EXPECT_TRUE(sameFiles(dir + "/cobol" + std::to_string(k) + ".dat", ours)) << kCases[k].keys;
  }
}

// A Python model checks select, reformat and sum over binary records.
TEST(BinaryFormats, SelectReformatSumAgainstModel) {
  // The Python script makes the inputs and the case list, vlqnsort runs each case, and the script
  // then judges the results.
  std::string dir = freshDir("model");
  noOptionFile();
  std::string model = sourceDir() + "/sort/tests/data/binary_model.py";
  ASSERT_EQ(shell("cd '" + dir + "' && /usr/bin/python3 '" + model + "' make"), 0);
  std::string cases = readFile(dir + "/cases.txt");
  size_t begin = 0;
  int count = 0;
  while (begin < cases.size()) {
    size_t end = cases.find('\n', begin);
    std::string line = cases.substr(begin, end - begin);
    begin = end + 1;
    if (line.empty())
      continue;
    // name|input|arguments
    size_t a = line.find('|'), b = line.find('|', a + 1);
    // Only the first two bars divide the line; later ones stay in the arguments. In
    // "t1|in.dat|-k1,1" a is 2 and b is 9, which gives "t1", "in.dat" and "-k1,1".
    std::string name = line.substr(0, a), input = line.substr(a + 1, b - a - 1),
                args = line.substr(b + 1);
    // The status of vlqnsort goes into the .rc file for the model to judge. The shell's own status
    // is that of echo, so a case that is meant to fail does not stop the loop.
    int rc = shell("cd '" + dir + "' && '" + vlqnsort() + "' " + args + " -o '" + name + ".ours' " +
                   input + " 2>'" + name + ".err'; echo $? > '" + name + ".rc'");
    ASSERT_EQ(rc, 0);
    ++count;
  }
  // Keeps a nearly empty case list from passing as a success.
  ASSERT_GT(count, 5);
  int rc = shell("cd '" + dir + "' && /usr/bin/python3 '" + model + "' check > report.txt");
  EXPECT_EQ(rc, 0) << readFile(dir + "/report.txt");
}

} // namespace
