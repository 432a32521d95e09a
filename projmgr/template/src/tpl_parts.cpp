// The part classes of a parsed template.
#include "tplparts.hpp"

namespace {

IString commasToBlanks(const IString &text) {
  IString result = text;
  return result.change(",", " ");
}

} // namespace

class PTplPart {
public:
  IString fData;
  IString fUnused;
};

class PTplPartOutfile {
public:
  TTplPart *fFileName = nullptr;
};

class PTplPartGetMacro {
public:
  PTplPartGetMacro(const IString &name, const IString &transformation)
      : fName(name), fTransform(transformation) {}
  IString fName;
  TTplTransform fTransform;
};

// --- TTplPart ---------------------------------------------------------------

TTplPart::TTplPart(const IString &data) : fImpl(std::make_unique<PTplPart>()) {
  fImpl->fData = data;
}
TTplPart::TTplPart(const TTplPart &other) : fImpl(std::make_unique<PTplPart>(*other.fImpl)) {}
TTplPart &TTplPart::operator=(const TTplPart &other) {
  *fImpl = *other.fImpl;
  return *this;
}
TTplPart::~TTplPart() = default;

IString TTplPart::getData() const { return fImpl->fData; }
IString TTplPart::getName() const { return fImpl->fData.word(1); }
IString TTplPart::getArguments() const { return fImpl->fData.words(2); }
IString TTplPart::getWord(int number) const {
  return number < 1 ? IString() : fImpl->fData.word(static_cast<unsigned>(number));
}
IString TTplPart::getWords(int first) const {
  return fImpl->fData.words(first < 1 ? 1u : static_cast<unsigned>(first));
}
int TTplPart::numberOfWords() const { return static_cast<int>(fImpl->fData.numWords()); }

// --- TTplPartCode -----------------------------------------------------------

TTplPartCode::TTplPartCode(const IString &data) : TTplPart(data) {}
TTplPartCode::TTplPartCode(const TTplPartCode &other) : TTplPart(other), fParts(other.fParts) {}
TTplPartCode &TTplPartCode::operator=(const TTplPartCode &other) {
  if (this == &other)
    return *this;
  TTplPart::operator=(other);
  TTplPartSequence copy(other.fParts);
  freeParts();
  for (TTplPart *part : copy)
    fParts.addAsLast(part);
  copy.removeAll();
  return *this;
}
TTplPartCode::~TTplPartCode() { freeParts(); }

void TTplPartCode::freeParts() {
  for (TTplPart *part : fParts)
    delete part;
  fParts.removeAll();
}

TTplPart *TTplPartCode::deepCopy() const { return new TTplPartCode(*this); }
void TTplPartCode::visit(TTplPartVisitor &visitor) const { visitor.visitCode(*this); }
void TTplPartCode::walk(TTplWalker &walker) { walker.walkCode(*this); }
void TTplPartCode::adoptPart(TTplPart *part) { fParts.addAsLast(part); }

#define ORX_TPL_CODE_PART_DEFINE(Class, Operation)                                                 \
  Class::Class(const IString &data) : TTplPartCode(data) {}                                        \
  Class::Class(const Class &other) = default;                                                      \
  Class &Class::operator=(const Class &other) = default;                                           \
  Class::~Class() = default;                                                                       \
  TTplPart *Class::deepCopy() const { return new Class(*this); }                                   \
  void Class::visit(TTplPartVisitor &visitor) const { visitor.visit##Operation(*this); }           \
  void Class::walk(TTplWalker &walker) { walker.walk##Operation(*this); }

ORX_TPL_CODE_PART_DEFINE(TTplPartIf, If)
ORX_TPL_CODE_PART_DEFINE(TTplPartElse, Else)
ORX_TPL_CODE_PART_DEFINE(TTplPartRepeat, Repeat)
ORX_TPL_CODE_PART_DEFINE(TTplPartDefineMacro, DefineMacro)
ORX_TPL_CODE_PART_DEFINE(TTplPartScope, Scope)
ORX_TPL_CODE_PART_DEFINE(TTplPartExpr, Expr)
ORX_TPL_CODE_PART_DEFINE(TTplPartInclude, Include)

#undef ORX_TPL_CODE_PART_DEFINE

// --- TTplPartOutfile --------------------------------------------------------

TTplPartOutfile::TTplPartOutfile(const IString &data)
    : TTplPartCode(commasToBlanks(data)), fOutfile(std::make_unique<PTplPartOutfile>()) {}

TTplPartOutfile::TTplPartOutfile(const TTplPartOutfile &other)
    : TTplPartCode(other), fOutfile(std::make_unique<PTplPartOutfile>()) {
  // The file-name template is owned, so a copy gets its own.
  if (other.fOutfile->fFileName)
    fOutfile->fFileName = other.fOutfile->fFileName->deepCopy();
}

TTplPartOutfile &TTplPartOutfile::operator=(const TTplPartOutfile &other) {
  if (this == &other)
    return *this;
  TTplPartCode::operator=(other);
  setFileName(other.fOutfile->fFileName ? other.fOutfile->fFileName->deepCopy() : nullptr);
  return *this;
}

TTplPartOutfile::~TTplPartOutfile() { delete fOutfile->fFileName; }

TTplPart *TTplPartOutfile::deepCopy() const { return new TTplPartOutfile(*this); }
void TTplPartOutfile::visit(TTplPartVisitor &visitor) const { visitor.visitOutfile(*this); }
void TTplPartOutfile::walk(TTplWalker &walker) { walker.walkOutfile(*this); }

void TTplPartOutfile::setFileName(const TTplPart *fileName) {
  if (fileName == fOutfile->fFileName)
    return;
  delete fOutfile->fFileName;
  fOutfile->fFileName = const_cast<TTplPart *>(fileName);
}
TTplPart *TTplPartOutfile::getPartName() const { return fOutfile->fFileName; }
IString TTplPartOutfile::getMode() const { return getWord(2); }
IString TTplPartOutfile::getIcon() const { return getWord(3); }

// --- Parts without children -------------------------------------------------

TTplPartText::TTplPartText(const IString &data) : TTplPart(data) {}
TTplPartText::TTplPartText(const TTplPartText &other) = default;
TTplPartText &TTplPartText::operator=(const TTplPartText &other) = default;
TTplPartText::~TTplPartText() = default;
TTplPart *TTplPartText::deepCopy() const { return new TTplPartText(*this); }
void TTplPartText::visit(TTplPartVisitor &visitor) const { visitor.visitText(*this); }
void TTplPartText::walk(TTplWalker &walker) { walker.walkText(*this); }

TTplPartClear::TTplPartClear(const IString &data) : TTplPart(commasToBlanks(data)) {}
TTplPartClear::TTplPartClear(const TTplPartClear &other) = default;
TTplPartClear &TTplPartClear::operator=(const TTplPartClear &other) = default;
TTplPartClear::~TTplPartClear() = default;
TTplPart *TTplPartClear::deepCopy() const { return new TTplPartClear(*this); }
void TTplPartClear::visit(TTplPartVisitor &visitor) const { visitor.visitClear(*this); }
void TTplPartClear::walk(TTplWalker &walker) { walker.walkClear(*this); }

TTplPartGetMacro::TTplPartGetMacro(const IString &name, const IString &transformation)
    : fGetMacro(std::make_unique<PTplPartGetMacro>(name, transformation)) {}
TTplPartGetMacro::TTplPartGetMacro(const char *name, const char *transformation)
    : TTplPartGetMacro(IString(name ? name : ""), IString(transformation ? transformation : "")) {}
TTplPartGetMacro::TTplPartGetMacro(const TTplPartGetMacro &other)
    : TTplPart(other), fGetMacro(std::make_unique<PTplPartGetMacro>(*other.fGetMacro)) {}
TTplPartGetMacro &TTplPartGetMacro::operator=(const TTplPartGetMacro &other) {
  TTplPart::operator=(other);
  *fGetMacro = *other.fGetMacro;
  return *this;
}
TTplPartGetMacro::~TTplPartGetMacro() = default;
TTplPart *TTplPartGetMacro::deepCopy() const { return new TTplPartGetMacro(*this); }
void TTplPartGetMacro::visit(TTplPartVisitor &visitor) const { visitor.visitGetMacro(*this); }
void TTplPartGetMacro::walk(TTplWalker &walker) { walker.walkGetMacro(*this); }
IString TTplPartGetMacro::getMacro() const { return fGetMacro->fName; }
const TTplTransform &TTplPartGetMacro::getTransformation() const { return fGetMacro->fTransform; }
