// TTemplate: the facade of the template engine.
#include "ttemplate.hpp"

#include "tplcode.hpp"
#include "tplexpand.hpp"
#include "tplmacros.hpp"
#include "tplparser.hpp"
#include "tpltokens.hpp"

// Holds all that a template needs: the parser fills the code table, and the expander reads code
// and macros to produce the output text. Macros, sections and the last output stay between calls,
// so a template can be parsed, given values and emitted repeatedly. Each object has its own
// tables, but the delimiters belong to the parser class and hold for all templates.
class PTemplate {
public:
  PTemplate() : fParser(new TTplTokenStateSGML()), fExpander(fMacros, fCode) {}
  PTemplate(const PTemplate &other)
      : fParser(other.fParser), fCode(other.fCode), fMacros(other.fMacros),
        fExpander(fMacros, fCode), fOutput(other.fOutput) {}
  PTemplate &operator=(const PTemplate &) = delete;
  // Runs before the members are destroyed, while fCode can still be walked.
  ~PTemplate() { TTplPartVisitorDelete(fCode).destroy(); }

  TTplParser fParser;
  TTplCode fCode;
  TTplMacros fMacros;
  TTplPartVisitorExpand fExpander;
  IString fOutput;
};

TTemplate::TTemplate() : fImpl(std::make_unique<PTemplate>()) {}
TTemplate::TTemplate(const TTemplate &other) : fImpl(std::make_unique<PTemplate>(*other.fImpl)) {}
TTemplate &TTemplate::operator=(const TTemplate &other) {
  if (this != &other)
    fImpl = std::make_unique<PTemplate>(*other.fImpl);
  return *this;
}
TTemplate::~TTemplate() = default;

void TTemplate::parse(const IString &text) { fImpl->fParser.parse(fImpl->fCode, text); }

void TTemplate::parse(const IString &fileName, const IString &dirVariable) {
  fImpl->fParser.parse(fImpl->fCode, fileName, dirVariable);
}

void TTemplate::addMacro(const IString &name, const IString value) {
  fImpl->fMacros.addMacro(name, value);
}

void TTemplate::clearMacro(const IString &name) { fImpl->fMacros.clearMacros(name); }

// The output is replaced only once the expansion has returned. If it throws, getOutput still gives
// the previous text.
void TTemplate::emit() { fImpl->fOutput = fImpl->fExpander.visitDefault(); }

void TTemplate::emit(const IString &section) { fImpl->fOutput = fImpl->fExpander.visit(section); }

void TTemplate::walk(TTplWalker &walker) { fImpl->fCode.walkAll(walker); }

IString TTemplate::getOutput() const { return fImpl->fOutput; }

void TTemplate::setMacroDelimiters(char start, char middle, char end) {
  TTplParser::setMacroDelimeters(start, middle, end);
}
void TTemplate::setExprDelimiters(char start, char end) {
  TTplParser::setExprDelimiters(start, end);
}
void TTemplate::setControlDelimiters(char start, char end) {
  TTplParser::setControlDelimeters(start, end);
}
