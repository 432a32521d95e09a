// The end-to-end road for optimizer tests: one corpus of codegen/e2e at a
// W-code level, through the back end run in a child of this process (so the
// phases a test installs take part), gcc -m32 and qemu-i386.
#pragma once

#include "opt_fixture.h"

#include "opt/driver.h"
#include "opt/global_walk.h"
#include "opt/walk.h"

#include "wctools/builder.h"

#include "cgtest/object_cache.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace opttest {

// Leaves the phase tables as a fresh back end has them: the first
// pass_optimizer installs the default phases.
inline void default_phases() {
  opt_phases = OptPhases{};
  global_walk_uninstall();
  for (WalkRule &rule : walk_handler_table)
    rule = nullptr;
}

// Tests on the end-to-end road that leave the phase tables clean.
class PhasesE2e : public OptFixture {
protected:
  void TearDown() override {
    opt_phases = OptPhases{};
    global_walk_uninstall();
    OptFixture::TearDown();
  }
};

inline std::string read_text_file(const std::string &path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The corpora whose programs compare themselves with their C twins.
inline const char *const self_checking_corpora[] = {
    "arithmetic",     "relations",   "shifts",   "truth",       "bytelogic",
    "const_products", "conversions", "overflow", "division_o1", "carry_values",
    "loop_sum",       "nested",      "globals",  "pressure"};

// The instructions of PROC in OBJECT as `objdump -d` shows them (Intel
// syntax, no raw bytes), each with its address.
inline std::vector<std::pair<unsigned long, std::string>> procedure_code(const std::string &object,
                                                                         const std::string &proc) {
  cgtest::RunResult dump =
      cgtest::run_program({"objdump", "-d", "--no-show-raw-insn", "-M", "intel", object},
                          cgtest::temp_dir(), {}, true, 60);
  std::istringstream in(dump.out);
  std::vector<std::pair<unsigned long, std::string>> code;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.find("<" + proc + ">:") != std::string::npos) {
      inside = true;
      continue;
    }
    if (inside && line.empty())
      break;
    if (inside)
      code.emplace_back(std::stoul(line, nullptr, 16), line);
  }
  return code;
}

// The instructions of PROC in the object of corpus NAME built at LEVEL (by
// run_corpus) for which TAKE holds.
inline int count_lines(const std::string &name, int level, const std::string &proc,
                       const std::function<bool(const std::string &)> &take) {
  std::string object =
      cgtest::temp_dir() + "/opt_e2e/" + name + "_" + std::to_string(level) + "/u.o";
  int n = 0;
  for (const auto &[address, line] : procedure_code(object, proc))
    n += take(line);
  return n;
}

// Those that contain WHAT.
inline int count_in_procedure(const std::string &name, int level, const std::string &proc,
                              const std::string &what) {
  return count_lines(name, level, proc,
                     [&](const std::string &line) { return line.find(what) != std::string::npos; });
}

// Those that match PATTERN.
inline int count_matching(const std::string &name, int level, const std::string &proc,
                          const std::regex &pattern) {
  return count_lines(name, level, proc,
                     [&](const std::string &line) { return std::regex_search(line, pattern); });
}

// What the generator CORPUS.py of a corpus prints, and with "--twin" the C
// twin its driver DRIVER includes (when it does); run in DIR once per
// process, as every level takes the same text. Null when the generator failed.
struct GeneratedCorpus {
  std::string unit;
  bool has_twin = false;
  std::string twin;
};

inline const GeneratedCorpus *generated_corpus(const std::string &corpus, const std::string &driver,
                                               const std::string &dir) {
  static std::map<std::string, GeneratedCorpus> made;
  auto found = made.find(corpus);
  if (found != made.end())
    return &found->second;
  GeneratedCorpus g;
  cgtest::RunResult unit = cgtest::run_program({"/usr/bin/python3", "-S", corpus + ".py"}, dir);
  if (unit.exit_code != 0)
    return nullptr;
  g.unit = unit.out;
  g.has_twin = read_text_file(driver).find("\"twin.h\"") != std::string::npos;
  if (g.has_twin)
    g.twin = cgtest::run_program({"/usr/bin/python3", "-S", corpus + ".py", "--twin"}, dir).out;
  return &made.emplace(corpus, std::move(g)).first->second;
}

// The object of corpus NAME's C driver DRIVER, compiled in DIR (beside the
// corpus's twin.h) once per process, or taken from the build's compile cache:
// every level links the same one. Empty, with ERROR, when it does not
// compile.
inline std::string compiled_driver(const std::string &name, const std::string &driver,
                                   const std::string &dir, std::string &error) {
  static std::map<std::string, std::string> made;
  auto found = made.find(name);
  if (found != made.end())
    return found->second;
  std::string folder = cgtest::temp_dir() + "/drivers_" + std::to_string(::getpid());
  std::filesystem::create_directories(folder);
  std::string object = folder + "/" + name + ".o";
  cgtest::RunResult cc = cgtest::compile_cached(
      cgtest::cc_cache_dir(), cgtest::CacheKey::preprocessed,
      {"gcc", "-m32", "-no-pie", "-mstackrealign", "-I.", "-c", driver, "-o", object}, dir);
  if (cc.exit_code != 0) {
    error = cc.out;
    return "";
  }
  return made.emplace(name, object).first->second;
}

// Runs corpus NAME at W-code level LEVEL after INSTALL has set up the phases
// under test; empty on success, else what failed. EDIT, when given, may
// change the unit's text (options, declarations) before it is assembled.
inline std::string run_corpus(const std::string &name, int level,
                              const std::function<void()> &install,
                              const std::function<void(std::string &)> &edit = {}) {
  namespace fs = std::filesystem;
  const char *src = std::getenv("ORX_SOURCE_DIR");
  const std::string e2e_dir = std::string(src ? src : ".") + "/codegen/e2e";
  std::string dir = cgtest::temp_dir() + "/opt_e2e/" + name + "_" + std::to_string(level);
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string corpus = e2e_dir + "/corpus/" + name;
  std::string driver = e2e_dir + "/drivers/" + name + ".c";
  std::string text;
  if (fs::exists(corpus + ".py")) {
    const GeneratedCorpus *gen = generated_corpus(corpus, driver, dir);
    if (gen == nullptr)
      return "generator";
    text = gen->unit;
    if (gen->has_twin)
      std::ofstream(dir + "/twin.h") << gen->twin;
  } else {
    text = read_text_file(corpus + ".wca");
  }
  std::smatch m;
  std::regex options("^options[^\n]*", std::regex::multiline);
  if (!std::regex_search(text, m, options))
    return "no options line";
  std::string line = m.str();
  std::string relevelled =
      std::regex_replace(line, std::regex("level=\\d"), "level=" + std::to_string(level));
  if (relevelled == line && line.find("level=") == std::string::npos)
    relevelled += " level=" + std::to_string(level);
  text.replace(static_cast<size_t>(m.position()), line.size(), relevelled);
  if (edit)
    edit(text);
  wcb::UnitFiles files = cgtest::assemble_or_fail(text);
  if (!wcb::write_files(dir + "/u", files))
    return "write";
  install();
  std::string opt = std::to_string(level > 1 ? level - 1 : 0);
  // The alarm only catches a hang: the largest corpora take tens of seconds
  // when the whole suite runs at once.
  cgtest::RunResult be = cgtest::run_backend_forked(
      {"-F", "u", "-S", "u.pli", "-T", "S", "-I", opt, "-O", "u.o"}, dir, 240);
  if (be.exit_code != 0)
    return "backend exit " + std::to_string(be.exit_code) + ": " + be.out;
  std::string error;
  std::string driver_object = compiled_driver(name, driver, dir, error);
  if (driver_object.empty())
    return "driver: " + error;
  cgtest::RunResult cc =
      cgtest::run_program({"gcc", "-m32", "-no-pie", "-mstackrealign", "-fuse-ld=gold",
                           "-Wl,-z,noexecstack", "-o", "t", driver_object, "u.o", "-lm"},
                          dir, {}, true, 60);
  if (cc.exit_code != 0)
    return "link: " + cc.out;
  cgtest::RunResult run = cgtest::run_program({"qemu-i386", "./t"}, dir, {}, true, 60);
  if (run.exit_code != 0)
    return "program exit " + std::to_string(run.exit_code);
  if (run.out.empty())
    return "no output";
  size_t bad = run.out.find("MISMATCH");
  if (bad != std::string::npos)
    return run.out.substr(bad, run.out.find('\n', bad) - bad);
  return "";
}

// Program SEED of the generator SCRIPT (codegen/e2e/SCRIPT): the W-code its
// "unit SEED UNIT_ARGS..." prints and the C twin its "twin SEED" prints. The
// script's batch mode writes those of a block of seeds from SEED on in one
// run, into a folder of this process; the block is kept here, so that the
// next seeds, and a seed asked for again, need no run. Null when the
// generator failed.
struct GeneratedProgram {
  std::string unit;
  std::string twin;
};

inline const GeneratedProgram *
generated_program(const std::string &script, const std::vector<std::string> &unit_args, int seed) {
  namespace fs = std::filesystem;
  constexpr int block = 20;
  std::string key = script;
  for (const std::string &arg : unit_args)
    key += "_" + arg;
  static std::map<std::string, std::map<int, GeneratedProgram>> blocks;
  std::map<int, GeneratedProgram> &kept = blocks[key];
  auto found = kept.find(seed);
  if (found != kept.end())
    return &found->second;
  const char *src = std::getenv("ORX_SOURCE_DIR");
  std::string gen = std::string(src ? src : ".") + "/codegen/e2e/" + script;
  std::string dir = cgtest::temp_dir() + "/generated_" + std::to_string(::getpid()) + "/" + key;
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<std::string> cmd = {"/usr/bin/python3",
                                  "-S",
                                  gen,
                                  "batch",
                                  dir,
                                  std::to_string(seed),
                                  std::to_string(seed + block - 1)};
  cmd.insert(cmd.end(), unit_args.begin(), unit_args.end());
  cgtest::RunResult run = cgtest::run_program(cmd, dir);
  kept.clear();
  for (int s = seed; run.exit_code == 0 && s < seed + block; ++s) {
    std::string base = dir + "/" + std::to_string(s);
    if (!fs::exists(base + ".unit") || !fs::exists(base + ".twin"))
      break;
    kept[s] = {read_text_file(base + ".unit"), read_text_file(base + ".twin")};
  }
  fs::remove_all(dir);
  found = kept.find(seed);
  return found != kept.end() ? &found->second : nullptr;
}

// Links DIR/t from the back end's DIR/u.o and the C twin DIR/main.c, whose
// object the build's compile cache keeps (diffgen.py's sweep compiles the
// twins alike); empty on success, else what failed. These links, as the
// corpora's, take gold: half the time of the default linker.
inline std::string link_with_twin(const std::string &dir) {
  cgtest::RunResult cc =
      cgtest::compile_cached(cgtest::cc_cache_dir(), cgtest::CacheKey::source,
                             {"gcc", "-m32", "-O0", "-w", "-c", "main.c", "-o", "main.o"}, dir);
  if (cc.exit_code != 0)
    return "twin: " + cc.out;
  cc = cgtest::run_program({"gcc", "-m32", "-O0", "-no-pie", "-w", "-fuse-ld=gold",
                            "-Wl,-z,noexecstack", "-o", "t", "main.o", "u.o"},
                           dir, {}, true, 60);
  if (cc.exit_code != 0)
    return "link: " + cc.out;
  return "";
}

// Program SEED of the generator SCRIPT (codegen/e2e/SCRIPT, asked for "unit
// SEED UNIT_ARGS..." and "twin SEED"), built after INSTALL with the back end
// and linked with its C twin; empty on success, else what failed. AREA names
// the work folder, removed when the program passed.
inline std::string run_generated_by(const std::string &script,
                                    const std::vector<std::string> &unit_args,
                                    const std::string &area, int seed,
                                    const std::function<void()> &install) {
  std::string dir = cgtest::temp_dir() + "/" + area + "/" + std::to_string(seed);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const GeneratedProgram *program = generated_program(script, unit_args, seed);
  if (program == nullptr)
    return "generator";
  std::ofstream(dir + "/main.c") << program->twin;
  wcb::UnitFiles files = cgtest::assemble_or_fail(program->unit);
  if (!wcb::write_files(dir + "/u", files))
    return "write";
  install();
  cgtest::RunResult be = cgtest::run_backend_forked(
      {"-F", "u", "-S", "u.pli", "-T", "S", "-I", "2", "-O", "u.o"}, dir, 60);
  if (be.exit_code != 0)
    return "backend exit " + std::to_string(be.exit_code) + ": " + be.out;
  std::string link = link_with_twin(dir);
  if (!link.empty())
    return link;
  cgtest::RunResult run = cgtest::run_program({"qemu-i386", "./t"}, dir, {}, true, 60);
  if (run.exit_code != 0 || run.out.find("MISMATCH") != std::string::npos || run.out.empty())
    return "program exit " + std::to_string(run.exit_code) + ": " + run.out.substr(0, 300);
  std::filesystem::remove_all(dir);
  return "";
}

// Generated program SEED of codegen/e2e/diffgen.py at W-code level 3.
inline std::string run_generated(const std::string &area, int seed,
                                 const std::function<void()> &install) {
  return run_generated_by("diffgen.py", {"3"}, area, seed, install);
}

// "function -> target" for each call in `objdump -d -r` output of OBJECT.
inline std::string calls_by_function(const std::string &object) {
  cgtest::RunResult dump =
      cgtest::run_program({"objdump", "-d", "-r", "-M", "intel", object}, cgtest::temp_dir());
  std::istringstream in(dump.out);
  std::string line, function, out;
  std::regex head("^[0-9a-f]+ <([^>]+)>:$");
  std::regex call("\\scall\\s");
  std::regex reloc("R_386_PC32\\s+(\\S+)");
  bool pending = false;
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, head)) {
      function = m[1];
      pending = false;
    } else if (std::regex_search(line, call)) {
      pending = true;
    } else if (pending && std::regex_search(line, m, reloc)) {
      out += function + " -> " + m[1].str() + "\n";
      pending = false;
    }
  }
  return out;
}

} // namespace opttest
