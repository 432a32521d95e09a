// Test support for the back end: recording fakes of the later passes, an IL
// printer, unit set-up and a reset of every global.
#pragma once

#include "il/il.h"
#include "il/transforms.h"
#include "machine/machine.h"
#include "objout/output.h"
#include "opt/optimizer.h"
#include "select/select.h"
#include "symbols/frame.h"
#include "wcode/prologue.h"
#include "wctools/builder.h"

#include "cgtest/run_program.h"

#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

namespace cgtest {

// Trees a test built or got back and linked nowhere: given back by
// release(), in TearDown before reset_all gives back the pool.
class Trees {
public:
  IlNode *keep(IlNode *tree) {
    trees_.push_back(tree);
    return tree;
  }
  void release();

private:
  std::vector<IlNode *> trees_;
};

// Records every call of the later passes by name ("translate 39", "pass_peephole" ...).
class RecordingServices : public SelectServices,
                          public MachineServices,
                          public OutputServices,
                          public OptimizerServices,
                          public FrameServices,
                          public TransformServices,
                          public PrologueServices {
public:
  std::vector<std::string> calls;
  std::set<std::string> noopt;                // procedures on the no-optimisation list
  std::function<void(IlNode *)> on_translate; // runs inside translate
  bool register_result = false;               // sym_register_size answer
  int32_t frame_estimate = 0;

  void install();
  void log(const std::string &s) { calls.push_back(s); }
  // Calls whose name starts with one of the prefixes.
  std::vector<std::string> only(std::initializer_list<const char *> prefixes) const;

  // SelectServices
  void *translate(IlNode *node) override;
  void reset_procedure() override { log("reset_procedure"); }
  void pass_prologue_epilogue() override { log("pass_prologue_epilogue"); }
  void mi_list_reset() override { log("mi_list_reset"); }
  void cg_reset_frame_caches() override { log("cg_reset_frame_caches"); }
  void mi_flush_parm_cleanup() override { log("mi_flush_parm_cleanup"); }
  void mi_list_free() override { log("mi_list_free"); }
  bool tables_pending() override { return false; }
  void emit_case_tables() override { log("emit_case_tables"); }
  void emit_jump_tables() override { log("emit_jump_tables"); }
  void cg_source_file(int32_t, const char *, uint16_t) override { log("cg_source_file"); }
  void cg_set_fill_pattern(uint8_t) override { log("cg_set_fill_pattern"); }
  bool thunks_queued() override { return false; }
  void cg_emit_thunk_procs() override { log("cg_emit_thunk_procs"); }
  bool sym_register_size(const IlSymbol *, int32_t *size) override {
    if (size)
      *size = 0;
    return register_result;
  }
  bool sym_scalar_size(const IlSymbol *, int32_t *size) override {
    if (size)
      *size = 0;
    return scalar_result;
  }
  bool scalar_result = false; // sym_scalar_size answer
  uint32_t builtin_lookup(const char *, uint16_t) override { return 0; }
  const BuiltinDesc *builtin(uint32_t) override { return &builtin_; }
  const LinkageDesc *linkage(uint32_t index) override;
  uint8_t code_alignment() override { return 4; }

  // MachineServices
  void ra_init_procedure(IlSymbol *) override { log("ra_init_procedure"); }
  void pass_fix_instructions() override { log("pass_fix_instructions"); }
  void pass_peephole() override { log("pass_peephole"); }
  void pass_register_assign() override { log("pass_register_assign"); }
  void pass_scheduling(bool second) override {
    log(second ? "pass_scheduling 2" : "pass_scheduling 1");
  }
  void pass_value_tracking(bool flag) override {
    log(flag ? "pass_value_tracking 1" : "pass_value_tracking 0");
  }
  void sched_enable() override { log("sched_enable"); }
  void vreg_free_all() override { log("vreg_free_all"); }

  // OutputServices
  ObjectWriter *writer_create() override {
    log("writer_create");
    return nullptr;
  }
  void writer_destroy() override { log("writer_destroy"); }
  void emit_begin_unit(const char *) override { log("emit_begin_unit"); }
  void emit_end_unit() override { log("emit_end_unit"); }
  void emit_object() override { log("emit_object"); }
  void emit_listing() override { log("emit_listing"); }
  void lst_open_secondary(const char *) override { log("lst_open_secondary"); }
  void lst_open_primary(const char *) override { log("lst_open_primary"); }
  void lst_select_writers() override { log("lst_select_writers"); }
  void lst_write_trailer() override { log("lst_write_trailer"); }
  void lst_append_temp_secondary() override { log("lst_append_temp_secondary"); }
  void lst_append_temp_primary() override { log("lst_append_temp_primary"); }
  void lst_remove_temp_secondary() override { log("lst_remove_temp_secondary"); }
  void lst_remove_temp_primary() override { log("lst_remove_temp_primary"); }
  void finish_data_sections() override { log("finish_data_sections"); }
  void discard_temporary_files() override { log("discard_temporary_files"); }
  void set_unit_option() override { log("set_unit_option"); }
  void emit_declare_class_segments() override { log("emit_declare_class_segments"); }
  void emit_alloc_data_segments(uint32_t) override { log("emit_alloc_data_segments"); }
  void emit_alloc_code_segments(uint32_t) override { log("emit_alloc_code_segments"); }
  void dbg_control(uint32_t, const uint32_t *) override { log("dbg_control"); }

  // OptimizerServices
  IlBlock *pass_optimizer(IlBlock *first, bool prepass) override;
  bool opt_in_noopt_list(const char *name) override { return noopt.count(name) != 0; }
  // A constant item named "fc<size>_<hex bytes>" per value, made on request.
  IlSymbol *const_pool_lookup(const uint8_t *value, int32_t size, bool create) override;

  // FrameServices
  void prepare_storage(IlSymbol *) override { log("prepare_storage"); }
  void finish_storage(IlSymbol *) override { log("finish_storage"); }
  IlSymbol *sym_new_temporary(IlSymbol *procedure, uint8_t data_type, int32_t size) override;
  int32_t frame_size_estimate(IlSymbol *) override { return frame_estimate; }
  bool sym_layout_parameter(IlSymbol *, IlSymbol *parameter) override;

  // TransformServices
  void lift_calls(IlNode *, IlBlock *) override {}
  void pass_transform1(IlBlock *) override { log("pass_transform1"); }
  void pass_transform2(IlBlock *) override { log("pass_transform2"); }
  KeptProc *pass_inlining() override { return nullptr; }
  bool inl_expand_call(IlNode *, KeptProc *) override { return false; }
  void inl_record_call(IlSymbol *, IlSymbol *callee) override;

  // PrologueServices
  void emit_unit_prologue_object() override { log("emit_unit_prologue_object"); }
  void emit_unit_prologue_listing() override { log("emit_unit_prologue_listing"); }
  void emit_debug_prologue() override { log("emit_debug_prologue"); }

  // The optimisation level seen by each pass_optimizer call.
  std::vector<int> levels_seen;

private:
  BuiltinDesc builtin_{};
  LinkageDesc linkages_[40]{};
};

// Resets every global of the back end and removes registered services.
void reset_all();

// Prints a tree: opcode mnemonic, [symbol name], #value for constants, then
// the operands in order: store[c](sub(load[b],load[a])).
std::string il_print(const IlNode *node);
// Prints a statement list, one tree per line.
std::string il_print_list(const IlNode *first);
// Gives `node` the operands, one use and one reference each, and its height.
IlNode *il_link_operands(IlNode *node, std::initializer_list<IlNode *> operands);
// A new node of `opcode` with the type, size, symbol and linked operands.
IlNode *il_node(uint8_t opcode, uint8_t data_type, int32_t size,
                std::initializer_list<IlNode *> operands = {}, IlSymbol *symbol = nullptr);

// A procedure defined in the unit (class 10) of the linkage, at level 1.
IlSymbol *declare_procedure(const char *name, uint8_t linkage);

// A temporary folder of the test process.
std::string temp_dir();
// Writes the unit as TEMP/name.* and prepares the reader on it (pool,
// symbols, inputs), as Initialization does.
void open_unit(const wcb::UnitFiles &files, const std::string &name = "u");
// Assembles text (wcasm syntax) into files; fails the test on error.
wcb::UnitFiles assemble_or_fail(const std::string &text);

std::string bin_dir();
// Runs backend_main in a forked child (a fresh copy of this process): the
// program's code without the cost of starting a program. `in_child` runs
// there after the reset, before the back end (to install test services).
RunResult run_backend_forked(const std::vector<std::string> &args, const std::string &cwd,
                             int timeout_seconds = 20, const std::function<void()> &in_child = {});

// objdump's reading of FILE as raw 32-bit code: each instruction's offset
// and its text, blank runs made one blank.
std::vector<std::pair<uint32_t, std::string>> objdump_raw_i386(const std::string &file);
// A listing's hexadecimal numbers ("0ah") written as objdump writes them.
std::string objdump_numbers(const std::string &listing);

} // namespace cgtest
