// The expression entries: build, validate, test, evaluate, result addresses.
#include "expression_entries.hpp"

#include "orxws20.h"

#include <cstring>

using namespace plieval;

namespace {

// One static buffer of 2 + 32768 bytes serves each DBGTESTEXPR call as the work area of
// BIT_OPERAND, so two tests must not overlap.
uint8_t testBits[kWorkBuffer];

// Parses the representation's text and evaluates it in context; the top
// operand, or null.
EXP_OPERAND *parseAndEvaluate(EXPR_INT_REP *rep, DbgContext context) {
  // Works from the kept text rather than rep->tree, so it can run any number of times on one
  // representation, whatever has happened to the scratch pool. The reset below discards this tree;
  // the operand lives on the operand stack and outlasts it.
  TXT_NODE *tree = TXT_PARSE(rep->text, rep->text_length, rep->snapshot, 0);
  if (tree == nullptr)
    return nullptr;
  POPERANDCONTEXT = context;
  EXP_OPERAND *operand = nullptr;
  uint16_t code = 1;
  ORXQEXPE(tree, rep->snapshot, &operand, &code);
  RESET_SCRATCH();
  return operand;
}

// Builds the record handed to the engine around a heap copy of the operand. The snapshot is only
// borrowed: freeing a result releases its root and the record, never the snapshot.
EXPR_RESULT *newResult(const EXP_OPERAND *operand, const CURRENT_BLK *snapshot,
                       DbgContext context) {
  auto *result = static_cast<EXPR_RESULT *>(GET_STG_ZERO(sizeof(EXPR_RESULT)));
  result->operand = keepOperand(operand);
  result->snapshot = snapshot;
  result->context = context;
  // The copy now owns what the stack entry owned, so the entry is dropped without a release;
  // releasing it too would free the same storage twice. The test also lets a caller pass an
  // operand that is not on the stack, as DBGVALIDATEEXPR does with its empty one. The depth is
  // checked first because OPERAND_AT(0) needs an entry.
  if (stackDepth() != 0 && operand == OPERAND_AT(0))
    DROP_MOVED_TOP();
  return result;
}

// Reads the first four bytes of the value in host order, or swapped. On a little-endian host the
// bytes 00 01 02 03 give 0x03020100 unswapped and 0x00010203 reversed. An operand without data
// gives 0, which DBGRESULTADDRESS reports as 65.
uint32_t firstWord(const EXP_OPERAND *operand, bool reversed) {
  if (operand->data == nullptr)
    return 0;
  uint32_t v;
  std::memcpy(&v, operand->data, 4);
  return reversed ? __builtin_bswap32(v) : v;
}

// The snapshot of a place without the program's tables: no block, no names.
CURRENT_BLK *untabledBlock() {
  // Zeroed storage leaves sfi null, and DBGEVALUATEEXPR relies on that to skip the table lookup
  // for such a representation.
  return static_cast<CURRENT_BLK *>(GET_STG_ZERO(sizeof(CURRENT_BLK)));
}

// Whether a parsed tree refers to a name (a variable or a built-in), which
// only the program's tables can resolve.
bool namesAnything(const TXT_NODE *chain) {
  // The loop covers siblings and the recursion covers nested expressions, so one name at any
  // nesting level is enough. An empty chain names nothing.
  for (const TXT_NODE *node = chain; node != nullptr; node = node->next) {
    if (node->kind == TXT_RFRNC || node->kind == TXT_LCTR || node->kind == TXT_TYPE_FUN)
      return true;
    if (node->kind == TXT_EXPRESSION && namesAnything(node->expr.first))
      return true;
  }
  return false;
}

} // namespace

namespace plieval {

EXP_OPERAND *keepOperand(const EXP_OPERAND *operand) {
  auto *copy = static_cast<EXP_OPERAND *>(GET_STG_ZERO(sizeof(EXP_OPERAND)));
  COPY_OVER_EXP(copy, operand);
  copy->flags &= static_cast<uint8_t>(~o_root); // a copy is no result's root
  return copy;
}

// Frees a result's root node, which freeing the node alone left to it.
void freeRoot(EXP_OPERAND *root) {
  if (root == nullptr)
    return;
  // The flag must be cleared first: DBGFREETREENODEINFO returns at once while it is set, and the
  // root would never be freed.
  root->flags &= static_cast<uint8_t>(~o_root);
  DBGFREETREENODEINFO(reinterpret_cast<TreeNodeInfo>(root));
}

} // namespace plieval

extern "C" {

// Returns 0 with a new representation that owns its text and snapshot, or 1 on failure.
uint16_t DBGBUILDEXPRINTREP(const char *text, DbgContext context, uint32_t, uint32_t,
                            ExprIntRep *result) {
  clearRefusal();
  return guarded("DBGBUILDEXPRINTREP", uint16_t{1}, [&]() -> uint16_t {
    PINITIALCONTEXT = context;
    POPERANDCONTEXT = context;
    SFI_RECORD *sfi = nullptr;
    const bool tabled = GET_SFI_PTR(&sfi) == 0 && sfi != nullptr;
    // Without the program's tables an expression of constants is still
    // evaluated (with the default tables); one that names anything is not.
    CURRENT_BLK *snapshot = tabled ? BUILD_CURRENT_BLK(sfi) : untabledBlock();
    if (snapshot == nullptr)
      return 1;
    const size_t length = std::strlen(text);
    // The length plus its terminator must fit 32 bits: the longest text accepted is 4294967294
    // characters, whose copy takes 4294967295 bytes.
    if (length > UINT32_MAX - 1) {
      FREE_CURRENT_BLK(snapshot);
      return 1;
    }
    TXT_NODE *tree = TXT_PARSE(text, static_cast<uint32_t>(length), tabled ? snapshot : nullptr, 0);
    // Without tables any failure, even a plain syntax error, is reported as kNoSymbolTables:
    // whatever the parser recorded is cleared first. Nulling the tree sends this case through the
    // common failure exit below.
    if (!tabled && (tree == nullptr || namesAnything(tree))) {
      clearRefusal();
      setRefusal(kNoSymbolTables);
      tree = nullptr;
    }
    if (tree == nullptr) {
      *result = nullptr;
      FREE_CURRENT_BLK(snapshot);
      return 1;
    }
    auto *rep = static_cast<EXPR_INT_REP *>(GET_STG_ZERO(sizeof(EXPR_INT_REP)));
    rep->tree = tree;
    // Remembers which scratch generation the tree belongs to, so DBGVALIDATEEXPR can tell whether
    // the pointer is still usable.
    rep->tree_resets = scratchResets();
    rep->snapshot = snapshot;
    // The extra zeroed byte terminates the text, which DBGEVALUATEEXPR hands out as its message.
    // DBGFREEEXPRINTREP must free the same length + 1.
    rep->text = static_cast<char *>(GET_STG_ZERO(length + 1));
    std::memcpy(rep->text, text, length);
    rep->text_length = static_cast<uint32_t>(length);
    *result = reinterpret_cast<ExprIntRep>(rep);
    return 0;
  });
}

// The tree is not freed here, as it belongs to the scratch pool. Results made from this
// representation may still point to its snapshot and must not use it after this call.
void DBGFREEEXPRINTREP(ExprIntRep handle) {
  guarded("DBGFREEEXPRINTREP", 0, [&] {
    EXPR_INT_REP *rep = repOf(handle);
    if (rep == nullptr)
      return 0;
    FREE_STG(rep->text, size_t{rep->text_length} + 1);
    FREE_CURRENT_BLK(rep->snapshot);
    FREE_STG(rep, sizeof(EXPR_INT_REP));
    return 0;
  });
}

// Returns 2 with a result describing the operand, or 3 with a null result when the evaluation
// yields none.
uint16_t DBGVALIDATEEXPR(ExprIntRep handle, DbgContext context, TypeResultInfo *result) {
  clearRefusal();
  return guarded("DBGVALIDATEEXPR", uint16_t{3}, [&]() -> uint16_t {
    EXPR_INT_REP *rep = repOf(handle);
    PINITIALCONTEXT = context;
    POPERANDCONTEXT = context;
    // The stored tree lives in the scratch pool: after a reset it is parsed again.
    if (rep->tree != nullptr && rep->tree_resets != scratchResets())
      rep->tree = TXT_PARSE(rep->text, rep->text_length, rep->snapshot, 0);
    EXP_OPERAND *operand = nullptr;
    EXP_OPERAND nothing{};
    uint16_t code = 1;
    if (rep->tree != nullptr)
      ORXQEXPE(rep->tree, rep->snapshot, &operand, &code);
    else
      operand = &nothing; // walks nothing: an operand of kind 0
    RESET_SCRATCH();
    // The reset has just discarded the tree, so the pointer must not survive it. A further
    // validation then finds no tree and returns 2 with an operand of kind 0.
    rep->tree = nullptr;
    if (operand == nullptr) {
      *result = nullptr;
      return 3;
    }
    *result = reinterpret_cast<TypeResultInfo>(newResult(operand, rep->snapshot, context));
    return 2;
  });
}

void DBGFREETYPERESULTINFO(TypeResultInfo info) {
  ORXINITX();
  EXPR_RESULT *result = resultOf(info);
  if (result == nullptr)
    return;
  // The root node belongs to its result and goes with it.
  freeRoot(result->operand);
  FREE_STG(result, sizeof(EXPR_RESULT));
}

// Returns 8 when any bit of the value is set, 9 when none is, and 11 when there is no value to
// test: a failed evaluation, an aggregate, or a type code of 32 or more.
uint16_t DBGTESTEXPR(ExprIntRep handle, DbgContext context) {
  clearRefusal();
  return guarded("DBGTESTEXPR", uint16_t{11}, [&]() -> uint16_t {
    EXP_OPERAND *operand = parseAndEvaluate(repOf(handle), context);
    if (operand == nullptr || operand->kind == 2 || operand->type == nullptr ||
        operand->type->arith.type >= 32)
      return 11;
    const uint8_t *bits = nullptr;
    uint32_t length = 0;
    BIT_OPERAND(operand, testBits, &bits, &length);
    POP_OPERANDS(1);
    // Whole bytes are tested, so 9 bits take 2 bytes and padding bits count as well. An empty
    // string runs no iteration and gives 9.
    for (uint32_t i = 0; i < (length + 7) / 8; ++i)
      if (bits[i] != 0)
        return 8;
    return 9;
  });
}

// Returns 32 with a result, 33 on failure, or 36 when the tables cannot be had at the moment. The
// message points into the representation's own text and lasts only as long as the representation.
uint16_t DBGEVALUATEEXPR(ExprIntRep handle, DbgContext context, EvalResultInfo *result,
                         const char **message) {
  clearRefusal();
  return guarded("DBGEVALUATEEXPR", uint16_t{33}, [&]() -> uint16_t {
    EXPR_INT_REP *rep = repOf(handle);
    PINITIALCONTEXT = context;
    POPERANDCONTEXT = context;
    // An expression of constants built without the program's tables needs none.
    if (rep->snapshot->sfi != nullptr) {
      SFI_RECORD *sfi = nullptr;
      if (GET_SFI_PTR(&sfi) != 0) {
        // The snapshot may be out of date once the tables have been unavailable, so the next call
        // that obtains them refreshes it before evaluating.
        rep->flags |= r_refresh;
        return 36;
      }
      if (sfi == nullptr)
        return 33;
      if (rep->flags & r_refresh) {
        REFRESH_CURRENT_BLK(rep->snapshot, sfi);
        rep->flags &= static_cast<uint8_t>(~r_refresh);
      } else {
        // No refresh takes the record this time, so it is released here.
        FREE_STG(sfi, sizeof(SFI_RECORD));
      }
    }
    *message = rep->text;
    EXP_OPERAND *operand = parseAndEvaluate(rep, context);
    if (operand == nullptr) {
      *result = nullptr;
      return 33;
    }
    // Must be chosen before newResult, which drops the operand's stack entry.
    const CURRENT_BLK *snapshot =
        operand->kind == 2 && operand->array_descriptor != nullptr && operand->block != nullptr
            ? operand->block
            : rep->snapshot;
    *result = reinterpret_cast<EvalResultInfo>(newResult(operand, snapshot, context));
    return 32;
  });
}

void DBGFREEEVALRESULTINFO(EvalResultInfo handle) {
  ORXINITX();
  EXPR_RESULT *result = resultOf(handle);
  if (result == nullptr)
    return;
  freeRoot(result->operand);
  FREE_STG(result, sizeof(EXPR_RESULT));
}

// An ordinary node releases all it owns. A shared one frees just its data buffer, and only if
// data_size is nonzero, since 0 marks bytes owned elsewhere. The record itself is freed in both
// cases.
void DBGFREETREENODEINFO(TreeNodeInfo handle) {
  guarded("DBGFREETREENODEINFO", 0, [&] {
    EXP_OPERAND *node = nodeOf(handle);
    // A result's root goes with its result: the engine frees both.
    if (node == nullptr || (node->flags & o_root))
      return 0;
    if (!(node->flags & o_shared))
      RELEASE_OPERAND(node);
    else if (node->data != nullptr && node->data_size != 0)
      FREE_STG(node->data, node->data_size); // an element's own value
    FREE_STG(node, sizeof(EXP_OPERAND));
    return 0;
  });
}

// Gives address 0 and code 57 whatever the arguments.
uint16_t DBGCALCSTACKITEMADDRESS(DbgContext, EvalResultInfo, TreeNodeInfo, uint32_t *address,
                                 DbgTypeId *) {
  ORXINITX();
  *address = 0;
  return 57;
}

// Evaluates the text afresh and answers 1 for references and computed values, 0 for constants,
// pseudo-variables and failures.
uint32_t DBGRESULTADDRESSPOSSIBLE(ExprIntRep handle, DbgContext context) {
  return guarded("DBGRESULTADDRESSPOSSIBLE", uint32_t{0}, [&]() -> uint32_t {
    const EXP_OPERAND *operand = parseAndEvaluate(repOf(handle), context);
    if (operand == nullptr)
      return 0;
    switch (operand->kind) {
    case 1:
      return operand->storage_class == 9 ? 0 : 1;
    case 2:
    case 3:
      return 1;
    default:
      return 0;
    }
  });
}

// Returns 61 with a nonzero address, 65 when the address is zero or the pointer cannot be read,
// and 63 when the evaluation fails.
uint16_t DBGRESULTADDRESS(ExprIntRep handle, DbgContext context, uint32_t *address) {
  return guarded("DBGRESULTADDRESS", uint16_t{63}, [&]() -> uint16_t {
    const EXP_OPERAND *operand = parseAndEvaluate(repOf(handle), context);
    if (operand == nullptr)
      return 63;
    const bool pointer = operand->type != nullptr && operand->type->arith.type == t_pointer;
    const bool reversed =
        operand->type != nullptr && (operand->type->arith.flags & f_nonnative) != 0;
    // A computed value has no storage address, so its first four bytes are taken as the address. A
    // pointer follows its own byte-order flag; any other type is always swapped.
    if (operand->kind == 3)
      *address = pointer ? firstWord(operand, reversed) : firstWord(operand, true);
    else
      *address = operand->address;
    if (*address == 0)
      return 65;
    // For a pointer variable the address wanted is the one it holds: a pointer stored at 0x1000
    // that contains 0x2000 yields 0x2000. The bytes are read from the debuggee, not from the
    // operand's local copy.
    if (operand->kind == 1 && pointer) {
      uint8_t bytes[4];
      if (readDebuggee(*address, 4, bytes)) {
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        *address = reversed ? __builtin_bswap32(v) : v;
      } else {
        *address = 0;
      }
    }
    return *address == 0 ? 65 : 61;
  });
}

} // extern "C"
