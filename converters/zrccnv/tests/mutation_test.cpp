// Damaged scripts in both directions: the program ends, and fails exactly when it says so.
#include "run_zrccnv.h"

#include <gtest/gtest.h>

#include <random>

namespace zrccnv::test {
namespace {

#ifdef ZRCCNV_SANITIZED
constexpr int kRuns = 80; // each instrumented start costs much more
#else
constexpr int kRuns = 200;
#endif

// A final line end adds no empty entry, while empty lines in between are kept: "a\n\nb\n" gives
// "a", "" and "b".
std::vector<std::string> splitLines(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Applies one to three random damages, each to the result of the one before. The generator is
// passed by reference so that its sequence moves on from call to call. Each line of the result
// gets a line end, even if the script's last line had none.
std::string mutate(const std::string &script, std::mt19937 &random) {
  std::vector<std::string> lines = splitLines(script);
  int steps = 1 + static_cast<int>(random() % 3);
  // Dropping lines can empty the script, and the modulo below needs a size above zero.
  for (int step = 0; step < steps && !lines.empty(); ++step) {
    std::size_t at = random() % lines.size();
    // Inserting into or erasing from the vector ends the validity of this reference, so those
    // cases do it last.
    std::string &line = lines[at];
    switch (random() % 9) {
    case 0: // drop a line
      lines.erase(lines.begin() + static_cast<long>(at));
      break;
    case 1: // repeat a line
      // The argument refers to an element of the same vector, which std::vector::insert has to
      // cope with.
      lines.insert(lines.begin() + static_cast<long>(at), line);
      break;
    case 2: // cut a line
      // The new length is smaller than the old one, so a line with text loses at least one
      // character. An empty line is left alone to avoid a modulo by zero.
      line.resize(line.empty() ? 0 : random() % line.size());
      break;
    case 3: { // remove a BEGIN or END
      // Searches from the chosen line to the end and then wraps round to the start, so a match is
      // found wherever it stands. Without one the script stays as it is.
      for (std::size_t i = 0; i < lines.size(); ++i) {
        std::size_t j = (at + i) % lines.size();
        if (lines[j].find("BEGIN") != std::string::npos ||
            lines[j].find("END") != std::string::npos) {
          lines.erase(lines.begin() + static_cast<long>(j));
          break;
        }
      }
      break;
    }
    case 4: { // unbalance the quotes
      std::size_t quote = line.find('"');
      if (quote != std::string::npos)
        line.erase(quote, 1);
      else
        line.insert(random() % (line.size() + 1), "\"");
      break;
    }
    case 5: // a NUL byte
      // The length is given explicitly because a "\0" literal would convert to an empty string.
      // Adding 1 to the size allows a position behind the last character.
      line.insert(random() % (line.size() + 1), std::string(1, '\0'));
      break;
    case 6: // bytes above 0x7F
      line.insert(random() % (line.size() + 1), "\xe9\xff\x80");
      break;
    case 7: { // a 10,000-character line
      // The size is reduced by 1 when drawing, which leaves out the terminating NUL of the
      // literal.
      static const char kChars[] = "ab ,|\"~&/*{}09";
      std::string longLine;
      for (int i = 0; i < 10000; ++i)
        longLine += kChars[random() % (sizeof kChars - 1)];
      lines.insert(lines.begin() + static_cast<long>(at), longLine);
      break;
    }
    default: // an unclosed block comment or a stray comment end
      line.insert(random() % (line.size() + 1), random() % 2 ? "/*" : "*/");
      break;
    }
  }
  std::string out;
  for (const std::string &line : lines)
    out += line + "\n";
  return out;
}

TEST(Mutation, DamagedScriptsEndAndFailOnlyWithAnError) {
  std::vector<std::pair<std::string, bool>> sources; // script, Kavos syntax
  for (const auto &entry : std::filesystem::directory_iterator(sourceDir() / "corpus")) {
    std::string name = entry.path().filename().string();
    if (name.ends_with(".k.rc"))
      sources.emplace_back(readAll(entry.path()), true);
    else if (name.ends_with(".w.rc"))
      sources.emplace_back(readAll(entry.path()), false);
  }
  for (const auto &entry : std::filesystem::directory_iterator(sourceDir() / "golden")) {
    std::string name = entry.path().filename().string();
    // Unlike the corpus loop, this takes every .rc script and treats each one not ending in .k.rc
    // as Windows syntax.
    if (name.ends_with(".rc"))
      sources.emplace_back(readAll(entry.path()), name.ends_with(".k.rc"));
  }
  ASSERT_GT(sources.size(), 20u);
  auto dir = freshDir("mutation");
  // The fixed seed repeats the same numbers on each run. Which script a number picks also depends
  // on the order in which directory_iterator lists the folders.
  std::mt19937 random(4711);
  int failed = 0;
  for (int i = 0; i < kRuns; ++i) {
    const auto &[script, kavos] = sources[random() % sources.size()];
    std::string damaged = mutate(script, random);
    writeAll(dir / "in.rc", damaged);
    // The first letter has to fit the syntax of the script: w converts from Kavos and o converts
    // to it.
    const char *options = kavos ? (random() % 2 ? "-wn" : "-wls") : (random() % 2 ? "-o" : "-os");
    // A run longer than ten seconds is ended by a signal, which gives a status above 128 and fails
    // the next check.
    RunResult r = runZrccnv(dir, {options, "in.rc", "out.rc"}, "", 10);
    ASSERT_TRUE(r.status == 0 || r.status == 1)
        << "mutation " << i << " status " << r.status << "\n"
        << r.err;
    EXPECT_EQ(r.status == 1, r.err.find("Error") != std::string::npos) << "mutation " << i << "\n"
                                                                       << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    // The status is 0 or 1 here, so the sum is the number of failed runs.
    failed += r.status;
  }
  // Both outcomes are exercised.
  EXPECT_GT(failed, kRuns / 10);
  EXPECT_LT(failed, kRuns * 9 / 10);
}

} // namespace
} // namespace zrccnv::test
