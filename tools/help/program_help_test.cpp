// --help of every program a user runs from a shell: its usage on standard output, nothing
// started, and the exit status 0 (or the one its command line gives a help request).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace {

struct Program {
  const char *name;
  int status;
};

// phprep answers its help request with 1; zrccnv's usage ends with -1; backend takes --help
// for the bad command line it is and ends with 16, after its usage. The benchmarks are run
// from a shell too.
const Program kPrograms[] = {
    {"backend", 16},
    {"cxxeval", 0},
    {"cxxnames", 0},
    {"cxxparse", 0},
    {"cxxpp", 0},
    {"dbgui", 0},
    {"imgconv", 0},
    {"lrgen", 0},
    {"lsdrive", 0},
    {"msgmon", 0},
    {"msgsource", 0},
    {"orxwmak1", 0},
    {"pefix", 0},
    {"phprep", 1},
    {"plisguide", 0},
    {"ppdrive", 0},
    {"qtrwbld1", 0},
    {"symdump", 0},
    {"vlqninipath", 0},
    {"vlqnsort", 0},
    {"wcasm", 0},
    {"wcdump", 0},
    {"zrccnv", 255},
    {"debug_step_bench", 0},
    {"eval_bench", 0},
    {"hll_bench", 0},
    {"program_model_bench", 0},
    {"run_control_bench", 0},
    {"sort_keys_bench", 0},
    {"x86_decode_bench", 0},
};

TEST(ProgramHelp, UsageOnStandardOutput) {
  const std::string bin = std::getenv("ORX_BIN_DIR");
  const std::string err = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/stderr";
  for (const Program &p : kPrograms) {
    SCOPED_TRACE(p.name);
    // A program that would start instead of answering is ended by the time-out.
    const std::string command =
        "timeout 30 '" + bin + "/" + p.name + "' --help </dev/null 2>'" + err + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    std::array<char, 4096> buffer;
    for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
      out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), p.status);
    // A usage names its program (dbgui's, from its resources, has no word "usage"); the
    // benchmark library's lists its --benchmark_ options.
    EXPECT_TRUE(out.find(p.name) != std::string::npos ||
                out.find("--benchmark_") != std::string::npos)
        << out;
    EXPECT_NE(out.find('\n'), std::string::npos) << out;
  }
}

} // namespace
