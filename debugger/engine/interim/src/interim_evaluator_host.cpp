// Least bodies of the evaluator host until their owners land: every service
// routine answers 2 (the engine cannot answer). The
// host's factory of the evaluator manager is here too, so that the object
// that makes the manager brings the bodies the manager needs.
#include "engine_evaluator_manager.hpp"
#include "engine_host_factories.hpp"
#include "evaluator_services.hpp"

namespace {

Evaluator_Manager *process_owner = nullptr;

template <class... Args> uint16_t cannot_answer(Args...) { return 2; }

} // namespace

Evaluator_Services::Evaluator_Services(Evaluator_Manager *manager, void *program_model_root)
    : manager_(manager), program_model_root_(program_model_root) {
  process_owner = manager;
  DbgExprServiceTable &r = block_.routines;
  r.DbgExprGetTypeEntry = cannot_answer;
  r.DbgExprFindRegister = cannot_answer;
  r.DbgExprGetRegisterType = cannot_answer;
  r.DbgExprReadRegister = cannot_answer;
  r.DbgExprWriteRegister = cannot_answer;
  r.DbgExprGetSectionAddress = cannot_answer;
  r.DbgExprConvertAddress = cannot_answer;
  r.DbgExprGetSegmentedAddress = cannot_answer;
  r.DbgExprReadMemory = cannot_answer;
  r.DbgExprWriteMemory = cannot_answer;
  r.DbgExprGetContextMode = cannot_answer;
  r.DbgExprGetContextType = cannot_answer;
  r.DbgExprGetContainingContextInfo = cannot_answer;
  r.DbgExprGetModuleContext = cannot_answer;
  r.DbgExprGetNumCallStackItems = cannot_answer;
  r.DbgExprGetCallStackEntry = cannot_answer;
  r.DbgExprSearchForSymbolEntry = cannot_answer;
  r.DbgExprSearchForTypeEntry = cannot_answer;
  r.DbgExprGetContextSymbol = cannot_answer;
  r.DbgExprSymbolEntryWithinContext = cannot_answer;
  r.DbgExprGetObjectSymbolLocation = cannot_answer;
  r.DbgExprGetObjectDataLocation = cannot_answer;
  r.DbgExprTovIsObject = cannot_answer;
  r.DbgExprTovLocateWithValues = cannot_answer;
  r.DbgExprTovLocateInObject = cannot_answer;
  r.DbgExprTovLocate = cannot_answer;
  r.DbgExprTovGetClassName = cannot_answer;
  r.DbgExprSearchForSymbolList = cannot_answer;
  r.DbgExprGetBlockEntry = cannot_answer;
  r.DbgExprGetModuleBase = cannot_answer;
  r.DbgExprSearchSymbolByAddress = cannot_answer;
}

Evaluator_Services::~Evaluator_Services() {
  if (process_owner == manager_)
    process_owner = nullptr;
}

Evaluator_Manager *Evaluator_Services::owner() { return process_owner; }

void Evaluator_Services::drop_thread_stack(void *) {}

std::unique_ptr<Evaluator_Manager> make_evaluator_manager(CUL_OS_Services *os, const IString &text,
                                                          void *owner, int32_t client_type) {
  return std::make_unique<Engine_Evaluator_Manager>(os, text, owner, client_type);
}
