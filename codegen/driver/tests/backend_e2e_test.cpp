// The back end as a program: well-formed and malformed units, block layout,
// interrupts.
#include "cgtest/support.h"

#include "wctools/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using cgtest::run_program;

// Runs the back-end program on small assembled units and checks its output, exit code and files.
// The Backend fixture gives each test a directory, build() assembles text into the unit files
// there, and backend() runs the program on them. Declarations and code are separate strings, so a
// test can plant a fault by putting a line between them. The interrupt tests start the program
// themselves, wait through /proc until it blocks on a FIFO, then send a signal; they depend on
// Linux and x86-64 system call numbers.
const char *kHeader = R"(options lang=4 level=0
declare sym=$main class=10 dtype=14 name="main"
declare sym=$f class=10 dtype=14 name="f"
declare sym=$a class=4 dtype=5 size=4 align=4 name="a"
declare sym=$b class=4 dtype=5 size=4 align=4 name="b"
declare sym=$c class=4 dtype=5 size=4 align=4 name="c"
entry sym=$main linkage=31
entry sym=$f linkage=31
)";

// f comes before main, which calls it. The trace comparison further down counts on each of the two
// procedures making two blocks.
const char *kCode = R"(file w
entry/sym sym=$f
load/sym sym=$a
load/sym sym=$b
add/plain
store/sym sym=$c
ret/plain
exit/plain
entry/sym sym=$main
line/imm2 v1=0 v2=3
load/sym sym=$a
load/sym sym=$b
sub/plain
load/sym sym=$c
mul/plain
store/sym sym=$c
call/call callee=$f args=0
eval/plain
ret/plain
exit/plain
)";

// Each test works in a directory named after itself, so units that share the default name u do not
// collide between tests.
class Backend : public ::testing::Test {
protected:
  void SetUp() override {
    dir =
        cgtest::temp_dir() + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
  }

  // A failed ASSERT_ leaves only this function, not the calling test, which then goes on with
  // whatever files are there. Tests call it repeatedly to replace the unit.
  void build(const std::string &text, const std::string &name = "u") {
    wcb::UnitFiles files;
    std::string error;
    ASSERT_TRUE(wcb::assemble(text, files, error)) << error;
    ASSERT_TRUE(wcb::write_files(dir + "/" + name, files));
  }

  // Exit codes 86 and 87 mark sanitizer findings. They differ from the 0, 12 and 16 that the tests
  // expect, so a finding fails the exit check even when the output looks right.
  cgtest::RunResult backend(std::vector<std::string> args, std::vector<std::string> env = {}) {
    args.insert(args.begin(), cgtest::bin_dir() + "/backend");
    env.push_back("ASAN_OPTIONS=exitcode=86");
    env.push_back("UBSAN_OPTIONS=exitcode=87");
    return run_program(args, dir, env);
  }

  std::string dir;
};

// The baseline for the tests that damage this unit: undamaged, it gives no output and exit 0, so a
// message in those tests comes from the planted fault.
TEST_F(Backend, WellFormedUnitIsQuiet) {
  build(std::string(kHeader) + kCode);
  auto r = backend({"-F", "u", "-S", "u.pli"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 0);
}

// A temporary folder where no work file can be made (TMP, or TMPDIR without TMP): the object's
// and each listing's work file is named as a work file (it had been "the listing file"), with
// the folder and the reason, and nothing is written. (A root run writes in a folder without write
// permission: /sys, which refuses root too, stands for one there.)
TEST_F(Backend, AWorkFileThatCannotBeCreatedIsNamedAsOne) {
  build(std::string(kHeader) + kCode);
  const std::string file = dir + "/plain";
  std::ofstream(file) << "x";
  const std::string closed = ::geteuid() == 0 ? "/sys" : dir + "/closed";
  std::filesystem::create_directories(dir + "/closed");
  ::chmod((dir + "/closed").c_str(), 0500);
  struct Case {
    std::string folder;
    const char *reason;
  };
  // One folder per cause: a path that does not exist, a regular file used as a folder, and a
  // folder without write permission. The reasons are the system's texts for ENOENT, ENOTDIR and
  // EACCES.
  const Case cases[] = {{dir + "/none", "No such file or directory"},
                        {file, "Not a directory"},
                        {closed, "Permission denied"}};
  for (const Case &c : cases) {
    // An object alone, a listing alone, and an object with a listing, so the failure is met for
    // each kind of output.
    for (const std::vector<std::string> &outputs :
         {std::vector<std::string>{"-O", "u.o"}, {"-A", "u.lst"}, {"-O", "u.o", "-C", "u.cod"}}) {
      for (const char *variable : {"TMP", "TMPDIR"}) {
        // The absolute name keeps the input from being looked up in TMP, which is the unusable
        // folder here.
        std::vector<std::string> args = {"-F", dir + "/u"};
        args.insert(args.end(), outputs.begin(), outputs.end());
        std::vector<std::string> env = {std::string(variable) + "=" + c.folder};
        auto r = run_program(
            [&] {
              args.insert(args.begin(), cgtest::bin_dir() + "/backend");
              return args;
            }(),
            dir, env, std::string(variable) == "TMPDIR");
        // One line, from the catalog the run has chosen by then (the object's work file comes
        // before the unit says its language).
        const std::string said =
            "4012: A work file could not be created in " + c.folder + ": " + c.reason + ".\n";
        // Start, end and line count are checked separately because the catalog prefix between them
        // can differ from run to run. The size test comes before compare so that the subtraction
        // cannot go below zero.
        EXPECT_TRUE(r.out.rfind("(N/A)(0:0) : severe error ", 0) == 0 &&
                    r.out.size() > said.size() &&
                    r.out.compare(r.out.size() - said.size(), said.size(), said) == 0 &&
                    std::count(r.out.begin(), r.out.end(), '\n') == 1)
            << r.out << variable << "=" << c.folder << " " << outputs[0];
        EXPECT_EQ(r.exit_code, 16) << variable << "=" << c.folder << " " << outputs[0];
        // Looks for all three names whatever was asked for, so an output that was not requested is
        // caught too.
        for (const char *written : {"u.o", "u.lst", "u.cod"})
          EXPECT_FALSE(std::filesystem::exists(dir + "/" + written)) << written;
      }
    }
  }
  ::chmod((dir + "/closed").c_str(), 0700);
}

TEST_F(Backend, OversizedIntegerIsWarnedAt12) {
  // A 16-byte size for dtype 5, which the header declares with 4, is reported without stopping the
  // run: the exit is 12, where the malformed records further down give 16.
  std::string decl = "declare sym=$big class=4 dtype=5 size=16 name=\"big\"\n";
  build(std::string(kHeader) + decl + kCode);
  auto r = backend({"-F", "u", "-S", "u.pli"});
  std::regex one("u\\.pli\\(0:0\\) : severe error ORX4017: [^\n]*\\(u\\.wh, offset [0-9]+\\)\\.\n");
  EXPECT_TRUE(std::regex_match(r.out, one)) << r.out;
  EXPECT_EQ(r.exit_code, 12);

  // Filtered by the unit's message level, or suppressed: the exit stays 12.
  std::string quiet = kHeader;
  // Replaces the first match, the one in the options line.
  quiet.replace(quiet.find("level=0"), 7, "level=0 msglevel=0");
  build(quiet + decl + kCode);
  r = backend({"-F", "u", "-S", "u.pli"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 12);
  build(std::string(kHeader) + decl + kCode);
  // The same unit as at the start, now silenced from the command line, so the two ways of hiding
  // the message are checked apart from each other.
  r = backend({"-F", "u", "-S", "u.pli", "-E", "D"});
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 12);

  // Before the language is known the default catalog is fixed for the run.
  build(decl + kHeader + kCode);
  r = backend({"-F", "u", "-S", "u.pli"});
  // The declaration stands ahead of the options line, so the error is raised while the language is
  // still unknown. The VUX prefix must then hold for the whole run, although the lang=4 that
  // follows gives ORX in the cases above.
  EXPECT_NE(r.out.find("VUX4017"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("ORX"), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_code, 12);
}

// One damaged unit: a label for failure output, the source text, and the file that must be blamed.
struct Malformed {
  const char *name;
  std::string text;
  const char *file; // input named in the message
};

std::vector<Malformed> malformed_cases() {
  std::string h = kHeader;
  // This opens main and the next string closes it, so a record placed between them is the one
  // fault in an otherwise complete procedure.
  std::string w = "file w\nentry/sym sym=$main\n";
  std::string e = "ret/plain\nexit/plain\n";
  // A raw record here is four bytes: the length with its low byte first, the operator, and the
  // form. 04007f01 has length 4 and operator 0x7f = 127; 04001e14 has form 0x14 = 20. The case
  // "past the end" puts its record after the closing ones, so that its 100 bytes run beyond the
  // file.
  return {
      {"length 0", h + w + "raw x\"00001e01\"\n" + e, "u.w"},
      {"length -1", h + w + "raw x\"ffff1e01\"\n" + e, "u.w"},
      {"length 3", h + w + "raw x\"03001e01\"\n" + e, "u.w"},
      {"shorter than its form", h + w + "load/sym sym=$a len=4\n" + e, "u.w"},
      {"past the end", h + w + e + "load/sym sym=$a len=100\n", "u.w"},
      {"operator 127", h + w + "raw x\"04007f01\"\n" + e, "u.w"},
      {"form 20", h + w + "raw x\"04001e14\"\n" + e, "u.w"},
      {"ws offset past the data", h + "declare sym=$x class=4 dtype=5 size=4 namelen=3 name=9999\n",
       "u.wh"},
      {"ws length past the data",
       h + "declare sym=$x class=4 dtype=5 size=4 namelen=60000 name=0\n", "u.wh"},
      {"ws use before the load",
       "auto off\nfile wh\ndeclare sym=1 class=4 dtype=5 size=4 name=\"x\"\n", "u.wh"},
      {"ws size above the file", "auto off\nfile wh\npseudo/imm3 v1=14 v2=0 v3=100000\n", "u.wh"},
      {"undeclared symbol", h + w + "load/sym sym=77\n" + e, "u.w"},
      {"symbol over the limit", h + "declare sym=4194304 class=4 dtype=5 size=4\n", "u.wh"},
      {"symbol 0xFFFFFFFF", h + w + "load/sym sym=0xFFFFFFFF\n" + e, "u.w"},
      {"undeclared type", h + w + "load/ref sym=$a type=55\n" + e, "u.w"},
      {"table size over the limit", h + "pseudo/imm3 v1=1 v2=0xFFFFFFFF v3=0\n", "u.wh"},
      {"alias list overrun", h + "alias op=membership index=1 tail=[1] count=5\n", "u.wh"},
      {"alias record of another operator", h + "alias op=3 index=1 tail=[1]\n", "u.wh"},
      {"too few values", h + w + "add/plain\n" + e, "u.w"},
      {"store without a value", h + w + "store/sym sym=$a\n" + e, "u.w"},
      {"opcode 84 below the stack", h + w + "load/sym sym=$a\ndupn/imm2 v1=3 v2=1\n" + e, "u.w"},
      {"processor model 2", "options proc=2\n", "u.wh"},
      {"floating-point model 6", "options fp=6\n", "u.wh"},
      {"language code 3", "options lang=3\n", "u.wh"},
  };
}

TEST_F(Backend, MalformedInputIs4017WithFileAndOffset) {
  for (const Malformed &c : malformed_cases()) {
    // Adds the case's label to a failure, since the checks in the loop look alike for each case.
    SCOPED_TRACE(c.name);
    build(c.text);
    auto r = backend({"-F", "u", "-S", "u.pli"});
    // The message must blame the right input file. The offset is left open, because it depends on
    // how the records are laid out.
    std::regex line(std::string(".*4017: [^\n]*\\(") + c.file + ", offset [0-9]+\\)\\.\n");
    EXPECT_TRUE(std::regex_search(r.out, line)) << r.out;
    // The damage has to be recognised as 4017 and not surface under one of these other numbers.
    EXPECT_EQ(r.out.find("4005"), std::string::npos);
    EXPECT_EQ(r.out.find("4007"), std::string::npos);
    EXPECT_EQ(r.exit_code, 16);
  }
}

TEST_F(Backend, MissingCatalogIsReportedOnceAndTheRunGoesOn) {
  // A copy of the program with its libraries but without the catalogs.
  std::string lone = dir + "/lone";
  std::filesystem::create_directories(lone);
  for (const auto &entry : std::filesystem::directory_iterator(cgtest::bin_dir())) {
    std::string name = entry.path().filename().string();
    // Whatever else is in the folder stays behind, the catalogs among it. Overwriting lets a copy
    // left by an earlier run be replaced.
    if (name == "backend" || name.ends_with(".so"))
      std::filesystem::copy_file(entry.path(), lone + "/" + name,
                                 std::filesystem::copy_options::overwrite_existing);
  }
  // Two faults, so that a catalog complaint made once can be told from one repeated with each
  // diagnostic.
  std::string decls = "declare sym=$big class=4 dtype=5 size=16 name=\"big\"\n"
                      "declare sym=$big2 class=4 dtype=6 size=12 name=\"big2\"\n";
  build(std::string(kHeader) + decls + kCode);
  auto r = run_program({lone + "/backend", "-F", "u", "-S", "u.pli"}, dir);
  // Position 0 means that the complaint comes ahead of the diagnostics.
  EXPECT_EQ(r.out.find("u.pli : severe error : The message catalog ORXBEENU.CAT could not be "
                       "opened.\n"),
            0u)
      << r.out;
  // Without message texts a diagnostic shrinks to its severity, its number, the input file and a
  // number after it. The exit code still follows the severity, 12.
  std::regex fixed("u\\.pli\\(0:0\\) : severity 12 ORX4017: u\\.wh [0-9]+\n");
  size_t lines = 0;
  for (auto it = std::sregex_iterator(r.out.begin(), r.out.end(), fixed);
       it != std::sregex_iterator(); ++it)
    ++lines;
  EXPECT_EQ(lines, 2u) << r.out;
  EXPECT_EQ(r.exit_code, 12);
}

TEST_F(Backend, InternalOpcodeIsASevereError) {
  build(std::string(kHeader) + "file w\nentry/sym sym=$main\nop59/plain\nret/plain\nexit/plain\n");
  auto r = backend({"-F", "u", "-S", "u.pli"});
  EXPECT_EQ(r.out.rfind("u.pli : severe error : ", 0), 0u) << r.out;
  // The opcode must be named together with its place in u.w; the match stops before the offset,
  // which is left open.
  EXPECT_NE(r.out.find("59 (u.w, offset "), std::string::npos) << r.out;
  EXPECT_EQ(r.exit_code, 16);
}

// Damaged input can still happen to be valid, so any exit from 0 to 16 passes. A code outside that
// range fails, and so does a 4005 or 4007 in the output.
void expect_sound(const cgtest::RunResult &r, const std::string &what) {
  EXPECT_GE(r.exit_code, 0) << what;
  EXPECT_LE(r.exit_code, 16) << what << "\n" << r.out;
  EXPECT_EQ(r.out.find("4005"), std::string::npos) << what;
  EXPECT_EQ(r.out.find("4007"), std::string::npos) << what;
}

TEST_F(Backend, TruncationsAndByteChangesEndSoundly) {
  // A small valid unit keeps the number of runs down.
  build("options lang=4\ndeclare sym=$main class=10 dtype=14 name=\"main\"\n"
        "declare sym=$a class=4 dtype=5 size=4 name=\"a\"\nentry sym=$main linkage=7\n"
        "file w\nentry/sym sym=$main\nload/sym sym=$a\nload/sym sym=$a\nadd/plain\n"
        "store/sym sym=$a\nret/plain\nexit/plain\n",
        "good");
  // Read back as bytes, so the loops below can damage the files in ways that the assembler's text
  // has no words for.
  wcb::UnitFiles good;
  ASSERT_TRUE(wcb::read_files(dir + "/good", good));
  // 0 selects the .wh bytes and 2 the .w bytes; the other file stays whole.
  for (int which : {0, 2}) {
    const wcb::Bytes &whole = which == 0 ? good.wh : good.w;
    // Runs through each proper prefix, from the empty file to one byte short: a 3-byte file would
    // be cut to 0, 1 and 2 bytes.
    for (size_t n = 0; n < whole.size(); ++n) {
      wcb::UnitFiles f = good;
      (which == 0 ? f.wh : f.w).assign(whole.begin(), whole.begin() + static_cast<long>(n));
      ASSERT_TRUE(wcb::write_files(dir + "/u", f));
      expect_sound(cgtest::run_backend_forked({"-F", "u"}, dir),
                   "truncated to " + std::to_string(n));
    }
  }
  // The standard fixes the sequence mt19937 gives for a seed, so a failing change number can be
  // reproduced.
  std::mt19937 rng(1234);
  for (int i = 0; i < 200; ++i) {
    // Starts from the undamaged unit each time, so changes do not add up over the runs.
    wcb::UnitFiles f = good;
    // Even runs alter .wh and odd runs .w, 100 each.
    wcb::Bytes &target = (i % 2 == 0) ? f.wh : f.w;
    size_t at = rng() % target.size();
    // The new byte can equal the old one, which leaves a valid unit; expect_sound accepts that as
    // well.
    target[at] = static_cast<uint8_t>(rng());
    ASSERT_TRUE(wcb::write_files(dir + "/u", f));
    expect_sound(cgtest::run_backend_forked({"-F", "u"}, dir),
                 "change " + std::to_string(i) + " at " + std::to_string(at));
  }
}

// Binary mode keeps the CR LF pairs that the trace test looks for. A file that cannot be opened
// gives an empty string, not an error.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(Backend, FullBlockHeaderAndEmptyInitialValuesLoseNothing) {
  build(std::string(kHeader) + kCode);
  auto r = backend({"-F", "u"}, {"OBE_TRACE=1"});
  ASSERT_EQ(r.exit_code, 0);
  std::string normal = read_file(dir + "/trace.dmp");
  // The program appends to trace.dmp, so without this the second trace would also contain the
  // first.
  std::filesystem::remove(dir + "/trace.dmp");
  build(std::string("pad wh\n") + kHeader + kCode);
  // Confirms that the padding took effect and that u.wi is empty; otherwise equal traces would say
  // nothing about a full block or empty initial values.
  ASSERT_EQ(std::filesystem::file_size(dir + "/u.wh"), 32768u);
  ASSERT_EQ(std::filesystem::file_size(dir + "/u.wi"), 0u);
  r = backend({"-F", "u"}, {"OBE_TRACE=1"});
  ASSERT_EQ(r.exit_code, 0);
  std::string padded = read_file(dir + "/trace.dmp");
  EXPECT_EQ(padded, normal);
  // Both procedures went through Translate, two blocks each.
  size_t count = 0;
  // Tree traversal is logged once per block, so two procedures of two blocks each give 4 entries.
  for (size_t p = normal.find("Traverse Trees"); p != std::string::npos;
       p = normal.find("Traverse Trees", p + 1))
    ++count;
  EXPECT_EQ(count, 4u) << normal;
}

TEST_F(Backend, TraceWithoutTimingCountsZero) {
  // OBE_TIMER is not passed, and the phase counters advance only with timing on, so each trace
  // line must end in a count of 0.
  build(std::string(kHeader) + kCode);
  auto r = backend({"-F", "u"}, {"OBE_TRACE=1"});
  ASSERT_EQ(r.exit_code, 0);
  std::string trace = read_file(dir + "/trace.dmp");
  // A missing trace reads as empty, and the loop below would then check nothing.
  ASSERT_FALSE(trace.empty());
  size_t lines = 0;
  for (size_t start = 0; start < trace.size();) {
    size_t end = trace.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    std::string line = trace.substr(start, end - start);
    // 20 characters of phase name, 15 for the inlining column and 6 for the count.
    EXPECT_EQ(line.size(), 41u) << line;
    EXPECT_EQ(line.substr(line.size() - 6), "     0") << line;
    ++lines;
    // Steps over the CR LF pair to the start of the next line.
    start = end + 2;
  }
  EXPECT_GT(lines, 5u);
}

// Waits until PID sleeps in a system call that `waiting` recognises by its
// number and wait channel; false when the process ends first.
bool sleeps_in(pid_t pid, bool (*waiting)(const std::string &call, const std::string &wchan)) {
  // Polls the kernel's view of the process instead of sleeping for a fixed time, so a signal sent
  // afterwards finds the process in the intended call.
  const std::string proc = "/proc/" + std::to_string(pid);
  for (;;) {
    // Declared inside the loop so that a failed read leaves an empty string, not the value of the
    // round before.
    std::string call, wchan, stat;
    std::ifstream(proc + "/syscall") >> call;
    std::getline(std::ifstream(proc + "/wchan"), wchan);
    std::getline(std::ifstream(proc + "/stat"), stat);
    if (waiting(call, wchan))
      return true;
    // The state letter follows the command name in parentheses: "42 (backend) Z 1" gives Z.
    auto state = stat.find(") ");
    // Z is a process that has ended but has not been waited for, and an empty stat means its entry
    // is gone. The loop has no time limit, so this is its way out when the process dies early.
    if (stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z'))
      return false;
    ::sched_yield();
  }
}

// The open of a FIFO that has no writer.
bool fifo_open(const std::string &call, const std::string &wchan) {
  bool opening = call == "257" || call == "2"; // openat, open
  // The wait channel is the name of a kernel function, which differs between kernels, so several
  // fragments are accepted.
  return opening &&
         (wchan.find("partner") != std::string::npos || wchan.find("fifo") != std::string::npos ||
          wchan.find("pipe") != std::string::npos);
}

// A read of a FIFO whose writer is open.
bool fifo_read(const std::string &call, const std::string &wchan) {
  // Call 0 is read on x86-64. The channel is tested too, because a read from an ordinary file has
  // the same number.
  return call == "0" && wchan.find("pipe") != std::string::npos;
}

// Starts the back end in `dir` with `args`, TMP set to `tmp` (unset when
// empty) and its standard output into a pipe whose reading end is `out`.
pid_t start_backend(const std::string &dir, const std::string &tmp,
                    const std::vector<std::string> &args, int &out) {
  int pipefd[2];
  // A failed pipe and a failed fork both come back as -1, which the callers catch with ASSERT_GT.
  if (::pipe(pipefd) != 0)
    return -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    // _exit leaves without running the exit handlers or flushing the stream buffers inherited from
    // the test process. 126 for the folder and 127 for a failed exec differ from the codes the
    // tests expect.
    if (::chdir(dir.c_str()) != 0)
      ::_exit(126);
    if (tmp.empty())
      ::unsetenv("TMP");
    else
      ::setenv("TMP", tmp.c_str(), 1);
    // argv points into this string and into args, so both must live until execv.
    std::string prog = cgtest::bin_dir() + "/backend";
    std::vector<char *> argv{prog.data()};
    for (const std::string &a : args)
      argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(prog.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(pipefd[1]);
  // The parent's writing end is closed by now; if it stayed open, finish_backend would never see
  // the end of the output.
  out = pipefd[0];
  return pid;
}

// Reads the back end's output to its end and waits for it; its wait status.
int finish_backend(pid_t pid, int out, std::string &text) {
  char buf[256];
  ssize_t n;
  // Reads to the end before waiting, because a program blocked on a full pipe could not exit.
  while ((n = ::read(out, buf, sizeof buf)) > 0)
    text.append(buf, static_cast<size_t>(n));
  ::close(out);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST_F(Backend, InterruptWhileOpeningAFifo) {
  build(std::string(kHeader) + kCode);
  // A FIFO without a writer takes the place of u.w, so the program blocks in its open and stays
  // there until the signal comes.
  std::filesystem::remove(dir + "/u.w");
  ASSERT_EQ(::mkfifo((dir + "/u.w").c_str(), 0600), 0);
  for (int signo : {SIGINT, SIGTERM}) {
    int out = -1;
    pid_t pid = start_backend(dir, "", {"-F", "u"}, out);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(sleeps_in(pid, fifo_open)) << "backend ended before it opened the FIFO";
    ::kill(pid, signo);
    std::string text;
    int status = finish_backend(pid, out, text);
    // The program must end through its own exit; death by the signal itself would make WIFEXITED
    // false.
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << signo;
    EXPECT_EQ(WEXITSTATUS(status), 16);
    if (signo == SIGINT) {
      EXPECT_EQ(text, "Compilation aborted by user.\r\n");
      // 28 characters of text plus CR LF.
      EXPECT_EQ(text.size(), 30u);
    } else {
      EXPECT_EQ(text, "Compilation ended: the process was told to stop.\r\n");
    }
  }
}

std::vector<std::string> entries(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  // directory_iterator promises no order, and the callers compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

// A run with an object and both listings that waits for its ".w" holds its
// work files in TMP as private regular files; SIGINT then ends it with exit
// 16 and leaves no work file, temporary listing or partial object behind.
TEST_F(Backend, InterruptWhileWorkFilesAreOpen) {
  build(std::string(kHeader) + kCode);
  std::filesystem::remove(dir + "/u.w");
  ASSERT_EQ(::mkfifo((dir + "/u.w").c_str(), 0600), 0);
  std::string tmp = dir + "/tmp";
  std::filesystem::create_directories(tmp);
  // Taken after the FIFO and tmp have been made, so a difference at the end is something the run
  // left behind or removed.
  std::vector<std::string> inputs = entries(dir);
  int out = -1;
  // Inputs are found in TMP unless their names are absolute.
  pid_t pid = start_backend(dir, tmp,
                            {"-F", dir + "/u", "-S", "u.pli", "-T", "S", "-I", "0", "-O", "u.o",
                             "-A", "u.asm", "-C", "u.cod"},
                            out);
  ASSERT_GT(pid, 0);
  // The writer's end opens once the back end has opened the FIFO.
  int writer = -1;
  while (writer < 0) {
    // With O_NONBLOCK, opening a FIFO for writing fails with ENXIO while nobody has it open for
    // reading. Success therefore shows that the program has opened it, and the test cannot hang
    // here if the program has died.
    writer = ::open((dir + "/u.w").c_str(), O_WRONLY | O_NONBLOCK);
    int status = 0;
    ASSERT_TRUE(writer >= 0 || errno == ENXIO) << std::strerror(errno);
    // WNOHANG gives 0 while the child is still running; any other result ends the test instead of
    // looping on ENXIO.
    ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "backend ended before it opened the FIFO";
    ::sched_yield();
  }
  // The writer stays open and sends nothing, so the program waits in read while its work files are
  // inspected.
  ASSERT_TRUE(sleeps_in(pid, fifo_read)) << "backend ended before it read the FIFO";
  std::vector<std::string> work = entries(tmp);
  EXPECT_EQ(work.size(), 2u); // one per listing
  for (const std::string &name : work) {
    struct stat st {};
    // lstat does not follow links, so a symbolic link in the folder would fail the regular-file
    // check.
    ASSERT_EQ(::lstat((tmp + "/" + name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    // The mask takes in the set-id and sticky bits, so the mode must be exactly read and write for
    // the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u) << name;
  }
  ::kill(pid, SIGINT);
  std::string text;
  // The writer is closed only after this returns; an earlier close would give the program an end
  // of file as a second reason to stop.
  int status = finish_backend(pid, out, text);
  ::close(writer);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 16);
  EXPECT_EQ(text, "Compilation aborted by user.\r\n");
  EXPECT_EQ(entries(tmp), std::vector<std::string>{});
  // No u.o, u.asm or u.cod may remain, whole or partial.
  EXPECT_EQ(entries(dir), inputs);
}

} // namespace
