// Hostile option words: seeded mutations of real options (cut, doubled, joined, over-long, with
// binary bytes) run through the parser and the evaluator's receiver. Every word gets an answer
// (an operation or a report) and the word counter moves by one at most.
#include "../src/options/fe_option_lookup.h"
#include "driver/fe_driver.h"
#include "fakes/fe_recording_diagnostics.h"
#include "fe/fe_option_parser.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_option_table.h"
#include "fe/fe_options.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace orx::fe {
namespace {

// The evaluator's receiver, counting the operations and reports it is asked for.
class CountingReceiver : public FeEvaluatorOptionReceiver {
public:
  using FeEvaluatorOptionReceiver::FeEvaluatorOptionReceiver;
  FeOptionEntry *table = nullptr;
  FeOptionEntry *optionTable() override { return table; }
  int calls = 0;
  void reportNotHere(const char *t) override {
    ++calls, FeEvaluatorOptionReceiver::reportNotHere(t);
  }
  void reportBadValue(const char *t, const char *n) override {
    ++calls, FeEvaluatorOptionReceiver::reportBadValue(t, n);
  }
  void reportNeedsValue(const char *n) override {
    ++calls, FeEvaluatorOptionReceiver::reportNeedsValue(n);
  }
  void reportUnsupported(const char *n) override {
    ++calls, FeEvaluatorOptionReceiver::reportUnsupported(n);
  }
  void reportNotInPragma(const char *n) override {
    ++calls, FeEvaluatorOptionReceiver::reportNotInPragma(n);
  }
  void reportRestricted(const char *n) override {
    ++calls, FeEvaluatorOptionReceiver::reportRestricted(n);
  }
#define FE_COUNT(n, name)                                                                          \
  void name(const FeOptionArg &a) override {                                                       \
    ++calls;                                                                                       \
    FeEvaluatorOptionReceiver::name(a);                                                            \
  }
  FE_OPTION_OPERATIONS(FE_COUNT)
#undef FE_COUNT
};

const char *const kSeeds[] = {
    "qtempinc=dir",
    "qnotempinc",
    "qalias=typeptr:noallptrs",
    "qalign=packed",
    "qtabsize=8",
    "qmaxerr=5:w",
    "qinitauto=ff",
    "qunroll=4",
    "qmaxmem=-1",
    "qinfo=cmp:nogen",
    "qlanglvl=ansi",
    "qflag=e:s",
    "qhalt=w",
    "qcincl=a:b",
    "qdatalocal=f:g",
    "qxref=full",
    "Idir",
    "Dname=value",
    "Uname",
    "O2",
    "qarch=x86",
    "qtune=pentium",
    "qrtti=all",
    "qobjmodel=orx",
    "qnestinc=20",
    "qprint",
    "qtovincl=x;y",
    "qinfo=reset",
    "qinline+names",
    "Q+a:b",
    "qcflow:x",
    "qnolinedebug",
};

const char kPieces[] = ":=:no-q0123456789abcNOQ \x01\x7f\xff\xe4=:";

std::string mutate(std::mt19937 &rng, const std::string &seed) {
  std::string s = seed;
  std::uniform_int_distribution<int> kind(0, 7);
  const int steps = 1 + static_cast<int>(rng() % 4);
  for (int i = 0; i < steps; ++i) {
    const size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
    switch (kind(rng)) {
    case 0: // cut
      s.resize(at);
      break;
    case 1: // one character from the separators, prefixes and binary bytes
      s.insert(at, 1, kPieces[rng() % (sizeof kPieces - 1)]);
      break;
    case 2: // drop one
      if (at < s.size())
        s.erase(at, 1);
      break;
    case 3: // double the tail
      s += s.substr(at);
      break;
    case 4: // join another seed
      s.insert(at, kSeeds[rng() % std::size(kSeeds)]);
      break;
    case 5: // an over-long value
      s.insert(at, std::string(5000, "a:0="[rng() % 4]));
      break;
    case 6: // any byte but NUL
      if (at < s.size())
        s[at] = static_cast<char>(1 + rng() % 255);
      break;
    default: // a run of separators
      s.insert(at, std::string(1 + rng() % 40, rng() % 2 ? ':' : '='));
      break;
    }
  }
  return s;
}

class OptionParserFuzz : public ::testing::Test {
protected:
  void SetUp() override {
    feTargetMaskReset();
    feTargetMaskSelect(2);
    feClearOptionLists();
    feEvaluatorOptions(settings, pp);
  }
  void TearDown() override {
    feOptionParserInit();
    feOptionLookupInstall(nullptr);
    feTargetMaskReset();
    feClearOptionLists();
    fePragmaContext() = 0;
  }
  void run(FeOptionEntry *table, uint32_t seed, int rounds) {
    receiver.table = table;
    FeOptionParser parser;
    feOptionParserInstall(parser, receiver);
    std::mt19937 rng(seed);
    testing::RecordingDiagnostics diagnostics; // keeps the reports off the error stream
    int counter = 0;
    for (int i = 0; i < rounds; ++i) {
      const std::string text = mutate(rng, kSeeds[rng() % std::size(kSeeds)]);
      const std::string next = rng() % 2 ? mutate(rng, "dir") : std::string();
      const bool restricted = rng() % 5 == 0;
      const int callsBefore = receiver.calls;
      const int counterBefore = counter;
      feParseOption(parser, text.c_str(), restricted, rng() % 2 == 0, next.c_str(), counter);
      ASSERT_GT(receiver.calls, callsBefore) << "no answer to [" << text << "]";
      ASSERT_LE(counter - counterBefore, next.empty() ? 0 : 1) << text;
      ASSERT_GE(counter, counterBefore) << text;
      // Keep the info stack and the option lists from growing over the whole run.
      if (settings.infoStates.size() > 64)
        settings.infoStates.resize(1);
      if (i % 256 == 0)
        feClearOptionLists();
    }
  }

  FeSettings settings;
  FePpOptions pp;
  CountingReceiver receiver{settings, pp};
};

TEST_F(OptionParserFuzz, EvaluatorTable) {
  std::vector<FeOptionEntry> table(feOptionTable(), feOptionTable() + kFeOptionCount + 1);
  run(table.data(), 1, 6000);
}

// With every entry available, so the words reach all the operations and their value readers.
TEST_F(OptionParserFuzz, EveryEntryAvailable) {
  std::vector<FeOptionEntry> table(feOptionTable(), feOptionTable() + kFeOptionCount + 1);
  for (FeOptionEntry &e : table) {
    e.targetsOn = 0xffffffff;
    e.targetsOff = 0;
  }
  for (uint32_t seed : {2u, 3u, 4u})
    run(table.data(), seed, 6000);
}

} // namespace
} // namespace orx::fe
