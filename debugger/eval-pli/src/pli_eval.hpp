// The PL/I expression evaluator's shared declarations: the exported cells and
// routines, the storage pools, failure reporting, the guarded-entry frame and
// the debuggee snapshot. The evaluator runs on the engine's request thread, one
// entry at a time; its state is process-wide and unlocked.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#define PLIEVAL_EXPORT __attribute__((visibility("default")))

// ---- Exported cells (C names as the engine and tools see them)
extern "C" {
PLIEVAL_EXPORT extern DbgExprServiceTable *SERVICEROUTINEPOINTER;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprReadMemory) DBGEXPRREADMEMORY;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprWriteMemory) DBGEXPRWRITEMEMORY;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprGetContextType) DBGEXPRGETCONTEXTTYPE;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprGetContainingContextInfo)
    DBGEXPRGETCONTAININGCONTEXTINFO;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprGetNumCallStackItems)
    DBGEXPRGETNUMCALLSTACKITEMS;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprGetCallStackEntry)
    DBGEXPRGETCALLSTACKENTRY;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprSearchForSymbolEntry)
    DBGEXPRSEARCHFORSYMBOLENTRY;
PLIEVAL_EXPORT extern decltype(DbgExprServiceTable::DbgExprSymbolEntryWithinContext)
    DBGEXPRSYMBOLENTRYWITHINCONTEXT;
PLIEVAL_EXPORT extern DbgContext PINITIALCONTEXT;
PLIEVAL_EXPORT extern DbgContext POPERANDCONTEXT;
PLIEVAL_EXPORT extern void *EXP_CTL_OPA;
PLIEVAL_EXPORT extern uint32_t TYPES[5];
PLIEVAL_EXPORT extern uint32_t REPS[2];
// Indexed by engine type code - 1.
PLIEVAL_EXPORT extern uint16_t CRT_TYPEDEFAULTS[DBG_TYPE_CODE_LAST];

// ---- Entries
DbgInitializeEntry plieval_fill_table(DbgEvaluatorTable *table);
uint16_t DBGINITIALIZE(DbgEvaluatorTable *table, DbgExprServiceTable *services);
void DBGTERMINATE();
int32_t DBGRESETEXPRINTREP();
uint16_t DBGQUERYTYPES(uint32_t *count, const uint32_t **types, uint32_t language_index);
uint16_t DBGQUERYTYPEREPRESENTATIONS(uint32_t type_code, uint32_t *count,
                                     const uint32_t **representations);
uint16_t DBGSETDEFAULTREP(uint16_t type_code, uint16_t representation);
uint16_t DBGQUERYRESULTTYPE(TypeResultInfo info, TreeNodeInfo node, uint16_t *count,
                            const uint16_t **kinds, const uint16_t **representations,
                            uint16_t *default_position, const char **type_name);

struct CURRENT_BLK;
struct SFI_RECORD;
PLIEVAL_EXPORT uint16_t GET_SFI_PTR(SFI_RECORD **result);
PLIEVAL_EXPORT void FREE_CURRENT_BLK(CURRENT_BLK *block);
}

namespace plieval {

// ---- Storage pools
enum Pool : int { keep_pool = 0, scratch_pool = 1 };
constexpr uint32_t kKeepFirstArea = 1024000;
constexpr uint32_t kScratchFirstArea = 61440;
constexpr uint32_t kAreaHeader = 24;

bool INIT_STG();
void *GET_STG(size_t size, int pool);
void *GET_STG_ZERO(size_t size);
// A zero-filled keep-pool block that stays when a failed entry gives back what
// it took (interned texts, which every later call may share).
void *GET_STG_KEPT(size_t size);
void *GET_SCRATCH_ZERO(size_t size);
void FREE_STG(void *block, size_t size);
void RESET_SCRATCH();
void FREE_ALL_STG();

// What the tests look at: the areas of a pool, newest first, and their free blocks.
struct PoolBlock {
  uint32_t offset; // from the area's start
  uint32_t size;
};
struct PoolAreaView {
  const void *start;
  uint32_t size;
  std::vector<PoolBlock> free_blocks;
};
std::vector<PoolAreaView> poolAreas(int pool);
// Bytes of all areas of a pool, and the bytes given out of it.
size_t poolAreaBytes(int pool);
size_t poolUsedBytes(int pool);
// Bytes of the keep pool taken by GET_STG_KEPT (never given back singly).
size_t poolKeptBytes();
// Counts FREE_ALL_STG calls and scratch resets, so that what points into a
// pool can tell it was emptied.
uint32_t poolGeneration();
uint32_t scratchResets();
// Makes the heap refuse areas once this many bytes are held by both pools (0: no limit).
void setHeapLimit(size_t bytes);

// Blocks of the keep pool taken while a guarded entry runs, given back when a
// condition ends it.
size_t journalMark();
void journalCommit(size_t mark);
void journalRollback(size_t mark);
// A block the current entry links into lasting state: it stays taken however
// the entry ends.
void journalForget(void *block);

// ---- Failures
// The message hook: keeps the last number for the tests; nothing reaches the engine.
void REPORT_MESSAGE(int number);
int lastMessage();
// The numbers reported since the log was cleared (the first 256 of them).
const std::vector<int> &messageLog();
void clearMessageLog();
void SET_INSERT_TEXT(int n, const void *varying);
void SET_INSERT_INT(int n, int32_t value);
void SET_INSERT_COUNT(int n);
int32_t insertCount();
std::string insertText(int n);
// Reports number (when not 0) and raises EXP_ESCAPE; does not return.
[[noreturn]] void fail(int number);
[[noreturn]] void failWith(int number, std::string_view insert1);
// The refusal of the latest request: the number of the failure that ended
// it (0: none named), and its text with the inserts ("" without one).
// kNoSymbolTables: the location has no _SFI to reach the tables through;
// kHeldInRegister: an assignment whose variable the code keeps in a register.
constexpr int kNoSymbolTables = 1;
constexpr int kHeldInRegister = 2;
// The run-time conditions an evaluation can raise, each with a text of its cause.
constexpr int kZeroDivide = 3;
constexpr int kFixedOverflow = 4;
constexpr int kSize = 5;
constexpr int kConversion = 6;
constexpr int kOverflow = 7;
constexpr int kUnderflow = 8;
constexpr int kStringSize = 9;
// What the evaluator does not take, named: a built-in function it does not
// evaluate (insert 1 its name) and the power operator.
constexpr int kBuiltinNotEvaluated = 10;
constexpr int kPowerNotEvaluated = 11;
// Ends the evaluation of a built-in the evaluator does not take (an escape
// without a message number), naming it; does not return.
[[noreturn]] void refuseBuiltin(std::string_view name);
// The refusal of the run-time condition CODE (its code in the run time), 0 for one that names no
// cause of its own (the evaluator's own escape).
int conditionRefusal(uint8_t code);
void clearRefusal();
void setRefusal(int number);
int lastRefusal();
const char *failureText(int number);
std::string refusalText();
// How many times the lexer or the evaluation reported number.
uint32_t reportCount(int number);
// Raises EXP_NEGLEN; does not return.
[[noreturn]] void raiseNegativeLength();
// A VARYING length prefix (16 bits, big-endian when big_endian) that is
// negative raises EXP_NEGLEN.
void CHECK_VARYING_LENGTH(const void *data, uint8_t string_class, uint8_t flags);

// ---- Guarded entries
// Enters the run time and runs body under a catch-all ON-unit: failure when a
// condition ended it (and the keep-pool blocks the body took are given back).
using GuardBody = void (*)(void *context);
bool runGuarded(std::string_view name, GuardBody body, void *context);

template <class R, class Fn> R guarded(std::string_view name, R failure, Fn &&fn) {
  struct Call {
    Fn &fn;
    R result;
  } call{fn, failure};
  const bool done = runGuarded(
      name,
      [](void *c) {
        auto *call = static_cast<Call *>(c);
        call->result = call->fn();
      },
      &call);
  return done ? call.result : failure;
}

// ---- Debuggee access (little-endian 32-bit words of copied debuggee data)
inline uint32_t word(const void *bytes, size_t index) {
  uint8_t b[4];
  std::memcpy(b, static_cast<const uint8_t *>(bytes) + 4 * index, 4);
  return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}
void setWord(void *bytes, size_t index, uint32_t value);
// Reads length bytes at address with POPERANDCONTEXT; false when the read failed or was short.
bool readDebuggee(uint32_t address, uint32_t length, void *buffer, uint16_t *code = nullptr);

} // namespace plieval
