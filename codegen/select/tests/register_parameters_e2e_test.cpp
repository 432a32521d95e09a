// Procedures that receive their parameters in registers, on the whole road
// (wcasm, back end, gcc -m32, qemu-i386): _Optlink, JavaInternal2 and
// ThisCall procedures with narrow, 32-bit, 64-bit and floating parameters,
// unprototyped _Optlink ones that read their caller's descriptor word (and
// _System ones, which take theirs on the stack), called by our own code
// and, where gcc has the convention, by C. On target S every procedure is
// declared with linkage 31, so the back end here runs in a child whose first
// transform gives the prefixed procedures their linkage first.
#include "cgtest/support.h"

#include "il/il.h"
#include "il/transforms.h"
#include "symbols/symbol.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Linkage by name prefix: o_ and u_ (unprototyped) _Optlink, j_
// JavaInternal2, t_ ThisCall, s_ _System.
uint8_t linkage_for(const IlSymbol *s) {
  if (s->name == nullptr || s->name_length < 2 || s->name[1] != '_')
    return 0;
  switch (s->name[0]) {
  case 'o':
  case 'u':
    return 1;
  case 'j':
    return 32;
  case 's':
    return 2;
  case 't':
    return 23;
  default:
    return 0;
  }
}

void relink_tree(IlNode *n) {
  if (n == nullptr)
    return;
  if (IlSymbol *s = n->symbol; s != nullptr && (n->opcode == 39 || n->opcode == 40)) {
    if (uint8_t l = linkage_for(s); l != 0 && s->proc() != nullptr)
      s->proc()->linkage = l;
  }
  for (int i = 0; i < n->operand_count; ++i)
    relink_tree(n->operands[i]);
}

// The first transform after the prefixed procedures and callees got their
// linkage: before their parameters are laid out and their calls made.
class Relinking final : public TransformServices {
public:
  explicit Relinking(TransformServices &real) : real_(real) {}
  void lift_calls(IlNode *statement, IlBlock *block) override {
    real_.lift_calls(statement, block);
  }
  void pass_transform1(IlBlock *first) override {
    for (IlBlock *b = first; b != nullptr; b = b == first->prev ? nullptr : b->next)
      for (IlNode *s = b->first; s != nullptr; s = s->next)
        relink_tree(s);
    real_.pass_transform1(first);
  }
  void pass_transform2(IlBlock *first) override { real_.pass_transform2(first); }
  KeptProc *pass_inlining() override { return real_.pass_inlining(); }
  bool inl_expand_call(IlNode *statement, KeptProc *callee) override {
    return real_.inl_expand_call(statement, callee);
  }
  void inl_record_call(IlSymbol *caller, IlSymbol *callee) override {
    real_.inl_record_call(caller, callee);
  }

private:
  TransformServices &real_;
};

std::string source_dir() {
  const char *src = std::getenv("ORX_SOURCE_DIR");
  return std::string(src != nullptr ? src : ".") + "/codegen/select/tests";
}

struct Road {
  std::string dir;
  std::string failure; // empty when the program printed what C computes
};

// The unit at W-code level `level` through the road.
Road run_road(int level) {
  namespace fs = std::filesystem;
  Road road;
  road.dir = cgtest::temp_dir() + "/register_parameters_" + std::to_string(level);
  fs::remove_all(road.dir);
  fs::create_directories(road.dir);
  const std::string generator = source_dir() + "/register_parameters_unit.py";
  cgtest::RunResult unit =
      cgtest::run_program({"/usr/bin/python3", generator, std::to_string(level)}, road.dir);
  cgtest::RunResult twin = cgtest::run_program({"/usr/bin/python3", generator, "--twin"}, road.dir);
  if (unit.exit_code != 0 || twin.exit_code != 0) {
    road.failure = "generator";
    return road;
  }
  std::ofstream(road.dir + "/twin.h") << twin.out;
  wcb::UnitFiles files = cgtest::assemble_or_fail(unit.out);
  if (!wcb::write_files(road.dir + "/u", files)) {
    road.failure = "write";
    return road;
  }
  std::unique_ptr<Relinking> relinking;
  std::string opt = std::to_string(level > 1 ? level - 1 : 0);
  cgtest::RunResult be = cgtest::run_backend_forked(
      {"-F", "u", "-S", "u.pli", "-T", "S", "-I", opt, "-O", "u.o", "-A", "u.asm", "-C", "u.cod"},
      road.dir, 60, [&] {
        relinking = std::make_unique<Relinking>(transform_services());
        set_transform_services(relinking.get());
      });
  if (be.exit_code != 0) {
    road.failure = "backend exit " + std::to_string(be.exit_code) + ": " + be.out;
    return road;
  }
  // The listings against the object, as for every corpus.
  cgtest::RunResult listing = cgtest::run_program(
      {"/usr/bin/python3", source_dir() + "/../../e2e/check_object.py", "u.o", "u.cod", "u.asm"},
      road.dir);
  if (listing.exit_code != 0) {
    road.failure = "listing against object: " + listing.out;
    return road;
  }
  cgtest::RunResult cc =
      cgtest::run_program({"gcc", "-m32", "-no-pie", "-mstackrealign", "-Wl,-z,noexecstack", "-I.",
                           "-o", "t", source_dir() + "/register_parameters_driver.c", "u.o"},
                          road.dir);
  if (cc.exit_code != 0) {
    road.failure = "link: " + cc.out;
    return road;
  }
  cgtest::RunResult run = cgtest::run_program({"qemu-i386", "./t"}, road.dir, {}, true, 60);
  if (run.exit_code != 0 || run.out.find("MISMATCH") != std::string::npos ||
      run.out.find(" checks") == std::string::npos)
    road.failure = "run " + std::to_string(run.exit_code) + ": " + run.out.substr(0, 2000);
  return road;
}

// The disassembly of one function of the object, one instruction text a
// line, blanks collapsed.
std::string function_code(const std::string &dir, const std::string &name) {
  cgtest::RunResult d = cgtest::run_program(
      {"objdump", "-d", "--no-show-raw-insn", "-M", "intel", "--disassemble=" + name, "u.o"}, dir);
  std::istringstream lines(d.out);
  std::string line, out;
  const std::regex insn(R"(\s+[0-9a-f]+:\s+(.*\S)\s*)");
  std::smatch m;
  while (std::getline(lines, line))
    if (std::regex_match(line, m, insn))
      out += std::regex_replace(m[1].str(), std::regex(R"(\s+)"), " ") + "\n";
  return out;
}

// The first `n` instructions of a function after `push ebp; mov ebp,esp`
// and the frame's allocation, as objdump shows them.
std::string entry_code(const std::string &dir, const std::string &name, int n) {
  std::istringstream all(function_code(dir, name));
  std::string line, out;
  int taken = 0;
  while (taken < n && std::getline(all, line)) {
    if (line == "push ebp" || line == "mov ebp,esp" || line.rfind("sub esp,", 0) == 0)
      continue;
    out += line + "\n";
    ++taken;
  }
  return out;
}

TEST(RegisterParameters, ReceivedAsCallersPassThemAtEveryLevel) {
  const struct {
    int level;
    const char *function;
    int count;
    const char *code;
  } entries[] = {
      // _Optlink: each register into its parameter's slot, which the caller
      // reserved; a 64-bit value in eax:edx, the low word of the next in ecx.
      {1, "o_mix6", 3,
       "mov DWORD PTR [ebp+0x8],eax\nmov BYTE PTR [ebp+0xc],dl\nmov WORD PTR [ebp+0x10],cx\n"},
      {1, "o_add64", 3,
       "mov DWORD PTR [ebp+0x8],eax\nmov DWORD PTR [ebp+0xc],edx\nmov DWORD PTR [ebp+0x10],ecx\n"},
      // Floating values from st(0) on, popped as they are stored.
      {1, "o_fsum", 5,
       "fstp QWORD PTR [ebp+0x8]\nmov DWORD PTR [ebp+0x10],eax\nfstp DWORD PTR [ebp+0x14]\n"
       "fstp QWORD PTR [ebp+0x18]\nfstp QWORD PTR [ebp+0x20]\n"},
      // Registers without slots: into home temporaries of the frame.
      {1, "j_mix6", 2, "mov DWORD PTR [ebp-0x4],eax\nmov BYTE PTR [ebp-0x8],dl\n"},
      // ThisCall: a 64-bit value's low word in ecx, its high word in the
      // first stack slot; both into the home temporary, high word first.
      {1, "t_add64", 3,
       "mov eax,DWORD PTR [ebp+0x8]\nmov DWORD PTR [ebp-0x4],eax\nmov DWORD PTR [ebp-0x8],ecx\n"},
      // _System passes nothing in registers.
      {1, "s_mix6", 2, "movzx eax,BYTE PTR [ebp+0xc]\nmov edx,DWORD PTR [ebp+0x8]\n"},
      // Floating values never read still leave the x87 stack.
      {3, "o_fpick", 3, "fstp st(0)\nfstp st(0)\nfstp QWORD PTR [ebp+0x18]\n"},
  };
  for (int level : {1, 2, 3}) {
    Road road = run_road(level);
    EXPECT_EQ(road.failure, "") << "level " << level;
    if (!road.failure.empty())
      continue;
    for (const auto &e : entries) {
      if (e.level == level) {
        EXPECT_EQ(entry_code(road.dir, e.function, e.count), e.code) << e.function;
      }
    }
    if (level != 1)
      continue;
    const struct {
      const char *function;
      const char *code;
    } parts[] = {
        // The callee removes ThisCall's stack arguments (the high word and b).
        {"t_add64", "ret 0xc\n"},
        // An unprototyped call leaves its descriptor after the call: eax, edx
        // and ecx carry the first three argument words, the fourth is pushed.
        {"w_u_add64", "test eax,0x540000\n"},
        // The callee reads it at its return address and walks it.
        {"u_add64", "mov ebx,DWORD PTR [ebp+0x4]\nmov ebx,DWORD PTR [ebx]\ncmp bl,0xa9\n"},
    };
    for (const auto &part : parts)
      EXPECT_NE(function_code(road.dir, part.function).find(part.code), std::string::npos)
          << part.function;
  }
}

} // namespace
