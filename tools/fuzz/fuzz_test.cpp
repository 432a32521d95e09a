// The fuzz harness on one family's programs: every kept case, then shards of mutations. The
// shards run the same mutations every time (those of each run's number), so that a verdict
// depends on the programs alone; FUZZ_SEED=N runs the mutations of fuzz seed N instead. Fresh
// seeds are a run of their own (tools/fuzz/README.md). A failing run prints the case; keep it in
// tools/fuzz/found/TARGET as a regression case.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <ostream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

std::string env(const char *name) {
  const char *v = std::getenv(name);
  return v ? v : "";
}

std::vector<std::string> targets() {
  std::vector<std::string> names;
  std::stringstream list(FUZZ_TARGETS);
  for (std::string name; std::getline(list, name, ',');)
    names.push_back(name);
  return names;
}

struct Output {
  int status = -1;
  std::string text;
};

// The harness on TARGET; in a sanitizer build a case without an end in time runs again under
// the plain build's programs when FUZZ_PLAIN_BIN names them (./build.sh test does).
Output harness(const std::string &mode, const std::string &target, const std::string &more) {
  const std::string plain = FUZZ_SLOW && !env("FUZZ_PLAIN_BIN").empty()
                                ? " --plain-bin '" + env("FUZZ_PLAIN_BIN") + "'"
                                : "";
  std::string cmd = "/usr/bin/python3 '" + env("FUZZ_HARNESS") + "' " + mode + " " + target +
                    " --bin '" + env("ORX_BIN_DIR") + "' --source '" + env("ORX_SOURCE_DIR") +
                    "' --plugin '" + env("FUZZ_PLUGIN") + "'" + (FUZZ_SLOW ? " --slow" : "") +
                    plain + more + " 2>&1";
  Output o;
  FILE *p = popen(cmd.c_str(), "r");
  if (p == nullptr)
    return o;
  char buf[4096];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
    o.text.append(buf, n);
  int rc = pclose(p);
  o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  return o;
}

class FuzzKept : public testing::TestWithParam<std::string> {};

TEST_P(FuzzKept, SeedsAndFoundCasesRunCleanly) {
  Output o = harness("replay", GetParam(), "");
  EXPECT_EQ(o.status, 0) << o.text;
  EXPECT_NE(o.text.find(GetParam() + ": "), std::string::npos) << o.text;
  EXPECT_NE(o.text.find(" 0 failures"), std::string::npos) << o.text;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzKept, testing::ValuesIn(targets()),
                         [](const auto &info) { return info.param; });

struct Shard {
  std::string target;
  int index;
};

void PrintTo(const Shard &s, std::ostream *os) { *os << s.target << " shard " << s.index; }

class FuzzMutations : public testing::TestWithParam<Shard> {};

// The harness's seed argument: FUZZ_SEED's, or none (the fixed mutations).
std::string seed_argument() {
  const std::string given = env("FUZZ_SEED");
  if (given.empty())
    return "";
  return " --seed " + std::to_string(std::stoul(given));
}

TEST_P(FuzzMutations, NoCrashHangOrStatusThatDisagrees) {
  const Shard &s = GetParam();
  const std::string seed = seed_argument();
  std::cout << (seed.empty() ? "the fixed mutations" : "FUZZ_SEED=" + env("FUZZ_SEED"))
            << std::endl;
  Output o = harness("run", s.target,
                     " --runs " + std::to_string(FUZZ_RUNS) + " --first " +
                         std::to_string(s.index * FUZZ_RUNS) + seed);
  EXPECT_EQ(o.status, 0) << o.text;
  EXPECT_NE(o.text.find(std::to_string(FUZZ_RUNS) + " runs from"), std::string::npos) << o.text;
  // Without FUZZ_SEED the harness drew nothing: the runs were those of their numbers.
  EXPECT_EQ(o.text.find(" of seed ") == std::string::npos, seed.empty()) << o.text;
  EXPECT_NE(o.text.find(" 0 failures"), std::string::npos) << o.text;
}

std::vector<Shard> shards() {
  std::vector<Shard> all;
  for (const std::string &t : targets())
    for (int i = 0; i < FUZZ_SHARDS; ++i)
      all.push_back({t, i});
  return all;
}

INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzMutations, testing::ValuesIn(shards()), [](const auto &info) {
  return info.param.target + "_" + std::to_string(info.param.index);
});

} // namespace
