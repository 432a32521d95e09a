// The embedded front end: its start and stop, and the compilation of one expression text that
// is then generated onto the value stack as often as it is evaluated.
#include "eval/front_end_embedding.h"

#include "driver/fe_driver.h"
#include "driver/fe_listing.h"
#include "driver/fe_messages.h"
#include "eval/eval_scope.h"
#include "eval/eval_services.h"
#include "eval/eval_steps.h"
#include "eval/requests.h"
#include "fe/fe_block_scope.h"
#include "fe/fe_diagnostics.h"
#include "fe/fe_expr.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_message_text.h"
#include "fe/fe_option_receiver.h"
#include "fe/fe_options.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_symbol_source.h"
#include "fe/fe_token.h"
#include "fe/fe_type.h"
#include "pp/pp_input.h"
#include "readers/debug_records.hpp"

#include <cctype>
#include <clocale>
#include <memory>
#include <stdexcept>

namespace orx::cx {

namespace {

// Bit of a node's flags that the compiler is told of.
constexpr uint32_t kReportedFlag = 0x40;

struct FrontEnd {
  fe::FeIdentTables tables;
  std::unique_ptr<FeDriver> driver;
  fe::FeTokenList tokens;
  uint32_t keywordMode = 1;
  std::string resultText;
  FeCompilation *reporting = nullptr; // where the front end's errors go
};

std::unique_ptr<FrontEnd> &frontEnd() {
  static std::unique_ptr<FrontEnd> session;
  return session;
}

// Numbers are read and written with a period whatever the debugger's locale.
const bool kNumericLocale = [] {
  std::setlocale(LC_NUMERIC, "C");
  return true;
}();

std::string &refusal() {
  static std::string text;
  return text;
}

// The messages that name what the evaluator does not take: a store, an assignment, a call.
bool namesWhatIsNotTaken(int number) { return number == 3347 || number == 3348 || number == 3349; }

// The message's text, without the place and severity the front end puts before it
// ("(1:7) : (E) ") and with single blanks between its words.
std::string messageText(const fe::FeDiagnostic &d) {
  const size_t place = d.line.find(") : (");
  const size_t text = place == std::string::npos ? place : d.line.find(") ", place + 5);
  const std::string line = text == std::string::npos ? d.line : d.line.substr(text + 2);
  std::string out;
  for (const char c : line)
    if (!std::isspace(static_cast<unsigned char>(c)))
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

void noteDiagnostic(const fe::FeDiagnostic &d) {
  // A message held back while the compilation ran comes when it is flushed.
  if (d.level >= 8 && refusal().empty() && namesWhatIsNotTaken(d.number))
    refusal() = messageText(d);
  FrontEnd *f = frontEnd().get();
  if (!f || !f->reporting || d.level < 8)
    return;
  reportFrontEndError(d.line.c_str(), static_cast<int>(d.level), d.column1);
  if (f->reporting->firstMessage != 0)
    return;
  f->reporting->firstMessage = d.number;
  f->reporting->firstMessageText = d.line;
}

// Installs COMP's identifier table (a fresh one on first use) and answers the one it replaced.
fe::FeTable::State enterIdentTable(FrontEnd &f, FeCompilation &comp) {
  fe::FeTable::State own{comp.identCount, static_cast<fe::FeTableEntry **>(comp.identBuckets)};
  if (own.buckets == nullptr)
    own = fe::FeTable::newState(256);
  return f.tables.idents.exchangeState(own);
}

void leaveIdentTable(FrontEnd &f, FeCompilation &comp, fe::FeTable::State previous) {
  const fe::FeTable::State own = f.tables.idents.exchangeState(previous);
  comp.identBuckets = own.buckets;
  comp.identCount = own.count;
}

// Generates the root for its value; the result type's text, or null.
const char *generateRoot(FrontEnd &f, FeCompilation &comp, uint8_t *flag) {
  fe::FeExpr *root = comp.holder;
  if (!root || !root->type)
    return nullptr;
  fe::FeExprRef hold(root);
  root->generate(1);
  if (flag)
    *flag = (root->flags & kReportedFlag) ? 1 : 0;
  if (comp.firstMessage != 0)
    return nullptr;
  // The evaluator's type texts are the encoded ones of external names.
  const char *text = root->type->encodedName(1);
  f.resultText = text ? text : "";
  return f.resultText.c_str();
}

// Keeps the state of one compilation in the front end's globals while it is used.
class Entered {
public:
  Entered(FrontEnd &f, FeCompilation &comp)
      : f_(f), comp_(comp), previous_(enterIdentTable(f, comp)) {
    // Records made for another compilation name that one's identifiers.
    fe::feMadeRecordsForget();
    f_.reporting = &comp;
    fe::feParserContext().currentScope = comp.feScope;
    fe::feGlobalSymbolSource() = reinterpret_cast<fe::FeSymbolNode *>(scopeFilescope());
  }
  ~Entered() {
    fe::feParserContext().currentScope = nullptr;
    fe::feGlobalSymbolSource() = nullptr;
    f_.reporting = nullptr;
    fe::feMadeRecordsForget();
    leaveIdentTable(f_, comp_, previous_);
  }
  Entered(const Entered &) = delete;
  Entered &operator=(const Entered &) = delete;

private:
  FrontEnd &f_;
  FeCompilation &comp_;
  fe::FeTable::State previous_;
};

} // namespace

FeCompilation::~FeCompilation() { freeCompilation(*this); }

uint16_t feStart() {
  feShutdown();
  auto f = std::make_unique<FrontEnd>();
  fe::feSetIdentTables(&f->tables);
  fe::feSetDiagnosticSink(noteDiagnostic);
  feUseCatalogMessages();
  f->driver = feCreateDriver();
  // Nothing in the evaluator turns the listing on.
  listingActive = false;
  feListingSettings().listingRequested = false;
  fe::feEvaluatorOptions(f->driver->settings, f->driver->ppOptions);
  fe::FeOptionArg on;
  on.on = true;
  f->driver->receiverHolder.receiver->optCplusplusMode(on);
  fe::feApplyOptions(f->driver->settings, f->driver->ppOptions);
  fe::feOptionsDone(f->driver->settings);
  feBeginSource(f->tokens, nullptr);
  fe::feParserContext().tokens = &f->tokens;
  fe::FeTokenList *list = &f->tokens;
  fe::feDiagnosticServices().currentToken = [list] { return list->cursor; };
  frontEnd() = std::move(f);
  installEvalSteps();
  installSymbolServices();
  return 1;
}

void feShutdown() {
  std::unique_ptr<FrontEnd> &f = frontEnd();
  if (!f)
    return;
  fe::feFreeTokenList(f->tokens);
  fe::feTearDownFileLevel();
  // The classes made for this run name its identifiers: they go with the tables.
  fe::feDebugTypesClear();
  fe::feParserContext().tokens = nullptr;
  fe::feParserContext().currentScope = nullptr;
  fe::feDiagnosticServices().currentToken = nullptr;
  fe::feSetDiagnosticSink({});
  fe::feSetIdentTables(nullptr);
  pp::ppTerminate();
  f.reset();
}

void feSetLanguage(uint32_t cplusplus) {
  FrontEnd *f = frontEnd().get();
  const uint32_t mode = cplusplus != 0 ? 1 : 0;
  if (!f || f->keywordMode == mode)
    return;
  fe::FeKeywordSettings settings;
  settings.cplusplus = mode != 0;
  fe::feSyncKeywords(settings);
  f->keywordMode = mode;
}

namespace {

// The name of the function (or the inlined copy of one) whose code the context is a scope of;
// empty outside every function.
std::string functionOf(DbgContext context) {
  for (DbgContext at = context; at != nullptr;) {
    const void *record = nullptr;
    if (DbgExprGetContextSymbol(at, &record) == 0 && record != nullptr) {
      const uint32_t kind = *static_cast<const uint32_t *>(record);
      if (kind == symbol_procedure || kind == symbol_method || kind == symbol_procedure_2 ||
          is_inlined_call(record)) {
        const char *name =
            kind == symbol_procedure_2 ? static_cast<const Procedure_2_Record *>(record)->name
            : kind == symbol_method    ? static_cast<const Method_Record *>(record)->name
            : kind == symbol_procedure ? static_cast<const Procedure_Record *>(record)->name
                                       : static_cast<const Block_Record *>(record)->name;
        return name == nullptr ? "" : name;
      }
    }
    uint16_t type = 0;
    DbgContext outer = nullptr;
    uint32_t module = 0;
    if (DbgExprGetContextType(at, &type) != 0 || type == 1 ||
        DbgExprGetContainingContextInfo(at, &outer, &module) != 0)
      break;
    at = outer;
  }
  return {};
}

} // namespace

const char *compileExpression(const char *text, EvalScope *start, uint8_t *flag,
                              FeCompilation &comp) {
  if (flag)
    *flag = 0;
  FrontEnd *f = frontEnd().get();
  if (!f || !text)
    return nullptr;
  freeCompilation(comp);
  f->resultText.clear();
  refusal().clear();
  comp.startScope = start;
  comp.firstMessage = 0;
  comp.firstMessageText.clear();
  Entered entered(*f, comp);
  try {
    feSetLanguage(comp.cplusplus);
    fe::feParserContext().standardBool = comp.cplusplus != 0;
    comp.feScope = feScopeForEvalScope(start);
    fe::feRetain(comp.feScope);
    fe::feParserContext().currentScope = comp.feScope;
    fe::feParserContext().functionName = functionOf(start != nullptr ? start->context : nullptr);
    pp::ppPrimeTokenizer();
    pp::ppInsertText("\n");
    pp::ppInsertText(text);
    fe::feFreeTokenList(f->tokens);
    fe::feFetchTokens(f->tokens);
    fe::feParserContext().inConditional = false;
    fe::feCancelPendingMessage();
    fe::FeExpr *root = nullptr;
    fe::feStoreExpr(root, fe::feParseExpression(0));
    if (!root) {
      fe::feFlushPendingMessage();
      return nullptr;
    }
    comp.holder = root;
    if (f->tokens.cursor && f->tokens.cursor->kind != fe::kFeEndOfInput) {
      fe::feReportAtToken(3090, fe::feMessageText(3017), f->tokens.cursor->text().c_str());
      fe::feStoreExpr(comp.holder, nullptr);
      return nullptr;
    }
    if (!comp.holder->check(0, comp.holder) || comp.firstMessage != 0) {
      fe::feStoreExpr(comp.holder, nullptr);
      return nullptr;
    }
    const char *result = generateRoot(*f, comp, flag);
    if (!result)
      fe::feStoreExpr(comp.holder, nullptr);
    return result;
  } catch (const std::exception &) {
    f->resultText.clear();
    fe::feStoreExpr(comp.holder, nullptr);
    return nullptr;
  }
}

const char *runCompiledExpr(uint8_t *flag, FeCompilation &comp) {
  if (flag)
    *flag = 0;
  FrontEnd *f = frontEnd().get();
  if (!f || !comp.holder)
    return nullptr;
  f->resultText.clear();
  refusal().clear();
  comp.firstMessage = 0;
  comp.firstMessageText.clear();
  Entered entered(*f, comp);
  try {
    return generateRoot(*f, comp, flag);
  } catch (const std::exception &) {
    f->resultText.clear();
    return nullptr;
  }
}

const std::string &feRefusal() { return refusal(); }

void freeCompilation(FeCompilation &comp) {
  FrontEnd *f = frontEnd().get();
  if (f && (comp.holder || comp.feScope || comp.identBuckets)) {
    Entered entered(*f, comp);
    fe::feStoreExpr(comp.holder, nullptr);
    // Block scopes made for the compilation close from the innermost outward; class scopes
    // belong to their classes.
    for (fe::FeScope *s = comp.feScope; s && !s->isClassScope(); s = s->enclosing)
      static_cast<fe::FeLocalScope *>(s)->close();
    fe::feStoreCounted(comp.feScope, static_cast<fe::FeScope *>(nullptr));
  }
  comp.holder = nullptr;
  comp.feScope = nullptr;
  if (comp.identBuckets) {
    fe::FeTable::State own{comp.identCount, static_cast<fe::FeTableEntry **>(comp.identBuckets)};
    fe::feFreeTableState(own);
    comp.identBuckets = nullptr;
    comp.identCount = 0;
  }
}

fe::FeScope *feScopeForEvalScope(EvalScope *scope) {
  if (!scope || scopeIsFile(scope))
    return nullptr;
  fe::FeScope *parent = feScopeForEvalScope(scopeContainer(scope));
  fe::feParserContext().currentScope = parent;
  if (scopeIsBlock(scope)) {
    auto block = std::make_unique<fe::FeBlockScope>(parent);
    block->symbolSource = reinterpret_cast<fe::FeSymbolNode *>(scope);
    if (auto *outer = dynamic_cast<fe::FeBlockScope *>(parent))
      block->home = outer->home;
    return block.release();
  }
  const char *name = scopeClassName(scope);
  if (!name)
    return nullptr;
  fe::FeSymbol *tag =
      fe::symFindType(name, reinterpret_cast<fe::FeSymbolNode *>(scopeContainer(scope)));
  return tag ? fe::feClassTypeFromSymbol(tag, parent) : nullptr;
}

int feCompareNoCase(const char *a, const char *b) {
  const auto *x = reinterpret_cast<const unsigned char *>(a ? a : "");
  const auto *y = reinterpret_cast<const unsigned char *>(b ? b : "");
  for (;; ++x, ++y) {
    const int p = std::toupper(*x);
    const int q = std::toupper(*y);
    if (p != q)
      return p < q ? -1 : 1;
    if (*x == 0)
      return 0;
  }
}

} // namespace orx::cx
