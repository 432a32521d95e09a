// Seeded mutations of the golden sources and of the test back end's answers end without a
// crash, a hang, a finding or storage left held.
#include "quil_fixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace quil::test {
namespace {

namespace fs = std::filesystem;

// Reads each .pli file of the folder into its records. ORX_SOURCE_DIR has to be set in the
// environment.
std::vector<std::vector<std::string>> goldenSources() {
  std::vector<std::vector<std::string>> out;
  const fs::path folder = fs::path(std::getenv("ORX_SOURCE_DIR")) / "preproc/quil/tests/golden";
  for (const auto &entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".pli")
      continue;
    std::ifstream in(entry.path());
    std::vector<std::string> records;
    for (std::string line; std::getline(in, line);)
      records.push_back(line);
    out.push_back(std::move(records));
  }
  // Directory order is not specified, so the sources are sorted to let the same seed pick the same
  // ones.
  std::sort(out.begin(), out.end());
  return out;
}

// One whole run in process; answers its findings.
std::vector<std::string> runOnce(const std::vector<std::string> &source, void *backend,
                                 const std::string &options = "SUBSYS(TEST)") {
  pp::test::PpTestCompiler compiler;
  compiler.setProfile(pp::test::Profile::Quil);
  compiler.setOptionString(options);
  compiler.setSource(source);
  pp::test::FakePliServices pli;
  // TEST leads to the title QUILTEST, under which the caller puts either the plain test back end
  // or the mutating one.
  pli.registerTitle("QUILTEST", backend);
  quil::runExec(compiler.control(), pli);
  compiler.finishRun();
  auto findings = compiler.findings();
  // Counted after finishRun, when a block still held is a leak. It becomes one more finding, so
  // callers have a single list to test.
  if (compiler.blocksHeld() != 0)
    findings.push_back("storage held");
  return findings;
}

TEST(Robustness, MutatedSources) {
  const auto sources = goldenSources();
  ASSERT_FALSE(sources.empty());
  std::mt19937 random(1234);
  // Leans towards characters that open or close strings, comments, lists and statements, and the
  // letters of EXEC, QUIL and PROC.
  const std::string alphabet = ";()'\"/*-EXCQUILPROCEND ,=^:ab\t";
  for (int i = 0; i < 2000; ++i) {
    std::vector<std::string> source = sources[random() % sources.size()];
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !source.empty(); ++e) {
      std::string &record = source[random() % source.size()];
      // An empty record takes position 0, where an insert is still valid; replacing and erasing
      // skip such a record.
      const size_t at = record.empty() ? 0 : random() % record.size();
      const char c = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
      case 0:
        if (!record.empty())
          record[at] = c;
        break;
      case 1:
        record.insert(record.begin() + static_cast<ptrdiff_t>(at), c);
        break;
      default:
        if (!record.empty())
          record.erase(at, 1);
        break;
      }
    }
    const auto findings = runOnce(source, reinterpret_cast<void *>(&QUILTEST),
                                  i % 5 == 0 ? "SUBSYS(TEST) NONPROD" : "SUBSYS(TEST)");
    ASSERT_TRUE(findings.empty()) << i << ": " << findings[0];
  }
}

// Global, as the back end is a plain function. It is seeded once for the whole test, so the 2000
// runs go on with new numbers.
std::mt19937 g_random;

// QUILTEST's answer with some of its sizes, opcodes, counts and offsets changed.
extern "C" void mutatingBackend(EPS *eps) {
  QUILTEST(eps);
  // An empty answer has nothing to change, and a size of 0 would make the % below a division by
  // zero.
  if (eps->epit_size <= 0 || !eps->epit_list)
    return;
  uint8_t *answer = eps->epit_list;
  const auto size = static_cast<uint32_t>(eps->epit_size);
  const int edits = 1 + static_cast<int>(g_random() % 3);
  for (int e = 0; e < edits; ++e) {
    // Rounds down to a multiple of 4, where the words of an instruction start: 13 becomes 12.
    const uint32_t at = (g_random() % size) & ~3u;
    switch (g_random() % 5) {
    case 0: // a size word
      answer[at] = static_cast<uint8_t>(g_random());
      // On a little-endian machine 0xFF in the high byte makes the signed 16-bit size negative.
      answer[at + 1] = static_cast<uint8_t>(g_random() % 3 == 0 ? 0xFF : 0);
      break;
    case 1: // an opcode
      answer[at + 2] = static_cast<uint8_t>(g_random() % 40);
      break;
    case 2: // a count or length
      answer[at + (g_random() % 4)] = static_cast<uint8_t>(g_random());
      break;
    case 3: { // an offset
      const uint32_t offset = g_random() % (2 * 65536);
      std::memcpy(answer + at, &offset, 4);
      break;
    }
    default:
      // Claims from -8 up to 55 above the answer's size: 28 gives -8 to 83. Later edits still
      // place their changes by the size read at the top.
      eps->epit_size = static_cast<int32_t>(g_random() % (size + 64)) - 8;
      break;
    }
  }
}

TEST(Robustness, MutatedAnswers) {
  g_random.seed(99);
  const std::vector<std::string> source = {" P: PROC OPTIONS(MAIN);",
                                           "   EXEC QUIL TESTEPBE SET(P) USING(Q);",
                                           "   EXEC QUIL ABEND CANCEL;", " END P;"};
  for (int i = 0; i < 2000; ++i) {
    const auto findings = runOnce(source, reinterpret_cast<void *>(&mutatingBackend),
                                  i % 2 ? "SUBSYS(TEST) NONPROD" : "SUBSYS(TEST)");
    ASSERT_TRUE(findings.empty()) << i << ": " << findings[0];
  }
}

} // namespace
} // namespace quil::test
