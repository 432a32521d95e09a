// The engine's expression requests: built from a text, validated once in a context (compiled,
// its type worked out without reading the debuggee) and then evaluated or tested as often as
// the engine asks, each time in a context of its choosing.
#include "eval/requests.h"

#include "eval/debug_types.h"
#include "eval/entry_points.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/load_steps.h"
#include "eval/tree_nodes.h"
#include "eval/value_conversion.h"
#include "eval/value_stack.h"
#include "readers/type_records.hpp"

#include <cstring>
#include <new>

namespace orx::cx {

namespace {

ValueStackItem *item(TypeResultInfo info) { return reinterpret_cast<ValueStackItem *>(info); }
ValueStackItem *item(EvalResultInfo info) { return reinterpret_cast<ValueStackItem *>(info); }

std::unique_ptr<char[]> copyText(const char *text) {
  const size_t n = std::strlen(text) + 1;
  std::unique_ptr<char[]> out(new (std::nothrow) char[n]);
  if (out)
    std::memcpy(out.get(), text, n);
  return out;
}

// A fresh scope record of CONTEXT for a result handed to the engine.
EvalScope *resultScope(DbgContext context) {
  std::unique_ptr<EvalScope> scope(new (std::nothrow) EvalScope);
  if (!scope)
    return nullptr;
  scope->context = context;
  return scope.release();
}

void freeResultItem(ValueStackItem *result) {
  if (!result)
    return;
  forgetTreeOwner(*result);
  std::unique_ptr<EvalScope> scope(result->scope);
  result->scope = nullptr;
  stackItemFree(ItemPtr(result));
}

// The request's scope records, swapped in while its compilation is used.
void exchangeScopes(DbgExprIntRepData &rep) {
  std::swap(scopeState().start, rep.scopes.start);
  std::swap(scopeState().chain, rep.scopes.chain);
  std::swap(scopeState().uncached, rep.scopes.uncached);
  std::swap(scopeState().madeTexts, rep.scopes.madeTexts);
}

// Frees the scope records the request kept; the request state's own stay.
void releaseRequestScopes(DbgExprIntRepData &rep) {
  ScopeState current = std::move(scopeState());
  scopeState() = std::move(rep.scopes);
  freeScopeChain();
  scopeState() = std::move(current);
  rep.scopes = ScopeState{};
  rep.startScope = nullptr;
  rep.fileScope = nullptr;
  rep.fileScopeKnown = 0;
}

// The pointer levels of ITEM's own type text above its type: one for an address taken of an
// object, which keeps the object's type; none for a function's, which stands for the function.
uint32_t addressLevels(const ValueStackItem &item, DbgContext context) {
  if (item.isAddressValue == 0)
    return 0;
  if (isPrimitive(item.typeId))
    return 1;
  const uint32_t saved = evalError();
  const void *entry = resolveTypeEntry(context, item.typeId);
  evalError() = saved;
  if (entry == nullptr)
    return 1;
  const uint32_t kind = entryKind(entry);
  const bool function =
      kind == type_routine_type || kind == type_function_type || kind == type_procedure_type;
  return function ? 0 : 1;
}

// Gives the top item the compiled type: its text built when missing, then converted when the
// texts differ. TOPTEXT receives the item's own text before the conversion.
void matchCompiledType(const char *compiled, DbgContext context, std::string *topText) {
  EvalState &s = evalState();
  if (!s.stackTop)
    return;
  if (!s.stackTop->typeText) {
    std::string text;
    const uint16_t rc =
        start_mangled_type(addressLevels(*s.stackTop, context), &text, context, s.stackTop->typeId);
    if (rc != 0) {
      evalError() = rc;
      return;
    }
    s.stackTop->setTypeText(text.c_str());
  }
  if (topText)
    *topText = s.stackTop->typeText.get();
  // Texts that differ in scope marks only, or in the value's const and volatile (which the
  // debug types have none of), name the item's own type.
  const auto unqualified = [](const char *text) {
    while (*text == 'C' || *text == 'V')
      ++text;
    return withoutScopeMarks(text);
  };
  if (unqualified(s.stackTop->typeText.get()) == unqualified(compiled))
    return;
  traceVerbose("typecastdata(%s,%s)\n", compiled, s.stackTop->typeText.get());
  ItemPtr top = stackPop();
  ItemPtr converted;
  const uint16_t rc = convertValue(*top, &converted, compiled);
  traceVerbose("typecastdata() rc = %d\n", rc);
  evalError() = rc;
  if (rc != 0)
    return;
  if (!converted) {
    evalError() = errInternal;
    return;
  }
  converted->setTypeText(compiled);
  if (compiled[0] == 'A') {
    // The array at the address: of the debug type the text was made from when it is known (an
    // array member's), else of elements the text names, in the dimensions it gives.
    const auto &made = scopeState().madeTexts;
    auto found = made.find(std::string_view(compiled));
    if (found == made.end())
      found = made.find(withoutScopeMarks(compiled));
    if (found != made.end())
      converted->typeId = found->second;
    else if (elementTypeIdFromText(&converted->typeId, compiled))
      converted->isArray = 1;
    else {
      evalError() = errNotSupported;
      return;
    }
  }
  stackPush(std::move(converted));
}

// Compiles the request's text from a fresh starting scope of CONTEXT into a new compilation,
// which replaces the request's one on success. The code of the validation table.
uint16_t compileRequest(DbgExprIntRepData &rep, DbgContext context, TypeResultInfo *result) {
  EvalState &s = evalState();
  s.validating = 1;
  uint16_t mode = 0;
  evalError() = DbgExprGetContextMode(context, &mode);
  s.contextMode = mode;
  if (evalError() != 0) {
    trace("Context failed\n");
    return 7;
  }
  traceVerbose("%s\n", rep.text.c_str());
  EvalScope *start = nullptr;
  if (makeStartScope(context, &start) != 0)
    return 7;
  s.currentContext = context;
  s.requestFlags = rep.flags;
  traceVerbose("starting scope %8.8lx\n ",
               static_cast<unsigned long>(reinterpret_cast<uintptr_t>(start)));
  if (rep.language != 1 && rep.language != 2) {
    freeScopeChain();
    scopeState() = ScopeState{};
    return 7;
  }
  auto comp = std::make_unique<FeCompilation>();
  comp->cplusplus = rep.language == 2 ? 1 : 0;
  s.cplusplus = comp->cplusplus;
  s.frontEndError = 0;
  traceVerbose(" exprBuild( %s )\n", rep.text.c_str());
  uint8_t flag = 0;
  const char *typeText = compileExpression(rep.text.c_str(), start, &flag, *comp);
  traceVerbose(" exprBuild() returned \"%s\"\n", typeText ? typeText : "");
  std::string compiled = typeText ? typeText : "";
  if (typeText == nullptr || s.frontEndError != 0) {
    if (evalError() != errNotSupported)
      freeCompilation(*comp);
    evalError() = errFrontEnd;
    trace("Validation failed\n");
  } else {
    trace("Validation succeeded : %s\n", compiled.c_str());
    traceVerbose("rc after parse =%d\n", evalError());
    if (compiled[0] == 'M') {
      trace("Member pointers aren't supported\n");
      evalError() = errNotSupported;
    } else if (compiled[0] == 'v') {
      trace("void is not a valid data type\n");
      evalError() = errInternal;
    }
  }
  if (!s.stackTop && evalError() == 0)
    evalError() = errInternal;
  // A variable kept nowhere and its parts have no address to give (an array member is its
  // elements, not an address), nor has the reference it is.
  if (evalError() == 0) {
    const uint32_t part = s.stackTop->nowhere;
    if (part == nowhere_address || part == nowhere_reference ||
        (part == nowhere_part_address && compiled[0] != 'A'))
      evalError() = errNotSupported;
  }
  std::string topText;
  if (evalError() == 0)
    matchCompiledType(compiled.c_str(), context, &topText);
  uint16_t code = 7;
  if (evalError() == 0 || evalError() == errStringLiteral) {
    ItemPtr out = stackItemNew(0);
    EvalScope *scope = out ? resultScope(context) : nullptr;
    if (out && scope) {
      ValueStackItem &top = *s.stackTop;
      out->isClassObject = compiled[0] == 'O' ? 1 : 0;
      out->typeId = top.typeId;
      out->isAddressValue = top.isAddressValue;
      out->isStringLiteral = top.isStringLiteral;
      out->isArray = top.isArray;
      out->typeText = std::move(top.typeText);
      out->isPointerFromReference =
          evalError() == 0 && compiled[0] == 'P' && topText.size() > 0 && topText[0] == 'R';
      out->scope = scope;
      out->request = &rep;
      rep.compilation = std::move(comp);
      rep.compiledType = compiled;
      releaseRequestScopes(rep);
      exchangeScopes(rep); // the request now keeps the records of this compilation
      rep.startScope = start;
      rep.fileScope = s.fileScope;
      rep.fileScopeKnown = s.fileScopeKnown;
      rep.validationContext = context;
      rep.typeResult = out.get();
      if (result)
        *result = reinterpret_cast<TypeResultInfo>(out.release());
      code = 2;
    }
  } else if (evalError() == errNotSupported) {
    code = 4;
  }
  if (code != 2) {
    comp.reset();
    freeScopeChain();
    scopeState() = ScopeState{};
  }
  stackClear();
  s.currentScope = nullptr;
  s.fileScope = nullptr;
  return code;
}

// Runs the request's compilation in CONTEXT until it needs no recompilation; the type text, or
// null. REPORT is set when a member-access check reported separately.
const char *evaluationLoop(DbgExprIntRepData &rep, DbgContext context, bool *report) {
  EvalState &s = evalState();
  trace("Start EvaluateExpr Loop\n");
  const char *typeText = nullptr;
  // A recompilation is asked for at most once a pass; a few passes bound a request that keeps
  // asking.
  bool recompiled = false;
  for (int pass = 1; pass <= 3; ++pass) {
    trace("EvaluateExpr Loop  \n");
    traceVerbose("pass %d\n ", pass);
    s.validating = 0;
    s.currentContext = context;
    evalError() = 0;
    s.frontEndError = 0;
    traceVerbose("%s\n", rep.text.c_str());
    EvalScope *start = nullptr;
    if (makeStartScope(context, &start) != 0) {
      evalError() = errInternal;
      break;
    }
    traceVerbose("starting scope %8.8lx\n ",
                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(start)));
    if (!rep.compilation) {
      evalError() = errFrontEnd;
      break;
    }
    s.currentRequest = &rep;
    s.requestFlags = rep.flags;
    s.reverseBytes = rep.reverseBytes;
    freeScopeChain();
    scopeState() = ScopeState{};
    exchangeScopes(rep);
    s.currentScope = rep.startScope;
    s.fileScope = rep.fileScope;
    s.fileScopeKnown = rep.fileScopeKnown;
    uint8_t flag = 0;
    typeText = runCompiledExpr(&flag, *rep.compilation);
    exchangeScopes(rep);
    if (evalError() != errRecompile)
      break;
    // The compiled names no longer fit the debuggee: compile again where validation did.
    stackClear();
    DbgExprIntRepData fresh;
    fresh.text = rep.text;
    fresh.language = rep.language;
    fresh.reverseBytes = rep.reverseBytes;
    fresh.flags = rep.flags;
    TypeResultInfo info = nullptr;
    if (compileRequest(fresh, rep.validationContext, &info) != 2) {
      evalError() = errFrontEnd;
      typeText = nullptr;
      break;
    }
    freeResultItem(item(info));
    fresh.typeResult = nullptr;
    std::swap(rep.compilation, fresh.compilation);
    std::swap(rep.scopes, fresh.scopes);
    std::swap(rep.startScope, fresh.startScope);
    std::swap(rep.fileScope, fresh.fileScope);
    std::swap(rep.fileScopeKnown, fresh.fileScopeKnown);
    rep.compiledType = fresh.compiledType;
    releaseRequestScopes(fresh);
    recompiled = true;
  }
  // The names were compiled again: the caller's value tree takes the offsets of now.
  if (ValueStackItem *type = rep.typeResult; recompiled && type != nullptr) {
    auto *root = static_cast<TreeNode *>(type->treeRoot);
    if (root != nullptr && root->owner == type) {
      const DbgContext saved = s.currentContext;
      s.currentContext = type->scope != nullptr ? type->scope->context : saved;
      recomputeOffsets(root);
      s.currentContext = saved;
    }
  }
  if (evalError() == errAccessReported && report)
    *report = true;
  trace("---------end EvaluateExpr Loop\n");
  return typeText;
}

} // namespace

void reportFrontEndError(const char *text, int severity, int column) {
  trace("Error   ");
  traceVerbose("Sev: %d  Col: %d  error text:\n   %s ", severity, column, text);
  trace("\n");
  evalState().frontEndError = 1;
}

uint16_t truthValue(const ValueStackItem &it) {
  EvalState &s = evalState();
  if (it.valueClass == 2) {
    uint32_t word = 0;
    unsigned char bytes[16] = {};
    const uint16_t rc = registerRead(it.reg, &word, bytes, s.currentContext);
    if (rc != 0) {
      evalError() = rc;
      return 11;
    }
    for (unsigned char b : bytes)
      if (b != 0)
        return 8;
    return word != 0 ? 8 : 9;
  }
  if (it.valueClass != 1 && it.valueClass != 3) {
    evalError() = errInternal;
    return 11;
  }
  DbgTypeId type = it.typeId;
  if (it.valueClass == 1)
    resolveTypeId(&type, it.typeId, s.currentContext);
  if (!it.value)
    return 11;
  // An address taken of an object keeps the object's type: the value is the 4-byte address.
  if (it.isAddressValue) {
    if (it.valueBytes < 4)
      return 11;
    uint32_t address = 0;
    std::memcpy(&address, it.value.get(), sizeof address);
    return address != 0 ? 8 : 9;
  }
  if (!isPrimitive(type))
    return 11;
  size_t n = 0;
  switch (type.index) {
  case 128:
  case 132:
  case codeBool:
    n = 1;
    break;
  case 129:
  case 133:
    n = 2;
    break;
  case 130:
  case 134:
  case 155:
  case 156:
    n = type.index >= 155 ? 8 : 4;
    break;
  case 136: {
    float f = 0;
    if (it.valueBytes < sizeof f)
      return 11;
    std::memcpy(&f, it.value.get(), sizeof f);
    return f != 0 ? 8 : 9;
  }
  case 137: {
    double d = 0;
    if (it.valueBytes < sizeof d)
      return 11;
    std::memcpy(&d, it.value.get(), sizeof d);
    return d != 0 ? 8 : 9;
  }
  case 138: {
    long double x = 0;
    if (it.valueBytes < 10)
      return 11;
    std::memcpy(&x, it.value.get(), 10);
    return x != 0 ? 8 : 9;
  }
  default:
    return 11;
  }
  if (it.valueBytes < n)
    return 11;
  for (size_t i = 0; i < n; ++i)
    if (it.value[i] != 0)
      return 8;
  return 9;
}

uint16_t DbgBuildExprIntRep(const char *text, DbgContext, uint32_t language, uint32_t reverseBytes,
                            ExprIntRep *result) {
  if (result == nullptr)
    return 1;
  *result = nullptr;
  std::unique_ptr<DbgExprIntRepData> rep(new (std::nothrow) DbgExprIntRepData);
  if (!rep)
    return 1;
  try {
    rep->text = std::string(text ? text : "") + ' ';
  } catch (const std::bad_alloc &) {
    return 1;
  }
  rep->language = language;
  rep->reverseBytes = reverseBytes;
  *result = rep.release();
  return 0;
}

void DbgResetExprIntRep(ExprIntRep) {}

void DbgFreeExprIntRep(ExprIntRep rep) {
  if (rep == nullptr)
    return;
  std::unique_ptr<DbgExprIntRepData> owned(rep);
  DbgFreeTreeNodeInfo(owned->rootNode);
  // The type result may outlive its request.
  if (owned->typeResult)
    owned->typeResult->request = nullptr;
  // The compilation's names refer to its scope records: it goes first.
  if (owned->compilation) {
    exchangeScopes(*owned);
    owned->compilation.reset();
    exchangeScopes(*owned);
  }
  releaseRequestScopes(*owned);
}

uint16_t DbgValidateExpr(ExprIntRep rep, DbgContext context, TypeResultInfo *result) {
  trace("DbgValidateExpr\n");
  if (result)
    *result = nullptr;
  if (rep == nullptr)
    return 7;
  const uint16_t code = compileRequest(*rep, context, result);
  trace("Validation Complete\n");
  traceVerbose("rc =%d\n", code);
  return code;
}

void DbgFreeTypeResultInfo(TypeResultInfo info) {
  trace("DbgFreeTypeResultInfo\n");
  ValueStackItem *it = item(info);
  if (it && it->request)
    static_cast<DbgExprIntRepData *>(it->request)->typeResult = nullptr;
  freeResultItem(it);
}

uint16_t DbgTestExpr(ExprIntRep rep, DbgContext context) {
  trace("DbgTestExpr\n");
  if (rep == nullptr)
    return 11;
  EvalState &s = evalState();
  bool report = false;
  const char *typeText = evaluationLoop(*rep, context, &report);
  if (typeText == nullptr || s.frontEndError != 0) {
    if (evalError() == 0)
      evalError() = errFrontEnd;
    trace("Test failed\n");
  } else {
    trace("Test succeeded : %s\n", typeText);
  }
  if (!s.stackTop)
    evalError() = errInternal;
  if (s.divideByZero != 0)
    evalError() = errDivideByZero;
  // A division by zero leaves an item without value: it stays a division by zero.
  if (evalError() != errInternal && evalError() != errDivideByZero && s.stackTop &&
      (!s.stackTop->value || s.valueMissing != 0) && s.stackTop->valueClass != 2)
    evalError() = errNotAvailable;
  uint16_t code = 11;
  switch (evalError()) {
  case errNone:
  case errStringLiteral:
    code = truthValue(*s.stackTop);
    break;
  case errNotSupported:
    code = 10;
    break;
  case errDivideByZero:
    code = 12;
    break;
  case errNotAvailable:
    code = 13;
    break;
  default:
    break;
  }
  stackClear();
  s.currentScope = nullptr;
  s.fileScope = nullptr;
  trace("Test Complete\n");
  return code;
}

uint16_t DbgEvaluateExpr(ExprIntRep rep, DbgContext context, EvalResultInfo *result,
                         const char **message) {
  trace("DbgEvaluateExpr\n");
  if (result)
    *result = nullptr;
  if (rep == nullptr)
    return 33;
  EvalState &s = evalState();
  static std::string requestText;
  bool report = false;
  const char *typeText = evaluationLoop(*rep, context, &report);
  const std::string compiled = typeText ? typeText : "";
  if (typeText == nullptr || s.frontEndError != 0) {
    evalError() = errFrontEnd;
    trace("Evaluation failed\n");
  } else {
    trace("Evaluation succeeded : %s\n", typeText);
    traceVerbose("rc after parse =%d\n", evalError());
  }
  if (!s.stackTop && evalError() == 0)
    evalError() = errInternal;
  if (report)
    evalError() = errAccessReported;
  std::string topText;
  if (evalError() == 0) {
    matchCompiledType(compiled.c_str(), context, &topText);
    if (s.stackTop && s.stackTop->typeText)
      traceVerbose("stack_top %s\n", s.stackTop->typeText.get());
  }
  if (s.divideByZero != 0)
    evalError() = errDivideByZero;
  if (evalError() == errNotAvailable) {
    if (!s.stackTop)
      stackPush(stackItemNew(0));
    else
      evalError() = errInternal;
  }
  ValueStackItem *out = nullptr;
  bool keepValue = false;
  uint32_t size = 0;
  const uint32_t e = evalError();
  if ((e == errNone || e == errStringLiteral || e == errNotAvailable) && s.stackTop) {
    ValueStackItem &top = *s.stackTop;
    // An object of an incomplete class in memory has no bytes to hold.
    const bool sizeless = top.valueClass == 1 && top.isAddressValue == 0 &&
                          typeSize(0, context, top.typeId) == 0 && !isPrimitive(top.typeId);
    if (s.valueMissing != 0 || (!top.value && top.valueClass != 2 && !sizeless)) {
      evalError() = errNotAvailable;
    } else if (top.valueClass == 3) {
      size = top.size;
      keepValue = true;
    } else if (s.wantValueCopy != 0) {
      size = typeSize(0, context, top.typeId);
      keepValue = true;
    }
    ItemPtr made = stackItemNew(keepValue ? size : 0);
    EvalScope *scope = made ? resultScope(context) : nullptr;
    if (!made || !scope) {
      delete scope;
      evalError() = errInternal;
    } else {
      made->valueClass = top.valueClass;
      made->isStringLiteral = top.isStringLiteral;
      made->isAddressValue = top.isAddressValue;
      made->typeId = top.typeId;
      made->size = top.size;
      made->reg = top.reg;
      made->address = top.address;
      made->isArray = top.isArray;
      made->treeRoot = top.treeRoot;
      if (keepValue && top.value)
        std::memcpy(made->value.get(), top.value.get(), std::min(size, top.valueBytes));
      if (!keepValue)
        made->dropValue();
      made->scope = scope;
      out = made.release();
    }
  }
  uint16_t code = 33;
  switch (evalError()) {
  case errNone:
  case errStringLiteral:
    if (evalError() == errNone && compiled[0] == 'P' && !topText.empty() && topText[0] == 'R')
      out->isPointerFromReference = 1;
    else if (compiled[0] == 'O')
      out->isClassObject = 1;
    code = 32;
    break;
  case errNotSupported:
    code = 34;
    break;
  case errDivideByZero:
    code = 35;
    break;
  case errNotAvailable:
    code = out ? 39 : 33;
    break;
  case errAccessRefused:
    code = 58;
    break;
  case errAccessReported:
    code = 59;
    break;
  default:
    break;
  }
  traceVerbose("rc =%d\n", code);
  if ((code == 32 || code == 39) && out) {
    out->typeText = copyText(compiled.c_str());
    if (!out->typeText) {
      freeResultItem(out);
      code = 33;
    } else {
      requestText = rep->text;
      out->resultCode = code;
      out->request = rep;
      if (result)
        *result = reinterpret_cast<EvalResultInfo>(out);
      else
        freeResultItem(out);
      if (message)
        *message = requestText.c_str();
      code = 32;
    }
  } else {
    freeResultItem(out);
  }
  stackClear();
  s.currentScope = nullptr;
  s.fileScope = nullptr;
  trace("Evaluation Complete\n");
  traceVerbose("rc =%d\n", code);
  return code;
}

void DbgFreeEvalResultInfo(EvalResultInfo result) {
  trace("DbgFreeEvalResultInfo\n");
  freeResultItem(item(result));
}

} // namespace orx::cx
