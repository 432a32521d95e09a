// Macro procedure invocation: arguments bound to parameters, the body run,
// the result left on the value stack; the COUNT and TRACE lines.
#include "nmac_eval.h"

#include "nmac_lexer.h"
#include "nmac_parser.h"
#include "nmac_run.h"
#include "pp_pli_services.hpp"

#include <cstring>
#include <string>
#include <vector>

namespace nmac {
namespace {

// Runs a macro procedure whose arguments lie on the value stack: it binds them to a frame, scans
// the body and leaves the result where the arguments were. The two entry points share one routine
// and differ in whether a variable can be passed by reference and whether a short argument list is
// reported. Binding happens while the invoker's frame is still current; then a scope object makes
// the new frame current and marks the procedure as running until it is left. Trace lines are
// limited to the 300 characters set here.
constexpr size_t kTraceLine = 300;

std::string nameText(const int16_t *name) {
  return {reinterpret_cast<const char *>(name + 1), static_cast<size_t>(*name)};
}

// Parameters count from 1 and bits from the left of each byte, the layout parameterNotGiven reads:
// k = 10 sets 0x40 in byte 1.
void setBit(INVOCATION &frame, int32_t k) {
  frame.not_given[(k - 1) / 8] |= static_cast<uint8_t>(0x80 >> ((k - 1) % 8));
}

// The parameters' symbol entries, in the order of the PROCEDURE statement.
std::vector<SYM_ENTRY *> parametersOf(const SYM_ENTRY &entry) {
  std::vector<SYM_ENTRY *> out;
  const TXT_NODE *list = entry.procedure;
  // The node list is circular with the procedure node as its end mark, so coming back to it means
  // nothing was found.
  const TXT_NODE *e = list->next;
  while (e != list && !(e->kind == TXT_KEYWORD && e->number == VOC_PROCEDURE))
    e = e->next;
  if (e == list)
    return out;
  e = e->next;
  if (e == list || e->kind != TXT_LEXEME || e->number != LEX_LPAREN)
    return out;
  // Names beyond kMaxParameters are dropped, so p in invoke cannot pass the bound that
  // parameterNotGiven checks.
  for (e = e->next; e != list && !(e->kind == TXT_LEXEME && e->number == LEX_RPAREN); e = e->next)
    if (e->kind == TXT_NAME && out.size() < static_cast<size_t>(kMaxParameters))
      out.push_back(reinterpret_cast<SYM_ENTRY *>(e->operand3));
  return out;
}

void countInvocation() {
  RunState &s = run();
  if (!s.count)
    return;
  ++s.invocation_count;
  // One line is written per 1024 invocations: at 1024, 2048 and so on.
  if (s.invocation_count % 1024 != 0)
    return;
  char field[14];
  s.pli->ORXPCI2C(s.invocation_count, field);
  s.pli->ORXPJDSA("macro invocation count has reached" + std::string(field, sizeof field));
}

void traceLine(const char *arrow, const SYM_ENTRY &entry) {
  RunState &s = run();
  // Two blanks at depth 0 and two more per level, cut to 297 so that the 3-character arrow still
  // fits. The name gets what is left of the 300, which may be nothing.
  std::string line(static_cast<size_t>(s.trace_depth + 1) * 2, ' ');
  if (line.size() > kTraceLine - 3)
    line.resize(kTraceLine - 3);
  line += arrow;
  line += nameText(entry.name).substr(0, kTraceLine - line.size());
  s.pli->ORXPJDSA(line);
}

// Saves the module words of the invoker and restores them on every way out.
class InvocationScope {
public:
  InvocationScope(SYM_ENTRY &entry, INVOCATION &frame)
      : entry_(entry), saved_invocation_(run().invocation) {
    // Names are looked up in the procedure's own scope, the unit's.
    entry.proc_flags |= PROC_RUNNING;
    run().invocation = &frame;
  }
  ~InvocationScope() {
    RunState &s = run();
    entry_.proc_flags &= static_cast<uint8_t>(~PROC_RUNNING);
    s.invocation = saved_invocation_;
  }
  // A copy would clear the running mark and restore the frame a second time.
  InvocationScope(const InvocationScope &) = delete;
  InvocationScope &operator=(const InvocationScope &) = delete;

private:
  SYM_ENTRY &entry_;
  INVOCATION *saved_invocation_;
};

void invoke(SYM_ENTRY *entry, int32_t n, bool from_expression) {
  RunState &s = run();
  if (!entry)
    LOGIC_ERROR("INVOKE_ENTRY");
  // A procedure that is still running cannot be entered again, whether it calls itself or is
  // reached through another one.
  if (entry->proc_flags & PROC_RUNNING) {
    addNameInsert(entry->name);
    QUEUE_MESSAGE(3980);
    EXIT_TO_DRIVER();
  }
  if (!entry->procedure || !entry->label) {
    addNameInsert(entry->name);
    QUEUE_MESSAGE(3982);
    EXIT_TO_DRIVER();
  }
  countInvocation();
  const std::vector<SYM_ENTRY *> parameters = parametersOf(*entry);
  const auto p = static_cast<int32_t>(parameters.size());

  INVOCATION frame{};
  frame.entry = entry;
  // Sized once before binding, since char_slots keep addresses into these strings and growth could
  // move them. Frame and copies are declared before the scope object, so they outlive it.
  std::vector<std::string> copies(static_cast<size_t>(p) + 1);
  INVOCATION *const invoker = s.invocation;

  if (n > p) {
    // Surplus arguments are on top of the stack, so this removes the last ones and keeps the first
    // p.
    POP_VALUES(n - p);
    n = p;
    addNameInsert(entry->name);
    QUEUE_MESSAGE(3324);
  } else if (from_expression && n < p) {
    addNameInsert(entry->name);
    QUEUE_MESSAGE(3323);
  }
  // With the top at 7 and n = 3, base is 5 and the arguments are entries 5, 6 and 7.
  const int32_t base = stackTop() - n + 1;
  for (int32_t i = 1; i <= p; ++i) {
    const SYM_ENTRY *parameter = parameters[static_cast<size_t>(i - 1)];
    const bool fixed = parameter && (parameter->kind & SYM_FIXED);
    // The test i > n comes first because such a parameter has no stack entry to look at. It is
    // still bound, to its own zero or empty slot, so the body finds a value behind every
    // parameter.
    if (i > n || stackEntry(base + i - 1).storage_class == EXP_OMITTED) {
      setBit(frame, i);
      frame.fixed_slots[i] = 0;
      frame.char_slots[i] = {};
      frame.parameters[i] =
          fixed ? static_cast<void *>(&frame.fixed_slots[i]) : &frame.char_slots[i];
      continue;
    }
    const int32_t index = base + i - 1;
    const EXP_ENTRY &argument = stackEntry(index);
    if (argument.storage_class == EXP_ARRAY) {
      QUEUE_MESSAGE(3814);
      EXIT_TO_DRIVER();
    }
    if (argument.storage_class == EXP_VARIABLE && invoker) {
      const auto *variable = static_cast<const SYM_ENTRY *>(argument.value);
      // A parameter that the invoker was not given itself is passed on as not given. The question
      // goes to the invoker's frame, so the new frame must not be current yet.
      if (variable && (variable->proc_flags & PROC_PARAMETER) &&
          parameterNotGiven(variable->parameter))
        setBit(frame, i);
    }
    // With a matching type the parameter shares the variable's storage, so a change made through
    // it reaches the invoker's variable. Other arguments are converted into a copy owned by this
    // call.
    const bool by_reference = from_expression && argument.storage_class == EXP_VARIABLE &&
                              argument.argument_kind == nestedKind(TXT_RFRNC) &&
                              argument.type == (fixed ? EXP_FIXED : EXP_CHAR);
    if (by_reference) {
      frame.parameters[i] = argument.storage;
    } else if (fixed) {
      frame.fixed_slots[i] = EXP_GET_INT_VALUE(index);
      frame.parameters[i] = &frame.fixed_slots[i];
    } else {
      std::string &copy = copies[static_cast<size_t>(i)];
      copy.assign(EXP_GET_STR_ADDR(index), static_cast<size_t>(EXP_GET_STR_LEN(index)));
      frame.char_slots[i] = {static_cast<int32_t>(copy.size()), static_cast<int32_t>(copy.size()),
                             copy.empty() ? nullptr : copy.data()};
      frame.parameters[i] = &frame.char_slots[i];
    }
  }
  POP_VALUES(n);

  InvocationScope scope(*entry, frame);
  // Taken after the arguments are popped, so an unchanged top after the body means that it left no
  // value, and an empty character value is pushed instead.
  const int32_t noted = stackTop();
  if (s.trace)
    TRACE_ENTRY(*entry);
  SCAN_A_TREE(static_cast<GRP_NODE *>(entry->label->body));
  if (s.trace)
    TRACE_EXIT(*entry);
  if (stackTop() == noted) {
    EXP_ENTRY *empty = PUSH_VALUE();
    empty->storage_class = EXP_TEMPORARY;
    empty->type = EXP_CHAR;
    return;
  }
  EXP_ENTRY &top = stackEntry(stackTop());
  if (top.storage_class != EXP_VARIABLE)
    return;
  if (top.type == EXP_FIXED) {
    // The variable may be a slot of this frame, which ends with the call, so its value moves into
    // a temporary. It has to be read before the entry is reset, as the reset clears storage.
    const int32_t value = *static_cast<const int32_t *>(top.storage);
    top = EXP_ENTRY{};
    top.storage_class = EXP_TEMPORARY;
    top.type = EXP_FIXED;
    top.integer = value;
  } else if (top.type == EXP_CHAR) {
    const auto *chars = static_cast<const CHAR_STORAGE *>(top.storage);
    TMP_BLOCK *block = NEW_TMP_BLOCK(chars->length, chars->address);
    const int32_t length = chars->length;
    top = EXP_ENTRY{};
    top.storage_class = EXP_TEMPORARY;
    top.type = EXP_CHAR;
    top.length = length;
    top.value = block;
  } else {
    LOGIC_ERROR(from_expression ? "INVOKE_ENTRY" : "EXP_INVOKE_ENTRY_IN_SCAN");
  }
}

} // namespace

bool parameterNotGiven(int32_t k) {
  const INVOCATION *frame = run().invocation;
  // Outside a procedure, or for a number out of range, the answer is false rather than an error.
  if (!frame || k < 1 || k > kMaxParameters)
    return false;
  return (frame->not_given[(k - 1) / 8] & (0x80 >> ((k - 1) % 8))) != 0;
}

void INVOKE_ENTRY(SYM_ENTRY *entry, int32_t n) { invoke(entry, n, true); }

void EXP_INVOKE_ENTRY_IN_SCAN(SYM_ENTRY *entry, int32_t n) { invoke(entry, n, false); }

void TRACE_ENTRY(const SYM_ENTRY &entry) {
  traceLine(">> ", entry);
  // Raised after the entry line and lowered before the exit line, so both lines of a call are
  // indented alike.
  ++run().trace_depth;
}

void TRACE_EXIT(const SYM_ENTRY &entry) {
  --run().trace_depth;
  traceLine("<< ", entry);
}

} // namespace nmac
