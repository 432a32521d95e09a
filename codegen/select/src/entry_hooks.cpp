// Calls that open a procedure before its frame is set up. Both routines are
// declared once per unit (sym_find_or_add_external finds them again).
#include "entry_hooks.h"

#include "driver/options.h"
#include "opt/lists.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "symbols/symbol.h"

#include <cstring>

namespace {

constexpr uint8_t kSaveAll = 19;
constexpr uint8_t kSystem = 2;

IlSymbol *routine(const char *name, uint8_t linkage) {
  return sym_find_or_add_external(name, static_cast<uint16_t>(std::strlen(name)), 11, linkage, 0,
                                  16);
}

MachInsn *call_after(MachInsn *after, IlSymbol *callee) {
  MachInsn *m = mi_new(after, I_CALL);
  m->kind2 = K_LABEL;
  m->mem = mi_new_mem_operand(callee, 0);
  m->mem->alias = sel_routine_alias(callee);
  m->size = 4;
  return m;
}

const char *hook_name(const IlSymbol *proc) {
  const LinkageInfo &l = linkage_info(proc);
  bool target_w = backend_options.target == 2;
  if (l.flags & LK_FAR_RETURN)
    return "_ProfileHook16";
  // An unprototyped procedure whose caller describes the arguments.
  if ((l.flags & LK_PARM_DESCRIPTOR) && (proc->entry_flags() & 0x28) == 0x20)
    return target_w ? "__ProfileHookDROptlink32" : "_ProfileHookDROptlink32";
  return target_w ? "__ProfileHook32" : "_ProfileHook32";
}

} // namespace

ListCell *sel_routine_alias(IlSymbol *routine) {
  ListCell *cell = list_new_cell(routine);
  cell->flags = ALIAS_WRITTEN;
  return cell;
}

MachInsn *cg_profile_hook(MachInsn *after, IlSymbol *proc) {
  if (!backend_options.profiling_hooks || proc == nullptr)
    return after;
  return call_after(after, routine(hook_name(proc), kSaveAll));
}

MachInsn *cg_thunk_prolog(MachInsn *after, IlSymbol *proc) {
  if (!cg_proc_has_thunk_prolog(proc))
    return after;
  const ProcExt *p = proc->proc();
  int32_t parm_bytes = static_cast<int32_t>(p->parm_area_size);
  MachInsn *at = mi_new_const(after, I_PUSH, parm_bytes + 4);
  at->size = 4;
  // The routine is told the frame it must make room for: the parameters, a
  // fixed 80 bytes, the outgoing arguments and the locals.
  at = mi_new_const(at, I_PUSH, parm_bytes + 80 + int32_t{p->arg_bytes} + p->frame_size);
  at->size = 4;
  const char *name = backend_options.source_language == 3 ? "__ORXTHUNKPROLOG" : "__VUXThunkProlog";
  return call_after(at, routine(name, kSystem));
}
