// The fixed operations of the option receiver and the dispatch of table
// entries.
#include "fe/fe_option_receiver.h"

#include "fe/fe_diagnostics.h"

#include <iterator>

namespace orx::fe {

namespace {

// Turns the receiver's reports into numbered diagnostics at the preprocessor's current position
// and carries out table entries. FE_OPTION_OPERATIONS is expanded twice, into numbers checked at
// compile time and into member pointers, so that the number in an entry can index the pointers
// directly. feInvokeOption goes through feOptionOperation for that, unless the entry uses a plain
// action function.
void reportAtPp(int number, const char *i1, const char *i2 = nullptr) {
  FeSourcePosition pos = feCurrentPpPosition();
  feReportAtLine(number, pos.fileIndex, pos.line, i1 ? i1 : "", i2);
}

constexpr int kNumbers[] = {
#define FE_OPERATION_NUMBER(n, name) n,
    FE_OPTION_OPERATIONS(FE_OPERATION_NUMBER)
#undef FE_OPERATION_NUMBER
};

// Index 0 must hold 8, index 1 must hold 9, and so on. kOperations is filled by position, so a gap
// or a swap would call the wrong member.
constexpr bool numberedInOrder() {
  for (int i = 0; i < static_cast<int>(std::size(kNumbers)); ++i)
    if (kNumbers[i] != i + 8)
      return false;
  return std::size(kNumbers) + 8 == kFeOptionOperationCount;
}
static_assert(numberedInOrder(), "operations 8-188, each once and in order");

// The eight nulls take up numbers 0 to 7, which puts operation n at index n.
const FeOptionOperation kOperations[kFeOptionOperationCount] = {
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
#define FE_OPERATION_ADDRESS(n, name) &FeOptionReceiver::name,
    FE_OPTION_OPERATIONS(FE_OPERATION_ADDRESS)
#undef FE_OPERATION_ADDRESS
};

} // namespace

FeOptionEntry *FeOptionReceiver::optionTable() { return feOptionTable(); }
const FeSubOption *FeOptionReceiver::subOptionTable() {
  return feSubOptionTable();
}

void FeOptionReceiver::reportNotHere(const char *name) {
  reportAtPp(fePragmaContext() ? 3049 : 3237, name);
}
void FeOptionReceiver::reportBadValue(const char *text, const char *name) {
  reportAtPp(3305, text, name ? name : "");
}
void FeOptionReceiver::reportNeedsValue(const char *name) {
  reportAtPp(3341, name);
}
void FeOptionReceiver::reportUnsupported(const char *name) {
  reportAtPp(3049, name);
}
void FeOptionReceiver::reportNotInPragma(const char *name) {
  reportAtPp(3237, name);
}
void FeOptionReceiver::reportRestricted(const char *name) {
  reportAtPp(3290, name);
}

FeOptionOperation feOptionOperation(int n) {
  if (n < 8 || n >= kFeOptionOperationCount)
    return nullptr;
  return kOperations[n];
}

void feInvokeOption(FeOptionReceiver &receiver, const FeOptionEntry &entry,
                    const FeOptionArg &arg) {
  if (entry.operation == kFeOptionAction) {
    if (entry.action)
      entry.action(receiver, arg.text);
    return;
  }
  if (FeOptionOperation op = feOptionOperation(entry.operation)) {
    // The caller's argument is const, so a copy carries the entry's own value to the operation. A
    // number without an operation does nothing.
    FeOptionArg withEntry = arg;
    withEntry.entryValue = entry.value;
    (receiver.*op)(withEntry);
  }
}

} // namespace orx::fe
