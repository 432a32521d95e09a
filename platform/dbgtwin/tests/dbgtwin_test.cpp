// dbgtwin as a user runs it: the twin it writes, judged by objdump, readelf
// and nm; the messages, exit status and untouched folder of every input it
// refuses.
#include "dbgtwin.hpp"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string corpus(const std::string &name) {
  return std::string(std::getenv("ORX_DWARF_CORPUS_DIR")) + "/" + name;
}

std::string quoted(const std::string &text) { return "'" + text + "'"; }

struct Outcome {
  int status = 0;
  std::string out, err;
};

// dbgtwin with ARGUMENTS (already quoted), its output and error apart.
Outcome dbgtwin(const std::string &arguments, const fs::path &folder) {
  const fs::path err = folder / "dbgtwin.err";
  Outcome run;
  int status = 0;
  run.out =
      tool_output(std::string(DBGTWIN) + " " + arguments + " 2>" + quoted(err.string()), &status);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(err);
  run.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err);
  return run;
}

std::set<std::string> files_in(const fs::path &folder) {
  std::set<std::string> names;
  for (const fs::directory_entry &entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

class Dbgtwin_Test : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::path(std::getenv("ORX_TEST_TMPDIR")) /
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  // A copy of a corpus program in the test's folder.
  std::string copy_of(const std::string &name) {
    fs::copy_file(corpus(name), folder_ / name, fs::copy_options::overwrite_existing);
    return (folder_ / name).string();
  }
  fs::path folder_;
};

// Section name (as the twin keeps its first eight characters) to address,
// for the loaded sections with contents.
std::map<std::string, uint32_t> elf_sections(const std::string &elf) {
  std::map<std::string, uint32_t> out;
  std::istringstream lines(tool_output("readelf -SW " + quoted(elf)));
  std::regex row(R"(\] (\S+) +\S+ +([0-9a-f]{8}) [0-9a-f]+ ([0-9a-f]+) [0-9a-f]+ +([A-Z]*))");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row) && m[4].str().find('A') != std::string::npos &&
        m[4].str().find('T') == std::string::npos && std::stoul(m[3], nullptr, 16) != 0)
      out[m[1].str().substr(0, 8)] = uint32_t(std::stoul(m[2], nullptr, 16));
  }
  return out;
}

std::map<std::string, uint32_t> pe_sections(const std::string &pe) {
  std::map<std::string, uint32_t> out;
  std::istringstream lines(tool_output("objdump -h " + quoted(pe)));
  std::regex row(R"(^ +\d+ (\S+) +[0-9a-f]+ +([0-9a-f]+) )");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row) && m[1] != ".hll")
      out[m[1]] = uint32_t(std::stoul(m[2], nullptr, 16));
  }
  return out;
}

uint32_t start_address(const std::string &file) {
  std::smatch m;
  std::string text = tool_output("objdump -f " + quoted(file));
  std::regex start(R"(start address 0x([0-9a-f]+))");
  return std::regex_search(text, m, start) ? uint32_t(std::stoul(m[1], nullptr, 16)) : 0;
}

// The twin beside the program has its sections, entry and symbols where the
// ELF has them, for a position-independent and a fixed program alike.
TEST_F(Dbgtwin_Test, TheTwinBesideTheProgramKeepsItsLayout) {
  for (const char *name : {"list_O0", "list_static"}) {
    SCOPED_TRACE(name);
    const std::string program = copy_of(name);
    Outcome run = dbgtwin(quoted(program), folder_);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string twin = program + ".exe";
    ASSERT_TRUE(fs::is_regular_file(twin));
    EXPECT_NE(tool_output("objdump -f " + quoted(twin)).find("file format pei-i386"),
              std::string::npos);
    std::map<std::string, uint32_t> elf = elf_sections(program);
    ASSERT_FALSE(elf.empty());
    EXPECT_EQ(pe_sections(twin), elf);
    EXPECT_EQ(start_address(twin), start_address(program));
    for (const char *symbol : {"main", "sum", "push", "steps", "arr"}) {
      EXPECT_NE(nm_address(program, symbol), 0u) << symbol;
      EXPECT_EQ(nm_address(twin, symbol), nm_address(program, symbol)) << symbol;
    }
    EXPECT_EQ(files_in(folder_), (std::set<std::string>{name, std::string(name) + ".exe"}));
    fs::remove(program);
    fs::remove(twin);
  }
}

TEST_F(Dbgtwin_Test, ASecondArgumentNamesTheOutputAndTheLibraryWritesTheSame) {
  const std::string program = copy_of("records_O0");
  const std::string named = (folder_ / "named.exe").string();
  ASSERT_EQ(dbgtwin(quoted(program) + " " + quoted(named), folder_).status, 0);
  dbgtwin::Report report = dbgtwin::write_twin(program, (folder_ / "library.exe").string());
  ASSERT_TRUE(report.written) << report.error;
  EXPECT_EQ(tool_output("cmp " + quoted(named) + " " + quoted((folder_ / "library.exe").string()) +
                        " && echo same"),
            "same\n");
  EXPECT_FALSE(fs::exists(program + ".exe"));
}

// A pipe is written in order only: the twin it gets, its headers and
// directory filled in before it goes, is the one a file gets.
TEST_F(Dbgtwin_Test, ATwinThroughAPipeIsTheTwinOfAFile) {
  for (const char *name : {"records_O0", "shapes_O1", "list_static"}) {
    SCOPED_TRACE(name);
    const std::string program = copy_of(name);
    ASSERT_EQ(dbgtwin(quoted(program), folder_).status, 0);
    std::ifstream in(program + ".exe", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(file.size(), 4096u);
    const Outcome piped = dbgtwin(quoted(program) + " /dev/stdout", folder_);
    EXPECT_EQ(piped.status, 0) << piped.err;
    EXPECT_TRUE(piped.out == file)
        << "piped " << piped.out.size() << " bytes, the file " << file.size();
  }
}

// Each kind of DWARF the twin leaves out is said once, with its count, and
// the twin is written all the same.
// The kinds of DWARF of PROGRAM the twin leaves out, each said once, the twin written all the
// same.
std::set<std::string> warned_kinds(const std::string &program, const std::string &folder,
                                   size_t &count) {
  Outcome run = dbgtwin(quoted(program), folder);
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(fs::is_regular_file(program + ".exe"));
  std::istringstream lines(run.err);
  std::set<std::string> kinds;
  std::regex warning("^dbgtwin: warning: " + program + R"(: (.+) are not carried \(\d+\)$)");
  count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    std::smatch m;
    EXPECT_TRUE(std::regex_match(line, m, warning)) << line;
    EXPECT_TRUE(kinds.insert(m[1]).second) << "said twice: " << line;
  }
  return kinds;
}

TEST_F(Dbgtwin_Test, WhatIsNotCarriedIsOneWarningLineAKind) {
  size_t count = 0;
  const std::set<std::string> kinds = warned_kinds(copy_of("shapes_O1"), folder_, count);
  EXPECT_GE(count, 2u);
  EXPECT_TRUE(kinds.count("variables without a location"));
  // A location list libdw cannot read whole (gcc's DW_OP_GNU_uninit inside a range's pieces):
  // its other ranges are read, that range has no value.
  EXPECT_FALSE(kinds.count("variables whose location list cannot be read"));
  EXPECT_TRUE(kinds.count("places of variables gcc marks not yet set inside their pieces "
                          "(DW_OP_GNU_uninit before the last operation)"));
}

// Optimised code's variables are carried with their places: those whose place changes, those
// relative to a frame base that is no fixed distance from EBP.
TEST_F(Dbgtwin_Test, OptimisedCodesVariablesAreCarried) {
  size_t count = 0;
  const std::set<std::string> kinds = warned_kinds(copy_of("records_O1"), folder_, count);
  EXPECT_TRUE(kinds.count("const, volatile and restrict qualifiers"));
  for (const char *carried :
       {"variables relative to a frame base that is not EBP",
        "variables whose location changes within their scope",
        "variables in floating-point and vector registers",
        "variables relative to registers other than EBP",
        "variables at locations other than a frame offset, a register or an address",
        "places of variables computed by operations the twin does not carry"})
    EXPECT_FALSE(kinds.count(carried)) << carried;
}

TEST_F(Dbgtwin_Test, UsageOnHelpAndOnWrongArguments) {
  Outcome help = dbgtwin("--help", folder_);
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: dbgtwin PROG [OUT.exe]\n", 0), 0u) << help.out;
  for (const char *arguments : {"", "a b c", "''"}) {
    SCOPED_TRACE(arguments);
    Outcome run = dbgtwin(arguments, folder_);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind("usage: dbgtwin PROG [OUT.exe]\n", 0), 0u) << run.err;
  }
}

// Inputs that are no i386 program with DWARF: a message naming the input,
// exit status 1, and nothing new in the folder, not even a temporary file.
TEST_F(Dbgtwin_Test, BadInputsLeaveNoFile) {
  const std::string source = (folder_ / "plain.c").string();
  std::ofstream(source) << "int main(void) { return 0; }\n";
  struct Case {
    std::string name;
    std::string make; // shell command writing the input, run in the folder
    std::string message;
  } cases[] = {
      {"missing", "", "missing cannot be read: No such file or directory"},
      {"empty", ": > empty", "empty is not an ELF file"},
      {"text", "echo hello > text", "text is not an ELF file"},
      {"nodebug", "gcc -m32 -O0 -o nodebug plain.c", "nodebug has no DWARF debug information"},
      {"object.o", "gcc -m32 -g -c -o object.o plain.c", "object.o is not an i386 ELF executable"},
      {"wide", "gcc -g -o wide plain.c", "wide is not an i386 ELF executable"},
      {"truncated", "head -c 3000 " + quoted(corpus("list_O0")) + " > truncated",
       "truncated has no loaded sections"},
  };
  // An earlier twin stays as it was.
  std::ofstream(folder_ / "text.exe") << "earlier";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.make.empty()) {
      ASSERT_EQ(std::system(("cd " + quoted(folder_.string()) + " && " + c.make).c_str()), 0);
    }
    std::set<std::string> before = files_in(folder_);
    const std::string input = (folder_ / c.name).string();
    Outcome run = dbgtwin(quoted(input), folder_);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dbgtwin: " + (folder_ / c.message).string() + "\n");
    EXPECT_EQ(files_in(folder_), before);
  }
  std::ifstream earlier(folder_ / "text.exe");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(earlier), {}), "earlier");
}

// Asked for it, a program without DWARF gets a twin without debug data:
// the program's sections, entry and symbols, and the reason said.
TEST_F(Dbgtwin_Test, AProgramWithoutDwarfGetsATwinWithoutDebugDataWhenAsked) {
  std::ofstream(folder_ / "plain.c") << "int twice(int x) { return 2 * x; }\n"
                                        "int main(void) { return twice(21); }\n";
  ASSERT_EQ(std::system(("cd " + quoted(folder_.string()) +
                         " && gcc -m32 -O0 -o nodebug plain.c && gcc -m32 -g -O0 -o withdwarf "
                         "plain.c")
                            .c_str()),
            0);
  const std::string program = (folder_ / "nodebug").string();
  const std::string twin = program + ".exe";
  const std::string reason = program + " has no DWARF debug information";
  EXPECT_EQ(dbgtwin::write_twin(program, twin).error, reason);
  EXPECT_FALSE(fs::exists(twin));

  dbgtwin::Report report =
      dbgtwin::write_twin(program, twin, dbgtwin::Without_Dwarf::machine_level);
  ASSERT_TRUE(report.written) << report.error;
  EXPECT_EQ(report.without_debug_data, reason);
  EXPECT_TRUE(report.warnings.empty());
  EXPECT_EQ(dbgtwin::without_debug_data(program), reason);
  EXPECT_EQ(dbgtwin::without_debug_data((folder_ / "withdwarf").string()), "");
  EXPECT_EQ(dbgtwin::without_debug_data((folder_ / "plain.c").string()), "");

  const std::string headers = tool_output("objdump -h " + quoted(twin));
  EXPECT_NE(headers.find("file format pei-i386"), std::string::npos) << headers;
  EXPECT_EQ(headers.find(".hll"), std::string::npos) << headers;
  EXPECT_EQ(pe_sections(twin), elf_sections(program));
  EXPECT_EQ(start_address(twin), start_address(program));
  for (const char *symbol : {"main", "twice"}) {
    EXPECT_NE(nm_address(program, symbol), 0u) << symbol;
    EXPECT_EQ(nm_address(twin, symbol), nm_address(program, symbol)) << symbol;
  }
  // No debug directory: nothing for a reader to take as debug data.
  EXPECT_NE(tool_output("objdump -p " + quoted(twin)).find("Entry 6 00000000 00000000"),
            std::string::npos);
}

// The section count of a PE file's header; -1 when it cannot be read.
long pe_section_count(const std::string &pe) {
  std::ifstream in(pe, std::ios::binary);
  std::string bytes(std::istreambuf_iterator<char>(in), {});
  if (bytes.size() < 0x40)
    return -1;
  auto byte = [&](size_t at) { return static_cast<unsigned>(static_cast<uint8_t>(bytes[at])); };
  size_t header = byte(0x3c) | byte(0x3d) << 8 | byte(0x3e) << 16 | byte(0x3f) << 24;
  if (header + 8 > bytes.size() || bytes.compare(header, 4, std::string("PE\0\0", 4)) != 0)
    return -1;
  return byte(header + 6) | byte(header + 7) << 8;
}

// The header counts the twin's sections in 16 bits: a program whose twin
// would have one section more than it holds is refused, not written with
// the count wrapped.
TEST_F(Dbgtwin_Test, TheSectionCountAtTheEdgeOfItsSixteenBits) {
  std::ofstream(folder_ / "main.c") << "int main(void) { return 0; }\n";
  ASSERT_EQ(
      std::system(("cd " + quoted(folder_.string()) + " && gcc -m32 -g -O0 -no-pie -o base main.c")
                      .c_str()),
      0);
  Outcome base = dbgtwin(quoted((folder_ / "base").string()), folder_);
  ASSERT_EQ(base.status, 0) << base.err;
  const long base_sections = pe_section_count((folder_ / "base.exe").string());
  ASSERT_GT(base_sections, 1);
  for (long sections : {65535L, 65536L}) {
    SCOPED_TRACE(sections);
    {
      std::ofstream extra(folder_ / "extra.s");
      for (long i = 0; i < sections - base_sections; ++i)
        extra << ".section .x" << i << ",\"a\"\n.byte 1\n";
    }
    ASSERT_EQ(std::system(("cd " + quoted(folder_.string()) +
                           " && gcc -m32 -g -O0 -no-pie -o many main.c extra.s 2>/dev/null")
                              .c_str()),
              0);
    const std::string program = (folder_ / "many").string();
    Outcome run = dbgtwin(quoted(program), folder_);
    if (sections == 65535) {
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(pe_section_count(program + ".exe"), 65535);
      EXPECT_EQ(nm_address(program + ".exe", "main"), nm_address(program, "main"));
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err,
                "dbgtwin: " + program + ": its twin would have more than 65535 sections\n");
      EXPECT_FALSE(fs::exists(program + ".exe"));
    }
    fs::remove(program + ".exe");
  }
}

// Where two processors are allowed, two threads translate the units: the twin of a program of
// several units is the one a single processor writes, warnings and all. The C++ units declare
// classes that another unit defines (read through the program's handle by either thread), with
// virtual functions and the standard library's templates.
TEST_F(Dbgtwin_Test, ATwinWrittenOnTwoThreadsIsTheTwinOfOne) {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
  if (CPU_COUNT(&allowed) < 2)
    GTEST_SKIP() << "one processor allowed: no second thread to judge";
  cpu_set_t one;
  CPU_ZERO(&one);
  for (int cpu = 0; CPU_COUNT(&one) == 0; ++cpu)
    if (CPU_ISSET(cpu, &allowed))
      CPU_SET(cpu, &one);
  std::ofstream(folder_ / "shape.h")
      << "#include <string>\n#include <vector>\n"
         "struct Hidden;\n"
         "struct Shape { virtual ~Shape(); virtual double area() const = 0;\n"
         "  std::string name; std::vector<int> sides; Hidden *hidden = nullptr; };\n"
         "Shape *make_square(double side);\nShape *make_circle(double radius);\n";
  std::ofstream(folder_ / "square.cpp")
      << "#include \"shape.h\"\nstruct Hidden { int kept[4]; std::string why; };\n"
         "Shape::~Shape() {}\n"
         "namespace { struct Square : Shape { double side; double area() const override\n"
         "  { return side * side; } }; }\n"
         "Shape *make_square(double side) { auto *s = new Square; s->side = side;\n"
         "  s->hidden = new Hidden{{1, 2, 3, 4}, \"square\"}; return s; }\n";
  std::ofstream(folder_ / "circle.cpp")
      << "#include \"shape.h\"\n#include <map>\n"
         "namespace { struct Circle : Shape { double radius; std::map<int, std::string> notes;\n"
         "  double area() const override { return 3.14159 * radius * radius; } }; }\n"
         "Shape *make_circle(double radius) { auto *c = new Circle; c->radius = radius;\n"
         "  c->notes[1] = \"round\"; return c; }\n";
  std::ofstream(folder_ / "main.cpp")
      << "#include \"shape.h\"\n#include <memory>\n"
         "int main() { std::vector<std::unique_ptr<Shape>> all;\n"
         "  all.emplace_back(make_square(2)); all.emplace_back(make_circle(1));\n"
         "  double total = 0; for (auto &s : all) total += s->area();\n"
         "  auto twice = [&total] { return total * 2; }; return twice() > 100; }\n";
  ASSERT_EQ(std::system(("cd " + quoted(folder_.string()) +
                         " && g++ -m32 -g -O0 -o shapes main.cpp square.cpp circle.cpp")
                            .c_str()),
            0);
  std::vector<std::string> programs = {(folder_ / "shapes").string(), copy_of("shapes_O0"),
                                       copy_of("shapes_O1")};
  for (const std::string &program : programs) {
    SCOPED_TRACE(program);
    // The writer run on one of the processors, as it inherits this process's.
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    Outcome alone = dbgtwin(quoted(program) + " " + quoted(program + ".one.exe"), folder_);
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    Outcome beside = dbgtwin(quoted(program) + " " + quoted(program + ".two.exe"), folder_);
    ASSERT_EQ(alone.status, 0) << alone.err;
    ASSERT_EQ(beside.status, 0) << beside.err;
    EXPECT_EQ(beside.err, alone.err);
    EXPECT_EQ(tool_output("cmp " + quoted(program + ".one.exe") + " " +
                          quoted(program + ".two.exe") + " && echo same"),
              "same\n");
  }
}

// A twin that cannot be written leaves the folder as it was: an output that
// is the program itself, in a missing folder, below a file, or a folder.
TEST_F(Dbgtwin_Test, AnOutputThatCannotBeWrittenLeavesTheFolderAsItWas) {
  const std::string program = copy_of("list_O0");
  std::ofstream(folder_ / "file") << "a file";
  fs::create_directories(folder_ / "folder.exe");
  const std::set<std::string> before = files_in(folder_);
  struct Case {
    std::string output;
    std::string message;
  } cases[] = {
      {program, program + " is the program itself"},
      {(folder_ / "no/such/out.exe").string(),
       (folder_ / "no/such/out.exe").string() + " cannot be written: No such file or directory"},
      {(folder_ / "file/out.exe").string(),
       (folder_ / "file/out.exe").string() + " cannot be written: Not a directory"},
      {(folder_ / "folder.exe").string(),
       (folder_ / "folder.exe").string() + " cannot be written: Is a directory"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.output);
    Outcome run = dbgtwin(quoted(program) + " " + quoted(c.output), folder_);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "dbgtwin: " + c.message + "\n");
    EXPECT_EQ(files_in(folder_), before);
    EXPECT_TRUE(fs::is_empty(folder_ / "folder.exe"));
  }
  EXPECT_EQ(
      tool_output("cmp " + quoted(program) + " " + quoted(corpus("list_O0")) + " && echo same"),
      "same\n");
}

} // namespace
