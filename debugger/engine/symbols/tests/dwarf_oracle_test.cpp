// The twins of the gcc -m32 -g corpus, as symdump reads them, against
// llvm-dwarfdump-14, nm, readelf and gdb reading the programs
// (dwarf_oracle.py says what is judged).
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>

namespace {

struct Judged {
  int status = -1;
  std::string output;
};

Judged judge(const std::string &name) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / ("oracle_" + name);
  fs::create_directories(folder);
  const std::string program = std::string(ORX_DWARF_CORPUS_DIR) + "/" + name;
  const std::string twin = (folder / (name + ".exe")).string();
  const std::string warnings = (folder / "warnings.txt").string();
  Judged judged;
  if (std::system(
          ("'" DBGTWIN "' '" + program + "' '" + twin + "' 2>'" + warnings + "'").c_str()) != 0)
    return judged;
  FILE *pipe = popen(("/usr/bin/python3 " DWARF_ORACLE " '" + program + "' '" + twin +
                      "' '" SYMDUMP "' '" + warnings + "' 2>&1")
                         .c_str(),
                     "r");
  char buffer[4096];
  for (size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) != 0;)
    judged.output.append(buffer, n);
  const int status = pipe != nullptr ? pclose(pipe) : -1;
  judged.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  fs::remove_all(folder);
  return judged;
}

class Dwarf_Oracle : public ::testing::TestWithParam<const char *> {};

// Everything agrees, and there was something of each kind to judge.
TEST_P(Dwarf_Oracle, SymdumpOfTheTwinAgreesWithTheToolsReadingTheProgram) {
  const Judged judged = judge(GetParam());
  EXPECT_EQ(judged.status, 0) << judged.output;
  std::smatch m;
  const std::regex summary(
      R"(checked (\d+) lines, (\d+) functions, (\d+) variables \((\d+) left out\), (\d+) statics, (\d+) types, (\d+) enumerators, (\d+) inlined calls, (\d+) underlying types, (\d+) pieces of inlined calls entered elsewhere)");
  ASSERT_TRUE(std::regex_search(judged.output, m, summary)) << judged.output;
  EXPECT_GE(std::stoi(m[1]), 10) << "lines";
  // leaf_main.c's one function calls nothing.
  const bool leaf = std::string(GetParam()).rfind("leaf_main", 0) == 0;
  EXPECT_GE(std::stoi(m[2]), leaf ? 1 : 2) << "functions";
  EXPECT_GE(std::stoi(m[3]), 3) << "variables";
  EXPECT_GE(std::stoi(m[5]), 1) << "statics";
  // inlined.c declares no type of its own.
  const bool inlined = std::string(GetParam()) == "inlined_O2";
  EXPECT_GE(std::stoi(m[6]), inlined ? 0 : 1) << "types";
  // Its two functions inlined into a loop, in four pieces and three.
  if (inlined) {
    EXPECT_GE(std::stoi(m[8]), 7) << "inlined calls";
    EXPECT_GE(std::stoi(m[10]), 7) << "pieces of inlined calls entered elsewhere";
  }
  // records.c declares an enumeration of four, one of them negative (int); values.c one of
  // none negative (unsigned int).
  if (std::string(GetParam()).rfind("records", 0) == 0) {
    EXPECT_GE(std::stoi(m[7]), 4) << "enumerators";
  }
  // leaf_main.c inlines three calls, one inside another, into a block of main.
  if (std::string(GetParam()) == "leaf_main_O0") {
    EXPECT_EQ(std::stoi(m[8]), 3) << "inlined calls";
  }
  if (std::string(GetParam()).rfind("records", 0) == 0 ||
      std::string(GetParam()).rfind("values", 0) == 0) {
    EXPECT_GE(std::stoi(m[9]), 1) << "underlying types";
  }
}

std::string output_of(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  char buffer[4096];
  for (size_t n; pipe != nullptr && (n = std::fread(buffer, 1, sizeof buffer, pipe)) != 0;)
    out.append(buffer, n);
  if (pipe != nullptr)
    pclose(pipe);
  return out;
}

// gcc run from a folder on a source in a sub-folder records the sub-folder as an include
// folder relative to the unit's: the twin names every source file by its whole path, as gdb
// finds it from any folder.
TEST(Dwarf_Oracle_Files, ASourceInASubFolderIsNamedByItsWholePath) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "oracle_sub_folder";
  fs::remove_all(folder);
  fs::create_directories(folder / "sub");
  {
    FILE *source = std::fopen((folder / "sub" / "main.c").c_str(), "w");
    ASSERT_NE(source, nullptr);
    std::fputs("int twice(int x) { return 2 * x; }\nint main(void) { return twice(21); }\n",
               source);
    std::fclose(source);
  }
  const std::string in = "cd '" + folder.string() + "' && ";
  ASSERT_EQ(std::system((in + "gcc -m32 -g -O0 -o prog sub/main.c").c_str()), 0);
  ASSERT_NE(output_of(in + "llvm-dwarfdump-14 --debug-line prog").find("= \"sub\""),
            std::string::npos)
      << "gcc records the sub-folder as it was named";
  ASSERT_EQ(std::system((in + "'" DBGTWIN "' prog prog.exe 2>/dev/null").c_str()), 0);
  const std::string dump = output_of(in + "'" SYMDUMP "' prog.exe");
  const std::string whole = (folder / "sub" / "main.c").string();
  const std::regex file_line(R"(^file \d+ \d+ (.*)$)", std::regex::multiline);
  int files = 0;
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), file_line);
       it != std::sregex_iterator(); ++it) {
    ++files;
    EXPECT_EQ((*it)[1].str(), whole);
  }
  EXPECT_EQ(files, 1) << dump;
  fs::remove_all(folder);
}

// Whether nm's demangled NAME is the function SHOWN: the same, or after a template function's
// return type, which the demangler gives and gdb does not.
bool names_function(const std::string &name, const std::string &shown) {
  return name == shown || (name.size() > shown.size() + 1 &&
                           name.compare(name.size() - shown.size(), shown.size(), shown) == 0 &&
                           name[name.size() - shown.size() - 1] == ' ');
}

// The functions of a C++ program as the twin names them (a procedure or a member function,
// with its name as gdb shows it) against nm's demangled symbols at the same addresses, both
// ways; a member function's class is the one its name gives; the namespaces are listed.
TEST(Dwarf_Oracle_Cxx, FunctionsAreNamedAsTheDemanglerNamesTheirSymbols) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "oracle_classes";
  fs::create_directories(folder);
  const std::string program = std::string(ORX_DWARF_CORPUS_DIR) + "/classes_O0";
  const std::string twin = (folder / "classes.exe").string();
  ASSERT_EQ(std::system(("'" DBGTWIN "' '" + program + "' '" + twin + "' 2>/dev/null").c_str()), 0);
  const std::string dump = output_of("'" SYMDUMP "' '" + twin + "'");
  fs::remove_all(folder);

  // nm's text symbols: address -> demangled names.
  std::multimap<uint32_t, std::string> symbols;
  const std::string nm = output_of("nm -C --defined-only '" + program + "'");
  const std::regex symbol(R"(^([0-9a-f]+) [TtWw] (.*)$)", std::regex::multiline);
  for (auto it = std::sregex_iterator(nm.begin(), nm.end(), symbol); it != std::sregex_iterator();
       ++it)
    symbols.emplace(static_cast<uint32_t>(std::stoul((*it)[1].str(), nullptr, 16)), (*it)[2]);
  ASSERT_GT(symbols.size(), 20u) << nm;

  // "procedure U 0xADDR 0xLEN 0xPRO NAME[ | SHOWN]", "method U 0xADDR 0xLEN 0xPRO NAME class
  // CLASS | SHOWN".
  const std::regex function(
      R"(^(procedure|method) \d+ 0x([0-9a-f]+) 0x[0-9a-f]+ 0x[0-9a-f]+ ([^|]*?)(?: class ([^|]*?))?(?: \| (.*))?$)",
      std::regex::multiline);
  std::multimap<uint32_t, std::string> records;
  int methods = 0;
  for (auto it = std::sregex_iterator(dump.begin(), dump.end(), function);
       it != std::sregex_iterator(); ++it) {
    const auto &m = *it;
    const uint32_t address = static_cast<uint32_t>(std::stoul(m[2].str(), nullptr, 16));
    const std::string shown = m[5].matched ? m[5].str() : m[3].str();
    records.emplace(address, shown);
    if (m[1] == "method") {
      ++methods;
      EXPECT_EQ(shown.rfind(m[4].str() + "::", 0), 0u) << "the class of " << shown;
    }
    if (shown == "main()")
      continue; // nm gives main unmangled
    // The static initialization of the unit's variables: nm names it after the variable
    // demangled, the twin as the DWARF names it.
    if (shown.rfind("_GLOBAL__sub_I_", 0) == 0)
      continue;
    bool found = false;
    for (auto [at, end] = symbols.equal_range(address); at != end && !found; ++at)
      found = names_function(at->second, shown);
    EXPECT_TRUE(found) << shown << " at 0x" << std::hex << address;
  }
  EXPECT_GE(methods, 20) << dump;
  EXPECT_EQ(records.count(0), 0u);
  for (const auto &[address, name] : symbols) {
    // The program's own functions; thunks have no debug data.
    if (name.find("thunk to ") != std::string::npos || name.rfind("_GLOBAL__sub_I_", 0) == 0 ||
        (name.rfind("ark::", 0) != 0 && name.rfind("(anonymous namespace)::", 0) != 0 &&
         name.find(" ark::") == std::string::npos))
      continue;
    bool found = false;
    for (auto [at, end] = records.equal_range(address); at != end && !found; ++at)
      found = names_function(name, at->second);
    EXPECT_TRUE(found) << name << " at 0x" << std::hex << address;
  }
  for (const char *name : {"ark", "ark::inner"})
    EXPECT_NE(dump.find(std::string("\nnamespace 1 ") + name + "\n"), std::string::npos) << name;
}

// Every class of a C++ program with each kind of member (two bases, one at an offset, a virtual
// base, bit fields in the class's members and in a member's unnamed structure, bools, static
// constants and a static reference, an anonymous union) as the twin lays it out against the
// DWARF; the judge itself fails on a listing with one field changed.
TEST(Dwarf_Oracle_Cxx, EveryClassIsLaidOutAsTheDwarfSays) {
  namespace fs = std::filesystem;
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "oracle_class_layouts";
  fs::create_directories(folder);
  const std::string program = std::string(ORX_DWARF_CORPUS_DIR) + "/classes_O0";
  const std::string twin = (folder / "classes.exe").string();
  ASSERT_EQ(std::system(("'" DBGTWIN "' '" + program + "' '" + twin + "' 2>/dev/null").c_str()), 0);
  const auto judge = [&](const std::string &symdump) {
    const std::string command = "/usr/bin/python3 " CLASS_ORACLE " '" + program + "' '" + twin +
                                "' '" + symdump + "' 2>&1; echo \"status $?\"";
    return output_of(command);
  };
  const std::string judged = judge(SYMDUMP);
  EXPECT_NE(judged.find("\nstatus 0\n"), std::string::npos) << judged;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(
      judged, m,
      std::regex(R"(checked (\d+) classes, (\d+) bases, (\d+) members, (\d+) static members)")))
      << judged;
  EXPECT_GE(std::stoi(m[1]), 8) << "classes";
  EXPECT_GE(std::stoi(m[2]), 4) << "bases";
  EXPECT_GE(std::stoi(m[3]), 20) << "members";
  EXPECT_GE(std::stoi(m[4]), 5) << "static members";
  // Each field of a listing changed by one: the judge names the class.
  const struct {
    const char *what, *change;
  } mutants[] = {
      {"a member's offset", R"(s/^\(member\t[0-9]*\tark::Crate\tfull\t\)24/\125/)"},
      {"a bit field's first bit", R"(s/^\(member\t[0-9]*\tark::Crate\tplace.row\t28\t\)229/\1230/)"},
      {"a base's offset", R"(s/^\(base\t[0-9]*\tark::Crate\tark::Priced\tat\t\)16/\120/)"},
      {"a virtual base's distance", R"(s/^\(base\t[0-9]*\tark::Named\tark::Shape\tvirtual\t\)12/\116/)"},
      {"a static member's value", R"(s/^\(static_member\t[0-9]*\tark::Crate\tkSlots\t\)6/\17/)"},
      {"a member's type", R"(s/^\(member\t[0-9]*\tark::Crate\tflags\t25\t-\t-\t\)bool/\1char/)"},
  };
  for (const auto &mutant : mutants) {
    SCOPED_TRACE(mutant.what);
    const fs::path wrapper = folder / "symdump.sh";
    FILE *out = std::fopen(wrapper.c_str(), "w");
    ASSERT_NE(out, nullptr);
    std::fprintf(out, "#!/bin/sh\n'%s' \"$@\" | sed '%s'\n", SYMDUMP, mutant.change);
    std::fclose(out);
    fs::permissions(wrapper, fs::perms::owner_all);
    const std::string mutated = judge(wrapper.string());
    EXPECT_NE(mutated.find("\nstatus 1\n"), std::string::npos) << mutated;
    EXPECT_NE(mutated.find("class ark::"), std::string::npos) << mutated;
  }
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Corpus, Dwarf_Oracle,
                         ::testing::Values("list_O0", "list_O1", "blocks_O0", "blocks_O1",
                                           "records_O0", "records_O1", "shapes_O0", "shapes_O1",
                                           "values_O0", "list_static", "leaf_main_O0",
                                           "leaf_main_O1", "pieces_O0", "pieces_O1", "inlined_O2"));

} // namespace
