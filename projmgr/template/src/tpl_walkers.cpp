// The binding walker and the deleting walker.
#include "tplexpand.hpp"

#include <vector>

namespace {

// Walks the part tree in two ways: one walker copies macro values from a given table into the
// parts that refer to them, the other frees the parts below the sections. Both go down by calling
// walk on each child, which leads back to the walker method for that kind of part. Each walker
// keeps only a pointer to the table or code it was given, so that object must outlive the walker
// and its copies.
std::vector<TTplPart *> childrenOf(TTplPartCode &part) {
  return std::vector<TTplPart *>(part.getParts().begin(), part.getParts().end());
}

} // namespace

// --- TTplPartWalker -----------------------------------------------------------

class PTplPartWalker {
public:
  // Points back to the owning walker. The copy constructor therefore sets it to the new object,
  // and assignment leaves it alone and takes over only the table.
  TTplPartWalker *fSelf;
  TTplMacros *fMacros;
};

TTplPartWalker::TTplPartWalker(TTplMacros &macros)
    : fImpl(std::make_unique<PTplPartWalker>(PTplPartWalker{this, &macros})) {}
TTplPartWalker::TTplPartWalker(const TTplPartWalker &other)
    : TTplWalker(other),
      fImpl(std::make_unique<PTplPartWalker>(PTplPartWalker{this, other.fImpl->fMacros})) {}
TTplPartWalker &TTplPartWalker::operator=(const TTplPartWalker &other) {
  fImpl->fMacros = other.fImpl->fMacros;
  return *this;
}
TTplPartWalker::~TTplPartWalker() = default;

// Visits the children through a copied list of pointers, so a change to the part's own list during
// the walk does not disturb the loop.
void TTplPartWalker::walkChildren(TTplPartCode &part) {
  for (TTplPart *child : childrenOf(part))
    child->walk(*this);
}

void TTplPartWalker::walkCode(TTplPartCode &part) { walkChildren(part); }
void TTplPartWalker::walkClear(TTplPartClear &) {}
void TTplPartWalker::walkDefineMacro(TTplPartDefineMacro &part) { walkChildren(part); }

// Adds the values to those the part already holds. A second walk with the same table therefore
// doubles them: "v" then expands to "vv". A name without values leaves an empty entry in the
// walker's table, because locateMacros creates one.
void TTplPartWalker::walkGetMacro(TTplPartGetMacro &part) {
  const IString name = part.getMacro();
  part.getMacros().addMacros(name, fImpl->fMacros->locateMacros(name));
}

void TTplPartWalker::walkRepeat(TTplPartRepeat &part) {
  // The name can be a comma list: "A,B" becomes "A B" and binds A and B in turn. The change is
  // made on a local copy, so the part keeps its commas.
  IString list = part.getName();
  list.change(",", " ");
  for (unsigned i = 1; i <= list.numWords(); ++i) {
    const IString name = list.word(i);
    part.getMacros().addMacros(name, fImpl->fMacros->locateMacros(name));
  }
  // The children are walked too, since references inside the repeat hold values of their own.
  walkChildren(part);
}

void TTplPartWalker::walkText(TTplPartText &) {}
void TTplPartWalker::walkInclude(TTplPartInclude &part) { walkChildren(part); }
void TTplPartWalker::walkIf(TTplPartIf &part) { walkChildren(part); }
void TTplPartWalker::walkElse(TTplPartElse &part) { walkChildren(part); }
void TTplPartWalker::walkExpr(TTplPartExpr &part) { walkChildren(part); }
void TTplPartWalker::walkScope(TTplPartScope &part) { walkChildren(part); }
void TTplPartWalker::walkOutfile(TTplPartOutfile &part) { walkChildren(part); }

// --- TTplPartVisitorDelete ------------------------------------------------------

class PTplPartVisitorDelete {
public:
  TTplPartVisitorDelete *fSelf;
  TTplCode *fCode;
};

TTplPartVisitorDelete::TTplPartVisitorDelete(TTplCode &code)
    : fImpl(std::make_unique<PTplPartVisitorDelete>(PTplPartVisitorDelete{this, &code})) {}
TTplPartVisitorDelete::TTplPartVisitorDelete(const TTplPartVisitorDelete &other)
    : TTplWalker(other), fImpl(std::make_unique<PTplPartVisitorDelete>(
                             PTplPartVisitorDelete{this, other.fImpl->fCode})) {}
TTplPartVisitorDelete &TTplPartVisitorDelete::operator=(const TTplPartVisitorDelete &other) {
  fImpl->fCode = other.fImpl->fCode;
  return *this;
}
TTplPartVisitorDelete::~TTplPartVisitorDelete() = default;

// Starts at the sections and frees what is below them. The sections themselves are not deleted
// here and stay in the code, with empty part lists.
void TTplPartVisitorDelete::destroy() { fImpl->fCode->walkAll(*this); }

// Frees each child after the parts below it, and empties the list so that
// nothing is freed twice.
void TTplPartVisitorDelete::freeChildren(TTplPartCode &part) {
  std::vector<TTplPart *> children = childrenOf(part);
  // The pointers were copied out first, so the list can be emptied before any child is deleted and
  // never holds a dangling pointer.
  part.getParts().removeAll();
  for (TTplPart *child : children) {
    // The child must be walked before it is deleted, because the walk reads its list of parts.
    child->walk(*this);
    delete child;
  }
}

void TTplPartVisitorDelete::walkCode(TTplPartCode &part) { freeChildren(part); }
void TTplPartVisitorDelete::walkClear(TTplPartClear &) {}
void TTplPartVisitorDelete::walkDefineMacro(TTplPartDefineMacro &part) { freeChildren(part); }
void TTplPartVisitorDelete::walkGetMacro(TTplPartGetMacro &) {}
void TTplPartVisitorDelete::walkRepeat(TTplPartRepeat &part) { freeChildren(part); }
void TTplPartVisitorDelete::walkText(TTplPartText &) {}
void TTplPartVisitorDelete::walkInclude(TTplPartInclude &part) { freeChildren(part); }
void TTplPartVisitorDelete::walkIf(TTplPartIf &part) { freeChildren(part); }
void TTplPartVisitorDelete::walkElse(TTplPartElse &part) { freeChildren(part); }
void TTplPartVisitorDelete::walkExpr(TTplPartExpr &part) {
  if (!part.getParts().isEmpty())
    freeChildren(part);
}
void TTplPartVisitorDelete::walkScope(TTplPartScope &part) { freeChildren(part); }
void TTplPartVisitorDelete::walkOutfile(TTplPartOutfile &part) {
  // The file name is a part outside the child list, so it needs its own walk. An outfile can be
  // without one. Only the parts below the name are freed here, not the name part.
  if (part.getPartName())
    part.getPartName()->walk(*this);
  freeChildren(part);
}
