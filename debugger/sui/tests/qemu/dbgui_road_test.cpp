// The road of the window program as a user runs it: build/bin/dbgui with the
// real toolkit and local engine, the program under qemu-i386, headless and
// driven by the input script of the platform (road/*.script). Each step's
// window dump and image is compared with the reference of the same name in
// road/; ORX_SUI_REGENERATE=1 writes the references instead.
#include "register_rows.hpp"

#include <gtest/gtest.h>
#include <tool_output.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void replaceAll(std::string &text, const std::string &from, const std::string &to) {
  if (from.empty())
    return;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

fs::path sourceDir() { return std::getenv("ORX_SOURCE_DIR"); }
fs::path referenceDir() { return sourceDir() / "debugger/sui/tests/qemu/road"; }
bool regenerating() { return std::getenv("ORX_SUI_REGENERATE") != nullptr; }

struct SessionRun {
  int status = -1;
  std::string errors; // standard error: what every box and dialog said
  std::string boxes;  // the modal log
};

// One session of dbgui in FOLDER: ARGS, the input script SCRIPT and the
// modal answers ANSWERS (both from road/), the configuration folder CONFIG;
// ended after SECONDS, and without a display when HEADLESS.
SessionRun runDbgui(const fs::path &folder, const std::vector<std::string> &args,
                    const std::string &script, const std::string &answers, const fs::path &config,
                    int seconds = 120, bool headless = false) {
  fs::create_directories(folder);
  fs::copy_file(referenceDir() / script, folder / script, fs::copy_options::overwrite_existing);
  fs::copy_file(referenceDir() / answers, folder / answers, fs::copy_options::overwrite_existing);
  std::vector<std::string> env;
  for (char **e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (entry.rfind("ORX_MODAL_", 0) != 0 && entry.rfind("ORX_INPUT_SCRIPT=", 0) != 0 &&
        entry.rfind("ORX_CONFIG_DIR=", 0) != 0 && entry.rfind("HOME=", 0) != 0 &&
        !(headless && (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0)))
      env.push_back(entry);
  }
  env.push_back("HOME=" + (folder / "home").string());
  env.push_back("ORX_CONFIG_DIR=" + config.string());
  env.push_back("ORX_INPUT_SCRIPT=" + (folder / script).string());
  env.push_back("ORX_MODAL_SCRIPT=" + (folder / answers).string());
  env.push_back("ORX_MODAL_LOG=" + (folder / "boxes.log").string());
  // A hung session ends: its steps wait 30 seconds at most each.
  std::vector<std::string> words{"/usr/bin/timeout", std::to_string(seconds),
                                 std::string(std::getenv("ORX_BIN_DIR")) + "/dbgui"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char *> argv, envp;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  for (std::string &entry : env)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, ORX_DEBUGGEE_DIR);
  const fs::path errors = folder / "stderr.txt", output = folder / "stdout.txt";
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  SessionRun run;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return run;
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.errors = readText(errors);
  run.boxes = readText(folder / "boxes.log");
  return run;
}

// A dump as its reference holds it: no handles, the folders named.
std::string normalised(std::string dump, const fs::path &folder) {
  // The folder also as the engine names it: upper case, backslashes.
  std::string dos = folder.parent_path().string();
  for (char &c : dos)
    c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  replaceAll(dump, dos, "<RUN>");
  replaceAll(dump, folder.parent_path().string(), "<run>");
  replaceAll(dump, sourceDir().string(), "<source>");
  for (size_t at = dump.find(" handle=0x"); at != std::string::npos;
       at = dump.find(" handle=0x", at))
    dump.erase(at, 19);
  // The program's stack lies below its environment, which is the test
  // run's: stack addresses (about 0x40800000 under qemu-i386, on either side
  // of it as the environment grows) are masked.
  static const std::regex stack("(0x)?40(7[89A-F]|8[0-9A-F])[0-9A-F]{4}");
  dump = std::regex_replace(dump, stack, "<stack>");
  // The thread is shown by the system's thread id, which each run has anew.
  static const std::regex thread("Thread number [0-9]+");
  return std::regex_replace(dump, thread, "Thread number <tid>");
}

// The dump of STEP, compared with its reference unless COMPARED is false;
// answered for the checks of the step.
std::string stepDump(const fs::path &folder, const std::string &step, bool compared = true) {
  const fs::path file = folder / (step + ".txt");
  if (!fs::exists(file)) {
    ADD_FAILURE() << "the session wrote no " << file;
    return {};
  }
  const std::string dump = normalised(readText(file), folder);
  const fs::path reference = referenceDir() / (step + ".txt");
  if (!compared)
    return dump;
  if (regenerating())
    std::ofstream(reference, std::ios::binary) << dump;
  else
    EXPECT_EQ(dump, readText(reference))
        << "the dump of step " << step << " (" << file << ") differs from " << reference;
  return dump;
}

// The image of STEP, compared with its reference pixel for pixel.
void stepImage(const fs::path &folder, const std::string &step) {
  const fs::path file = folder / (step + ".png");
  ASSERT_TRUE(fs::exists(file)) << "the session wrote no " << file;
  const fs::path reference = referenceDir() / (step + ".png");
  if (regenerating()) {
    fs::copy_file(file, reference, fs::copy_options::overwrite_existing);
    return;
  }
  if (readText(file) == readText(reference))
    return;
  // The title bar names the debuggee's source by the checkout's path: it is
  // left out of the comparison.
  const fs::path shown = folder / (step + ".untitled.png");
  const fs::path wanted = folder / (step + ".reference.png");
  for (const auto &[from, to] : {std::pair{file, shown}, std::pair{reference, wanted}})
    tool_output("/usr/bin/python3 -c \"import sys; from PIL import Image; "
                "im = Image.open(sys.argv[1]).convert('RGB'); "
                "im.paste((255, 255, 255), (0, 0, im.size[0], 22)); im.save(sys.argv[2])\" '" +
                from.string() + "' '" + to.string() + "'");
  const std::string diff = tool_output("/usr/bin/python3 '" + sourceDir().string() +
                                       "/platform/win32/tests/gdi/compare_png.py' compare '" +
                                       shown.string() + "' '" + wanted.string() + "'");
  EXPECT_TRUE(diff.empty()) << "the image of step " << step << " (" << file << ") differs from "
                            << reference << ":\n"
                            << diff;
}

bool has(const std::string &text, const std::string &part) {
  return text.find(part) != std::string::npos;
}

size_t countOf(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

// The folders made for the roads, removed when the program ends.
struct RoadFolders {
  std::vector<fs::path> made;
  ~RoadFolders() {
    if (std::getenv("ORX_KEEP_TEST_TMPDIR") != nullptr)
      return;
    std::error_code ec;
    for (const fs::path &folder : made)
      fs::remove_all(folder, ec);
  }
} roadFolders;

// A road's folder, whose path has the same length wherever the tests' own
// temporary folder is: the program's heap addresses, which its storage
// windows show, move with the length of the program's path.
// (As long as the default one's: /tmp/orx-test-XXXXXX.)
fs::path roadFolder(const std::string &name) {
  std::string path = "/tmp/orx-road-XXXXXX";
  if (::mkdtemp(path.data()) == nullptr)
    return fs::path(std::getenv("ORX_TEST_TMPDIR")) / ("dbgui_road_" + name);
  roadFolders.made.push_back(path);
  return fs::path(path) / ("dbgui_road_" + name);
}

TEST(DbguiProgramRoad, TheCProgramFromItsFirstStartToItsEndAndASecondSession) {
  const fs::path folder = roadFolder("source");
  fs::remove_all(folder);
  fs::create_directories(folder);
  // A first start: no configuration folder yet. The program by its absolute
  // path, the ELF program with DWARF whose twin the platform makes (a copy,
  // away from the twin without debug data built beside it).
  const fs::path config = folder / "config";
  const fs::path program = folder / "road";
  fs::copy_file(fs::path(ORX_DEBUGGEE_DIR) / "dbg_road", program);
  const SessionRun first =
      runDbgui(folder / "first", {program.string()}, "first.script", "first.answers", config);
  EXPECT_EQ(first.status, 0) << first.errors;
  EXPECT_TRUE(fs::is_directory(config / "dprofile"));
  EXPECT_FALSE(has(first.errors, "severe")) << first.errors;
  const fs::path at = folder / "first";

  // Stopped at main: its source, the execution line on main's first line.
  const std::string main = stepDump(at, "01_main");
  stepImage(at, "01_main");
  EXPECT_TRUE(has(main, "text=\"Source: <source>/platform/win32/tests/debuggees/dbg_road.c"))
      << main;
  EXPECT_TRUE(has(main, "item \"execution line 22\"")) << main;
  // The session window: the program's thread, alive at its first stop.
  const std::string session = stepDump(at, "01b_session");
  EXPECT_TRUE(has(session, "item \"Thread 1\"")) << session;
  EXPECT_FALSE(has(session, "item \"Ended\"")) << session;
  // A line breakpoint toggled at line 15, in sum_list.
  const std::string toggled = stepDump(at, "02_breakpoint");
  stepImage(at, "02_breakpoint");
  EXPECT_TRUE(has(toggled, "item \"breakpoint line 15\"")) << toggled;
  // Run stops there; a step over moves one line.
  EXPECT_TRUE(has(stepDump(at, "03_run"), "item \"execution line 15\""));
  stepImage(at, "03_run");
  EXPECT_TRUE(has(stepDump(at, "04_step"), "item \"execution line 16\""));
  stepImage(at, "04_step");
  // sum_list's parameters and locals after one pass of the loop.
  // (Their images show stack addresses: the dumps, masked, are compared.)
  const std::string locals = stepDump(at, "05_locals");
  for (const char *row : {"item \"total \t6 ", "item \"bias \t1 ", "item \"> p \t<stack>"})
    EXPECT_TRUE(has(locals, row)) << row << "\n" << locals;
  // In the order they are declared, as the program's source lists them.
  EXPECT_LT(locals.find("item \"> p "), locals.find("item \"bias ")) << locals;
  EXPECT_LT(locals.find("item \"bias "), locals.find("item \"total ")) << locals;
  // The program monitor of p->next->value.
  const std::string monitor = stepDump(at, "06_program_monitor");
  stepImage(at, "06_program_monitor");
  EXPECT_TRUE(has(monitor, "item \"p->next->value \t7 ")) << monitor;
  // The storage window over counter: its bytes, 0x1234 before sum_list adds.
  const uint32_t counterAt = nm_address(std::string(ORX_DEBUGGEE_DIR) + "/dbg_road", "counter");
  char counterRow[32];
  std::snprintf(counterRow, sizeof counterRow, "item \"%08X\t34120000\t", counterAt);
  const std::string storage = stepDump(at, "07_storage");
  stepImage(at, "07_storage");
  EXPECT_TRUE(has(storage, counterRow)) << counterRow << "\n" << storage;
  // The call stack: sum_list called from main, under the window's title.
  const std::string stack = stepDump(at, "08_stack");
  EXPECT_TRUE(has(stack, "text=\"Call Stack - Thread:1\"")) << stack;
  for (const char *function : {"\tsum_list\t", "\tmain\t"})
    EXPECT_TRUE(has(stack, function)) << function << "\n" << stack;
  // A storage window from the menu, given &counter by its address
  // expression dialog: fixed at counter's address, the same bytes.
  char fixedTitle[48];
  std::snprintf(fixedTitle, sizeof fixedTitle, "text=\"%08X Hex and character\"", counterAt);
  const std::string fromMenu = stepDump(at, "08b_storage_from_menu");
  stepImage(at, "08b_storage_from_menu");
  EXPECT_TRUE(has(fromMenu, fixedTitle)) << fixedTitle << "\n" << fromMenu;
  EXPECT_TRUE(has(fromMenu, counterRow)) << counterRow << "\n" << fromMenu;
  // The storage windows closed on their close command (the script waited
  // for them to go); run to the end: the program has ended, as the session
  // window says with the exit code.
  const std::string ended = stepDump(at, "08c_ended", false);
  EXPECT_TRUE(has(ended, "text=\"The program has ended with exit code 0.\"")) << ended;
  // The stops at the breakpoint, the step from it and the end came without
  // a box.
  EXPECT_EQ(countOf(first.boxes, "\tDebug engine\t"), 0u) << first.boxes;
  if (HasFailure())
    return;

  // The second session restores the breakpoint and the windows.
  const SessionRun second =
      runDbgui(folder / "second", {program.string()}, "second.script", "first.answers", config);
  EXPECT_EQ(second.status, 0) << second.errors;
  const fs::path again = folder / "second";
  // (Its image is not compared: the restored view's prefix separator and
  // execution line are painted in either order.)
  const std::string restored = stepDump(again, "09_second_session");
  EXPECT_TRUE(has(restored, "item \"execution line 22\"")) << restored;
  EXPECT_TRUE(has(restored, "item \"breakpoint line 15\"")) << restored;
  EXPECT_TRUE(has(stepDump(again, "10_restored_locals"), "text=\"Local Variables - Thread:1\""));
  // At main's first instruction the caller's frame is not yet set up: its
  // column values vary with the run's stack, so only the window is checked.
  EXPECT_TRUE(has(stepDump(again, "11_restored_stack", false), "text=\"Call Stack - Thread:1\""));
}

// The road at machine level: a program without debug data from its first
// instruction.
TEST(DbguiProgramRoad, MachineLevelFromTheFirstInstruction) {
  const fs::path folder = roadFolder("machine");
  fs::remove_all(folder);
  const std::string header =
      tool_output("readelf -h '" + std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic'");
  const size_t entryAt = header.find("Entry point address:");
  ASSERT_NE(entryAt, std::string::npos) << header;
  const uint32_t entry = std::strtoul(header.c_str() + entryAt + 20, nullptr, 16);
  const SessionRun run = runDbgui(folder, {"-i", "dbg_basic.exe"}, "machine.script",
                                  "machine.answers", folder / "config");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(has(run.errors, "severe")) << run.errors;
  const std::string first = stepDump(folder, "m01_first_instruction");
  stepImage(folder, "m01_first_instruction");
  EXPECT_TRUE(has(first, "text=\"Disassembly: ")) << first;
  // The registers window with the group chosen: EIP at the first
  // instruction.
  const std::string registers = stepDump(folder, "m02_registers");
  EXPECT_TRUE(has(registers, "text=\"Status and Instruction Registers\"")) << registers;
  EXPECT_EQ(eipRowOf(registers), entry) << registers;
  // An instruction step: the execution line one on, and EIP with it.
  const std::string stepped = stepDump(folder, "m03_step");
  stepImage(folder, "m03_step");
  const auto executionLine = [](const std::string &dump) {
    const size_t at = dump.find("item \"execution line ");
    return at == std::string::npos ? 0 : std::atoi(dump.c_str() + at + 21);
  };
  EXPECT_NE(executionLine(first), 0);
  EXPECT_EQ(executionLine(stepped), executionLine(first) + 1) << stepped;
  const uint32_t next = eipRowOf(stepDump(folder, "m04_registers"));
  EXPECT_GT(next, entry);
  EXPECT_LT(next, entry + 16) << "one instruction on";
}

// An i386 ELF program built without -g, by its own name: the reason it is
// debugged at machine level is said once, and it opens as a program
// without debug data does, at its first instruction.
TEST(DbguiProgramRoad, AProgramWithoutDwarfOpensAtMachineLevelAndSaysWhyOnce) {
  const fs::path folder = roadFolder("nodebug");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path program = folder / "nodebug";
  const std::string build = "gcc -m32 -static -fno-pie -no-pie -O0 "
                            "-Wl,-Ttext-segment=0x08048000 -o '" +
                            program.string() + "' '" + sourceDir().string() +
                            "/platform/win32/tests/debuggees/dbg_basic.c'";
  ASSERT_EQ(std::system(build.c_str()), 0) << build;
  const std::string header = tool_output("readelf -h '" + program.string() + "'");
  const size_t entryAt = header.find("Entry point address:");
  ASSERT_NE(entryAt, std::string::npos) << header;
  const uint32_t entry = std::strtoul(header.c_str() + entryAt + 20, nullptr, 16);

  const SessionRun run = runDbgui(folder / "run", {program.string()}, "nodebug.script",
                                  "nodebug.answers", folder / "config");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(has(run.errors, "severe")) << run.errors;
  EXPECT_FALSE(has(run.boxes, "not an executable file")) << run.boxes;
  EXPECT_EQ(countOf(run.boxes, "\t" + program.string() +
                                   " has no DWARF debug information. It is debugged at machine "
                                   "level: its disassembly, registers and storage."),
            1u)
      << run.boxes;
  const fs::path at = folder / "run";
  const std::string first = stepDump(at, "n01_first_instruction");
  stepImage(at, "n01_first_instruction");
  EXPECT_TRUE(has(first, "text=\"Disassembly: ")) << first;
  EXPECT_EQ(eipRowOf(stepDump(at, "n02_registers")), entry);
}

// Run plainly from the first stop, no breakpoint: the program has ended,
// said with its exit code in the session window, and no box asks for an
// answer: the start-up dialog alone comes.
TEST(DbguiProgramRoad, APlainRunToTheEndSaysThatTheProgramHasEnded) {
  const fs::path folder = roadFolder("plain");
  fs::remove_all(folder);
  const SessionRun run =
      runDbgui(folder, {"dbg_basic.exe"}, "plain.script", "default.answers", folder / "config");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(countOf(run.boxes, "\tThe program stopped."), 0u) << run.boxes;
  EXPECT_EQ(countOf(run.boxes, "\tThe program has ended"), 0u) << run.boxes;
  const std::string ended = stepDump(folder, "ended", false);
  EXPECT_TRUE(has(ended, "IInfoArea id=17812") &&
              has(ended, "text=\"The program has ended with exit code 7.\""))
      << ended;
}

// Every dialog the menus open at the first stop (and the session control
// window): a title, and a text on every shown static text, button, radio
// button, check box and group box of its tree. Groups left blank by design
// are named with the reason.
TEST(DbguiProgramRoad, EveryDialogOfTheMenusHasATitleAndTextsOnItsControls) {
  const fs::path folder = roadFolder("dialogs");
  fs::remove_all(folder);
  const fs::path program = folder / "road";
  fs::create_directories(folder);
  fs::copy_file(fs::path(ORX_DEBUGGEE_DIR) / "dbg_road", program);
  const fs::path at = folder / "run";
  const SessionRun run =
      runDbgui(at, {program.string()}, "dialogs.script", "dialogs.answers", folder / "config");
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(has(run.errors, "severe")) << run.errors;
  const std::map<unsigned long, std::string> blankByDesign = {
      {16203, "the monitor expression dialog's frame around its destination buttons"},
      {16208, "the monitor expression dialog's frame around its context"},
  };
  static const std::regex dumpStep(R"re(^dump "[^"]*" (\S+)$)re");
  static const std::regex node(R"re(^( *)(\w+) id=(\d+) .* text="(.*)" visible=(\d))re");
  static const std::regex labelled(
      "IStaticText|IPushButton|IRadioButton|ICheckBox|I3StateCheckBox|IGroupBox");
  std::istringstream script(readText(at / "dialogs.script"));
  size_t dumps = 0;
  for (std::string step; std::getline(script, step);) {
    std::smatch file;
    if (!std::regex_match(step, file, dumpStep))
      continue;
    ++dumps;
    const std::string dump = readText(at / file[1].str());
    ASSERT_FALSE(dump.empty()) << "no dump " << file[1];
    std::istringstream lines(dump);
    bool top = true;
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (!std::regex_search(line, m, node))
        continue;
      if (top) {
        EXPECT_NE(m[4].str(), "") << file[1] << ": the window has no title: " << line;
        top = false;
        continue;
      }
      if (m[5] != "1" || !std::regex_match(m[2].str(), labelled) || !m[4].str().empty())
        continue;
      EXPECT_TRUE(blankByDesign.count(std::stoul(m[3].str())) != 0)
          << file[1] << ": a control without text: " << line;
    }
  }
  EXPECT_GE(dumps, 28u);
}

// Headless, a program that cannot be loaded ends the session within ten
// seconds with its message on standard error and a failure status: nobody
// is there to choose another.
TEST(DbguiProgramRoad, HeadlessAProgramThatCannotBeLoadedEndsTheSession) {
  const fs::path folder = roadFolder("unloadable");
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::ofstream(folder / "notes.txt") << "not a program\n";
  std::ofstream(folder / "empty");
  fs::copy_file("/bin/true", folder / "x86_64");
  const std::string notAProgram = "The program is not an executable file that can be debugged.";
  const struct {
    const char *name;
    fs::path program;
    std::string said;
  } cases[] = {
      {"a 64-bit ELF program", folder / "x86_64", notAProgram},
      {"a text file", folder / "notes.txt", notAProgram},
      {"an empty file", folder / "empty", notAProgram},
      {"a missing file", folder / "missing",
       "The program " + (folder / "missing").string() + " could not be loaded for debugging."}};
  for (const auto &each : cases) {
    SCOPED_TRACE(each.name);
    const SessionRun run = runDbgui(folder / "run", {each.program.string()}, "none.script",
                                    "default.answers", folder / "config", 10, true);
    EXPECT_NE(run.status, 0) << run.errors;
    EXPECT_NE(run.status, 124) << "still running after 10 seconds: " << run.errors;
    EXPECT_TRUE(has(run.errors, "Debug engine: " + each.said + "\n")) << run.errors;
    EXPECT_FALSE(has(run.errors, "severe")) << run.errors;
  }
}

// The local engine keeps no environment and takes no source search path:
// neither window's Options offers their dialogs, and their commands, given
// all the same, beep and leave the session as it was, with no box.
TEST(DbguiProgramRoad, EnvironmentAndSourcePathAreNotOfferedByTheLocalEngine) {
  const fs::path folder = roadFolder("settings_commands");
  fs::remove_all(folder);
  const SessionRun run = runDbgui(folder, {"dbg_basic.exe"}, "settings_commands.script",
                                  "default.answers", folder / "config");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(has(run.errors, "severe")) << run.errors;
  EXPECT_EQ(countOf(run.boxes, "box\t"), 0u) << run.boxes;
  EXPECT_EQ(countOf(run.boxes, "beep\t"), 4u) << run.boxes;
  const std::string session = stepDump(folder, "e01_session", false);
  const std::string view = stepDump(folder, "e02_view", false);
  EXPECT_TRUE(has(session, "(1536)")) << session;
  EXPECT_TRUE(has(view, "(2636)")) << view;
  for (const char *item : {"(1534)", "(1535)"})
    EXPECT_FALSE(has(session, item)) << session;
  for (const char *item : {"(2634)", "(2635)"})
    EXPECT_FALSE(has(view, item)) << view;
  // No dialog came up in front of the view.
  const std::string front = stepDump(folder, "e03_front", false);
  EXPECT_TRUE(has(front, "text=\"Disassembly: ")) << front;
}

// dbgui -i on a program built as gcc builds it by default (position
// independent): the first instruction is the dynamic loader's, in a part of
// its own that the engine reports; no severe error.
TEST(DbguiProgramRoad, TheFirstInstructionOfAPositionIndependentProgram) {
  const fs::path folder = roadFolder("pie");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path program = folder / "road_pie";
  const std::string build = "gcc -m32 -g -O0 -o '" + program.string() + "' '" +
                            sourceDir().string() + "/platform/win32/tests/debuggees/dbg_road.c'";
  ASSERT_EQ(std::system(build.c_str()), 0) << build;
  const SessionRun run = runDbgui(folder / "run", {"-i", program.string()},
                                  "first_instruction.script", "default.answers", folder / "config");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_FALSE(has(run.errors, "severe")) << run.errors;
  const std::string first = stepDump(folder / "run", "p01_first_instruction", false);
  EXPECT_TRUE(has(first, "text=\"Disassembly: ")) << first;
  EXPECT_TRUE(has(first, "item \"execution line ")) << first;
}

} // namespace
