// IPHMMake: the front end's messages, questions and reports on standard output.
#include "mmake_batch.hpp"

#include "mu_registry.hpp"
#include "orlop_main.hpp"

#include <iphmsg.hpp>
#include <iphplat.hpp>
#include <iphtrace.hpp>

#include <idll.hpp>
#include <imsgbox.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
constexpr IPH_ULONG questionTitle = 11050;
constexpr IPH_ULONG answeredNo = 11052;
constexpr long missingArgument = 87;
constexpr long missingArgumentMessage = 17384;

// The lines a Linux user reads name paths with "/", whatever the records
// inside hold.
void printLine(const char *text) {
  // The replacement works on a copy, since the text is the caller's, and it turns each backslash
  // in the line, not just those inside paths. The flush makes the line appear at once even when
  // standard output is a pipe.
  std::string line = text;
  std::replace(line.begin(), line.end(), '\\', '/');
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}
} // namespace

// Standard error is written and flushed before the box is tried, so the text is out even if the
// title cannot be loaded or the box cannot open. Exceptions from that second part are swallowed,
// because callers are already handling a failure.
void dezoviruShowError(const char *text) {
  // A batch run's box is seen by nobody without a display: the text also
  // goes to standard error.
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
  try {
    const IDynamicLinkLibrary library(resourceFileName());
    IMessageBox box(nullptr);
    box.setTitle(library.loadString(10030).data());
    box.show(text, IMessageBox::okButton | IMessageBox::errorIcon);
  } catch (...) {
  }
}

// The line number is ignored, so texts for different status lines simply follow each other on
// standard output. Null, empty and single-space texts print nothing.
void IPHMMake::displayMessage(int /*line*/, char *text) {
  IPHTrace trace("IPHMMake::displayMessage(int,char*)", 2, "");
  if (text == nullptr || *text == '\0' || std::strcmp(text, " ") == 0)
    return;
  printLine(text);
}

// With insertFirst set, insert "a.c" and text " done" give "a.c done"; otherwise the insert goes
// behind the text. If the text cannot be loaded, the insert is printed alone. Unlike the other
// overload, this one does not filter empty text, so a blank line is possible.
void IPHMMake::displayMessage(int /*line*/, IPH_ULONG number, char *insert,
                              IPH_BOOLEAN insertFirst) {
  IPHTrace trace("IPHMMake::displayMessage(int,unsigned long,char*,int)", 2, "");
  IString text;
  try {
    text = loadString(number);
  } catch (IException &exception) {
    // A missing text does not end the run.
    trace.write(exception);
  }
  if (insert != nullptr)
    text = insertFirst ? IString(insert) + text : text + insert;
  printLine(text.data());
}

void IPHMMake::displayResult() { IPHTrace trace("IPHMMake::displayResult()", 2, ""); }

// Returns 1 only for a yes. Only IPHOptionOff suppresses the box, so a prompt option that was not
// given still asks. Without the box, the question and the text of message 11052 are printed and
// the result is 0.
int IPHMMake::queryUser(IPH_ULONG number, char *insert1, char *insert2, char *insert3) {
  IPHTrace trace("IPHMMake::queryUser(unsigned long,char*,char*,char*)", 2, "");
  const IString question =
      createMessage(static_cast<long>(number), insert1, insert2, insert3, nullptr);
  if (options.prompt != IPHOptionOff) {
    IMessageBox box(nullptr);
    box.setTitle((loadString(questionTitle) + " - " + projectName).data());
    return box.show(question.data(), IMessageBox::yesNoButton | IMessageBox::warningIcon) ==
                   IMessageBox::yes
               ? 1
               : 0;
  }
  printLine(question.data());
  printLine(IPHMessageText(answeredNo).data());
  return 0;
}

void IPHMMake::reportError(IPH_ULONG number, char *insert1, char *insert2, char *insert3) {
  IPHTrace trace("IPHMMake::reportError(unsigned long,char*,char*,char*)", 2, "");
  printLine(createMessage(static_cast<long>(number), insert1, insert2, insert3, nullptr).data());
}

// Takes ownership of the record: it is released even when nothing is printed, so the caller must
// not touch it afterwards. Printing needs a nonzero ulRC and a first insert; text1 becomes the
// fourth insert.
void IPHMMake::reportError(_ORLOP_ARG_RC *record, char *text1, char * /*text2*/, char * /*text3*/) {
  IPHTrace trace("IPHMMake::reportError(_ORLOP_ARG_RC*,char*,char*,char*)", 2, "");
  if (record == nullptr)
    return;
  if (record->ulRC != 0 && record->pszInsert1 != nullptr)
    printLine(createMessage(static_cast<long>(record->ulRC), record->pszInsert1, record->pszInsert2,
                            record->pszInsert3, text1)
                  .data());
  // The record and its inserts were handed over; the run's blocks go with them.
  MU_RegisteredFreeAll();
  // The message has to be built before any of these releases, because it reads the inserts.
  // pvInsertMem goes before the record that holds its pointer.
  std::free(record->pvInsertMem);
  std::free(record);
}

void IPHMMake::setAsRunning(int32_t /*running*/) {
  IPHTrace trace("IPHMMake::setAsRunning(int)", 2, "");
}

void IPHMMake::setMakefileMade(int32_t made) {
  IPHTrace trace("IPHMMake::setMakefileMade(int)", 2, "");
  makefileMade = made;
}

int32_t IPHMMake::startOrlop(IPHOrlop *orlop) {
  IPHTrace trace("IPHMMake::startOrlop(IPHOrlop*)", 2, "");
  return orlop->orlopMain();
}

// No thread is started: the call runs orlopMain in the caller's thread and returns its result once
// it has finished.
int32_t IPHMMake::startOrlopThread(IPHOrlop *orlop) {
  IPHTrace trace("IPHMMake::startOrlopThread(IPHOrlop*)", 2, "");
  return startOrlop(orlop);
}

IString IPHMMake::createMessage(long number, const char *insert1, const char *insert2,
                                const char *insert3, const char *insert4) const {
  IPHTrace trace("IPHMMake::createMessage(long,char*,char*,char*,char*)", 2, "");
  // Closes a gap left by a missing second insert: ("a", null, "c") becomes ("a", "c", null). The
  // fourth insert keeps its place.
  if (insert2 == nullptr && insert3 != nullptr) {
    insert2 = insert3;
    insert3 = nullptr;
  }
  if (number == missingArgument)
    number = missingArgumentMessage;
  try {
    return IPHMessageText(static_cast<unsigned long>(number), insert1, insert2, insert3, insert4);
  } catch (IException &exception) {
    // Without a message text, the exception's own text and the inserts still reach the user.
    // Inserts "a" and "c" give a second line "a:c::", as the colons of empty places are kept.
    const char *text = exception.text();
    IString result = IString(text != nullptr ? text : "") + "\n";
    const char *inserts[] = {insert1, insert2, insert3, insert4};
    for (int i = 0; i < 4; ++i)
      result += IString(i == 0 ? "" : ":") + (inserts[i] != nullptr ? inserts[i] : "");
    return result;
  }
}

void IPHMMake::replaceDepFileExt(const char *extension) {
  // options.depFileExt borrows the buffer of depFileExt_, so it must be set again after each
  // change of that member and must not be freed through the options. A null extension becomes an
  // empty text.
  depFileExt_ = extension != nullptr ? extension : "";
  options.depFileExt = depFileExt_.data();
}

IString IPHMMake::loadString(IPH_ULONG number) const {
  const IDynamicLinkLibrary library(resourceFileName());
  return library.loadString(number);
}
