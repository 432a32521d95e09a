// Test support for the back end.
#include "cgtest/support.h"

#include "driver/backend.h"
#include "driver/options.h"
#include "driver/timer.h"
#include "il/transform1.h"
#include "select/translate.h"
#include "symbols/pool.h"
#include "symbols/symbol.h"
#include "wcode/inlining.h"
#include "wcode/profile.h"
#include "wcode/reader.h"
#include "wcode/statements.h"
#include "wctools/text.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cgtest {

// Records what the back end asks of its services, and gives tests the means to build and print IL
// by hand, open an assembled W-code unit and run the whole back end in a forked child. A recorder
// put in place by install answers with simple results and logs many of the requests as text, which
// tests then filter by prefix. Because services, pool, current procedure and phase timer are
// global, reset_all takes the recorder out and clears them; install has to be called again after
// it.
void RecordingServices::install() {
  set_select_services(this);
  set_machine_services(this);
  set_output_services(this);
  set_optimizer_services(this);
  set_frame_services(this);
  set_transform_services(this);
  set_prologue_services(this);
  for (int i = 0; i < 40; ++i)
    linkages_[i].inline_flags = 0x80;
}

std::vector<std::string>
RecordingServices::only(std::initializer_list<const char *> prefixes) const {
  // Keeps the order of the calls, not that of the prefixes.
  std::vector<std::string> out;
  for (const std::string &c : calls)
    for (const char *p : prefixes)
      if (c.rfind(p, 0) == 0) {
        out.push_back(c);
        // A call that fits two of the prefixes is still listed once.
        break;
      }
  return out;
}

void *RecordingServices::translate(IlNode *node) {
  log("translate " + std::string(wcp::opcode_name(node->opcode)));
  // The hook runs after the log entry, so anything it logs itself follows the "translate" line.
  if (on_translate)
    on_translate(node);
  return node; // any value: the node now has a translation
}

const LinkageDesc *RecordingServices::linkage(uint32_t index) {
  // Indexes of 40 and above share record 0.
  LinkageDesc &l = linkages_[index < 40 ? index : 0];
  static const char *const names[] = {"builtin",  "linkage1", "linkage2", "linkage3",
                                      "linkage4", "linkage5", "linkage6", "linkage7"};
  // The name is set at each request from the index as passed: 3 gives "linkage3", 8 to 39 give
  // plain "linkage".
  l.name = index < 8 ? names[index] : "linkage";
  return &l;
}

IlBlock *RecordingServices::pass_optimizer(IlBlock *first, bool prepass) {
  log(prepass ? "pass_optimizer prepass" : "pass_optimizer");
  // Notes the level in force at the time of the call, so a test can see a level changed between
  // passes. The blocks go back untouched.
  levels_seen.push_back(backend_options.opt_level);
  return first;
}

IlSymbol *RecordingServices::sym_new_temporary(IlSymbol *procedure, uint8_t data_type,
                                               int32_t size) {
  IlSymbol *t = sym_create(nullptr, 0, data_type, size, 1);
  t->parent = procedure;
  return t;
}

// The symbol's name is made from the size and the bytes, so equal constants of equal size find the
// same symbol. Without create, an unknown constant gives null; the log gets an entry only when a
// symbol is made.
IlSymbol *RecordingServices::const_pool_lookup(const uint8_t *value, int32_t size, bool create) {
  std::string name = "fc" + std::to_string(size) + "_";
  static const char hex[] = "0123456789abcdef";
  // Goes from the last byte to the first, so a little-endian value reads as a normal hex number:
  // the bytes 00 00 80 3f give "fc4_3f800000".
  for (int32_t i = size - 1; i >= 0; --i) {
    name += hex[value[i] >> 4];
    name += hex[value[i] & 15];
  }
  IlSymbol *s = sym_lookup(name.c_str(), static_cast<uint16_t>(name.size()), nullptr, false);
  if (s != nullptr || !create)
    return s;
  s = sym_create(name.c_str(), static_cast<uint16_t>(name.size()), 11, size, 6);
  s->flags |= 0x00000010; // a constant item
  log("const_pool_lookup " + name);
  return s;
}

bool RecordingServices::sym_layout_parameter(IlSymbol *, IlSymbol *parameter) {
  log("sym_layout_parameter " + std::string(sym_name_cstr(parameter)));
  return true;
}

void RecordingServices::inl_record_call(IlSymbol *, IlSymbol *callee) {
  log("inl_record_call " + std::string(sym_name_cstr(callee)));
}

void Trees::release() {
  // Newest tree first; the list is emptied afterwards, so a second call has nothing to release.
  for (auto it = trees_.rbegin(); it != trees_.rend(); ++it) {
    IlNode *tree = *it;
    if (tree->ref_count <= 0) // a root that no one links holds its own count
      tree->use_count = tree->ref_count = 1;
    il_release_node(tree, true);
  }
  trees_.clear();
}

void reset_all() {
  set_select_services(nullptr);
  set_machine_services(nullptr);
  set_output_services(nullptr);
  set_optimizer_services(nullptr);
  set_frame_services(nullptr);
  set_transform_services(nullptr);
  set_prologue_services(nullptr);
  // Comes after the services are cleared and before the resets below, which drop state that refers
  // to pool symbols.
  backend_reset();
  // Their symbols lay in the pool just given back.
  inlining_reset();
  sel_current_proc = nullptr;
  xf_reset();
  timer_destroy(&phase_timer);
  timer_construct(&phase_timer);
}

namespace {

// A symbol without a name is shown by its number, as "#12".
std::string symbol_name(const IlSymbol *s) {
  if (s->name != nullptr && s->name_length)
    return std::string(s->name, s->name_length);
  return "#" + std::to_string(s->number);
}

} // namespace

// Prints a tree in prefix form: mnemonic, symbol in brackets, value, then operands in parentheses.
// A node used twice is printed at both uses.
std::string il_print(const IlNode *n) {
  if (n == nullptr)
    return "null";
  std::string s(wcp::opcode_name(n->opcode));
  if (n->symbol != nullptr && n->opcode != 78)
    s += "[" + symbol_name(n->symbol) + "]";
  // Only these two opcodes show value1; with value1 4 the mnemonic is followed by "#4".
  if (n->opcode == 27 || n->opcode == 5)
    s += "#" + std::to_string(n->value1);
  if (n->operand_count > 0) {
    s += "(";
    for (int i = 0; i < n->operand_count; ++i) {
      if (i)
        s += ",";
      s += il_print(n->operands[i]);
    }
    s += ")";
  }
  return s;
}

// Each use adds one to both counts of the operand, so a node passed twice is counted twice. The
// operands must not be null, and the node must have room for them.
IlNode *il_link_operands(IlNode *node, std::initializer_list<IlNode *> operands) {
  int i = 0;
  for (IlNode *o : operands) {
    node->operands[i++] = o;
    ++o->use_count;
    ++o->ref_count;
  }
  node->operand_count = static_cast<uint16_t>(operands.size());
  // Needs the operands and their count in place, so it comes last.
  il_compute_height(node);
  return node;
}

IlNode *il_node(uint8_t opcode, uint8_t data_type, int32_t size,
                std::initializer_list<IlNode *> operands, IlSymbol *symbol) {
  // Makes room for at least two operands even for a leaf; the operand count itself becomes the
  // number passed.
  IlNode *x = il_new_node(opcode, static_cast<uint16_t>(std::max<size_t>(operands.size(), 2)));
  x->data_type = data_type;
  x->size = size;
  x->symbol = symbol;
  return il_link_operands(x, operands);
}

std::string il_print_list(const IlNode *first) {
  std::string out;
  for (const IlNode *s = first; s != nullptr; s = s->next)
    out += il_print(s) + "\n";
  return out;
}

std::string temp_dir() {
  const char *t = std::getenv("ORX_TEST_TMPDIR");
  return t ? t : "/tmp";
}

std::string bin_dir() {
  const char *b = std::getenv("ORX_BIN_DIR");
  return b ? b : ".";
}

void open_unit(const wcb::UnitFiles &files, const std::string &name) {
  std::string base = temp_dir() + "/" + name;
  // A failed ASSERT only leaves this function, before the file names change; the calling test goes
  // on unless it checks for a fatal failure.
  ASSERT_TRUE(wcb::write_files(base, files));
  ::unsetenv("TMP");
  for (int i = 0; i < 4; ++i)
    backend_files.inputs[i] = base + (i == 0 ? ".wh" : i == 1 ? ".wi" : i == 2 ? ".w" : ".ws");
  // A unit opened before in the same test gives back its inputs and alias
  // tables; the pool keeps its blocks (they hold the symbols made so far).
  wcode_close_inputs();
  sym_free_alias_tables();
  sym_init();
  wcode_open_inputs(backend_files.inputs);
  wc_statements_reset();
}

wcb::UnitFiles assemble_or_fail(const std::string &text) {
  wcb::UnitFiles files;
  std::string error;
  // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the
  // caller still receives the files as they are.
  EXPECT_TRUE(wcb::assemble(text, files, error)) << error;
  return files;
}

RunResult run_backend_forked(const std::vector<std::string> &args, const std::string &cwd,
                             int timeout_seconds, const std::function<void()> &in_child) {
  RunResult result;
  int pipefd[2];
  if (::pipe(pipefd) != 0)
    return result;
  // Text still buffered at the fork would be copied into the child and flushed into the pipe as if
  // the back end had printed it.
  std::fflush(stdout);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipefd[1], 1);
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    ::alarm(static_cast<unsigned>(timeout_seconds));
    if (::chdir(cwd.c_str()) != 0)
      ::_exit(126);
    ::unsetenv("TMP");
    // Clears what the test left in the child's copy of memory; the parent keeps its own state. The
    // hook runs after this, so its settings last into backend_main.
    reset_all();
    if (in_child)
      in_child();
    std::vector<std::string> full = {"backend"};
    full.insert(full.end(), args.begin(), args.end());
    // The pointers lead into the strings of `full`, which must not change from here on.
    std::vector<char *> argv;
    for (std::string &a : full)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    timer_construct(&phase_timer);
    int rc = backend_main(static_cast<int>(full.size()), argv.data());
    // _exit does not flush stdio, so the output would be lost without this.
    std::fflush(stdout);
    ::_exit(rc);
  }
  ::close(pipefd[1]);
  // The parent's write end is closed by now; otherwise reading the pipe would never reach its end.
  return collect_child(pid, pipefd[0]);
}

IlSymbol *declare_procedure(const char *name, uint8_t linkage) {
  SymDeclaration d;
  d.name = name;
  d.name_length = static_cast<uint16_t>(std::char_traits<char>::length(name));
  d.storage_class = 10;
  d.data_type = 14;
  IlSymbol *proc = sym_declare(d);
  if (proc->proc() != nullptr)
    proc->proc()->linkage = linkage;
  proc->level = 1;
  return proc;
}

std::vector<std::pair<uint32_t, std::string>> objdump_raw_i386(const std::string &file) {
  const std::filesystem::path path(file);
  RunResult r = run_program({"objdump", "-D", "-b", "binary", "-m", "i386", "-M", "intel",
                             "--no-show-raw-insn", path.filename().string()},
                            path.parent_path().string());
  EXPECT_EQ(r.exit_code, 0) << r.out;
  // Takes rows of a hex address, a colon and an instruction, so heading lines drop out. A row "a:
  // mov    eax,0x1" becomes the pair 10 and "mov eax,0x1".
  static const std::regex row("^\\s*([0-9a-f]+):\\s+(.*\\S)\\s*$");
  static const std::regex blanks("\\s+");
  std::vector<std::pair<uint32_t, std::string>> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (std::regex_match(line, m, row))
      lines.push_back({static_cast<uint32_t>(std::stoul(m[1], nullptr, 16)),
                       std::regex_replace(m[2].str(), blanks, " ")});
  }
  return lines;
}

std::string objdump_numbers(const std::string &listing) {
  // Rewrites hex numbers with an h suffix and drops leading zeros: "0ffh" becomes "0xff", and "0h"
  // keeps its one digit as "0x0".
  static const std::regex hex("\\b0*([0-9a-f]+)h\\b");
  return std::regex_replace(listing, hex, "0x$1");
}

} // namespace cgtest
