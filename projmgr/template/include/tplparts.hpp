// The parts of a parsed template, their sequences, and the visitor and
// walker interfaces that expansion and binding implement.
#pragma once

#include "iseq.hpp"
#include "istring.hpp"
#include "tplmacros.hpp"
#include "tpltransform.hpp"

#include <memory>

// Represents a parsed template as a tree of parts that outside code can expand, bind values into
// or take apart. A part offers itself through visit or walk, and the visitor or walker has one
// method for each concrete kind of part, so new operations need no change to the parts. Code parts
// own an ordered sequence of children, while text, clear and get-macro parts are leaves. Each part
// also carries a macro table of its own, which a walker can fill and a visitor can then read
// through the const accessor.
class TTplPart;
class TTplPartCode;
class TTplPartClear;
class TTplPartDefineMacro;
class TTplPartGetMacro;
class TTplPartRepeat;
class TTplPartText;
class TTplPartInclude;
class TTplPartIf;
class TTplPartElse;
class TTplPartExpr;
class TTplPartScope;
class TTplPartOutfile;

// Read-only side of the double dispatch: parts arrive as const. All methods are pure, so a new
// kind of part needs a method here and in TTplWalker, and every implementing class must then
// supply it before it can be instantiated.
class TTplPartVisitor {
public:
  TTplPartVisitor();
  TTplPartVisitor(const TTplPartVisitor &);
  TTplPartVisitor &operator=(const TTplPartVisitor &);
  virtual ~TTplPartVisitor();

  virtual void visitCode(const TTplPartCode &part) = 0;
  virtual void visitClear(const TTplPartClear &part) = 0;
  virtual void visitDefineMacro(const TTplPartDefineMacro &part) = 0;
  virtual void visitGetMacro(const TTplPartGetMacro &part) = 0;
  virtual void visitRepeat(const TTplPartRepeat &part) = 0;
  virtual void visitText(const TTplPartText &part) = 0;
  virtual void visitInclude(const TTplPartInclude &part) = 0;
  virtual void visitIf(const TTplPartIf &part) = 0;
  virtual void visitElse(const TTplPartElse &part) = 0;
  virtual void visitExpr(const TTplPartExpr &part) = 0;
  virtual void visitScope(const TTplPartScope &part) = 0;
  virtual void visitOutfile(const TTplPartOutfile &part) = 0;
};

// Mirrors TTplPartVisitor but passes parts that may be changed, which is what binding values and
// freeing children need. Keep the two lists of methods in step.
class TTplWalker {
public:
  TTplWalker();
  TTplWalker(const TTplWalker &);
  TTplWalker &operator=(const TTplWalker &);
  virtual ~TTplWalker();

  virtual void walkCode(TTplPartCode &part) = 0;
  virtual void walkClear(TTplPartClear &part) = 0;
  virtual void walkDefineMacro(TTplPartDefineMacro &part) = 0;
  virtual void walkGetMacro(TTplPartGetMacro &part) = 0;
  virtual void walkRepeat(TTplPartRepeat &part) = 0;
  virtual void walkText(TTplPartText &part) = 0;
  virtual void walkInclude(TTplPartInclude &part) = 0;
  virtual void walkIf(TTplPartIf &part) = 0;
  virtual void walkElse(TTplPartElse &part) = 0;
  virtual void walkExpr(TTplPartExpr &part) = 0;
  virtual void walkScope(TTplPartScope &part) = 0;
  virtual void walkOutfile(TTplPartOutfile &part) = 0;
};

// Sequences of part pointers. Copies copy every part deeply; removing an
// element does not free it.
class TTplPartSequence : public ISequence<TTplPart *> {
public:
  TTplPartSequence();
  // Copying only the pointers would leave two sequences naming the same parts, and two owners
  // would then free them twice.
  TTplPartSequence(const TTplPartSequence &other);
  TTplPartSequence &operator=(const TTplPartSequence &other);
  ~TTplPartSequence() override;
};
using TTplPartSequenceCursor = ISequence<TTplPart *>::Cursor;

// Sections need their own sequence type: instantiations of ISequence for different pointer types
// are unrelated, so this one can't be passed where a TTplPartSequence is wanted, although each
// section is a TTplPart.
class TTplPartCodeSequence : public ISequence<TTplPartCode *> {
public:
  TTplPartCodeSequence();
  TTplPartCodeSequence(const TTplPartCodeSequence &other);
  TTplPartCodeSequence &operator=(const TTplPartCodeSequence &other);
  ~TTplPartCodeSequence() override;
};
using TTplPartCodeSequenceCursor = ISequence<TTplPartCode *>::Cursor;

class PTplPart;

// Abstract base of all parts. The destructor is virtual because sequences hold parts by base
// pointer and they are deleted through it.
class TTplPart {
public:
  explicit TTplPart(const IString &data = IString());
  // The copy starts with an empty macro table of its own.
  TTplPart(const TTplPart &other);
  TTplPart &operator=(const TTplPart &other);
  virtual ~TTplPart();

  // Gives the caller a new part to own. Each concrete class has to override it: a class that
  // inherited the version of, say, TTplPartIf would be copied as a plain TTplPartIf and lose its
  // own type. The same holds for visit and walk, which would then report the wrong kind.
  virtual TTplPart *deepCopy() const = 0;
  virtual void visit(TTplPartVisitor &visitor) const = 0;
  virtual void walk(TTplWalker &walker) = 0;

  IString getData() const;
  IString getName() const;
  IString getArguments() const;
  IString getWord(int number) const;
  IString getWords(int first) const;
  int numberOfWords() const;

  // Values bound into this part by a binding walker.
  TTplMacros &getMacros() { return fMacros; }
  // Chosen for const parts, so a visitor can read the bound values but not add any.
  const TTplMacros &getMacros() const { return fMacros; }

private:
  // Held by value, so values bound into one part don't show up in another, even one with the same
  // data.
  TTplMacros fMacros;
  // PTplPart is incomplete in this header, so the destructor has to be defined where the type is
  // complete; a default one written here would not compile in files that destroy parts.
  std::unique_ptr<PTplPart> fImpl;
};

// A part with children; also a named code section. Frees its children.
class TTplPartCode : public TTplPart {
public:
  explicit TTplPartCode(const IString &data = IString());
  // The children are duplicated along with the part, so original and copy each free their own set.
  TTplPartCode(const TTplPartCode &other);
  TTplPartCode &operator=(const TTplPartCode &other);
  ~TTplPartCode() override;

  TTplPart *deepCopy() const override;
  void visit(TTplPartVisitor &visitor) const override;
  void walk(TTplWalker &walker) override;

  // From here on the part belongs to this one and is freed with the other children, so it must not
  // sit in another part or be deleted by the caller.
  void adoptPart(TTplPart *part);
  const TTplPartSequence &getParts() const { return fParts; }
  // Gives direct access to the owned pointers. Whoever removes a child here has to free it, and
  // whoever deletes one must also take it out, or it would be freed again with this part.
  TTplPartSequence &getParts() { return fParts; }

private:
  void freeParts();
  TTplPartSequence fParts;
};

// Declares a code part that adds no data members and differs from its siblings only in type, and
// so in how it copies and dispatches. The closing semicolon is left to the place of use.
#define ORX_TPL_CODE_PART(Class)                                                                   \
  class Class : public TTplPartCode {                                                              \
  public:                                                                                          \
    explicit Class(const IString &data = IString());                                               \
    Class(const Class &other);                                                                     \
    Class &operator=(const Class &other);                                                          \
    ~Class() override;                                                                             \
    TTplPart *deepCopy() const override;                                                           \
    void visit(TTplPartVisitor &visitor) const override;                                           \
    void walk(TTplWalker &walker) override;                                                        \
  }

ORX_TPL_CODE_PART(TTplPartIf);
// A code part in its own right, with its own children, and not derived from TTplPartIf.
ORX_TPL_CODE_PART(TTplPartElse);
ORX_TPL_CODE_PART(TTplPartRepeat);
// Being a code part, a macro definition can hold nested parts and not just a fixed string.
ORX_TPL_CODE_PART(TTplPartDefineMacro);
ORX_TPL_CODE_PART(TTplPartScope);
ORX_TPL_CODE_PART(TTplPartExpr);
ORX_TPL_CODE_PART(TTplPartInclude);

#undef ORX_TPL_CODE_PART

class PTplPartOutfile;

// Data: the file name, the mode and the icon, commas read as blanks.
class TTplPartOutfile : public TTplPartCode {
public:
  explicit TTplPartOutfile(const IString &data = IString());
  TTplPartOutfile(const TTplPartOutfile &other);
  TTplPartOutfile &operator=(const TTplPartOutfile &other);
  ~TTplPartOutfile() override;
  TTplPart *deepCopy() const override;
  void visit(TTplPartVisitor &visitor) const override;
  void walk(TTplWalker &walker) override;

  // Takes ownership of the parsed file-name template.
  void setFileName(const TTplPart *fileName);
  TTplPart *getPartName() const;
  IString getMode() const;
  IString getIcon() const;

private:
  // Kept beside the base's fImpl, which is private to TTplPart and can't be extended from here.
  std::unique_ptr<PTplPartOutfile> fOutfile;
};

// Derives from TTplPart directly, so it has no children and needs no adoptPart.
class TTplPartText : public TTplPart {
public:
  explicit TTplPartText(const IString &data = IString());
  TTplPartText(const TTplPartText &other);
  TTplPartText &operator=(const TTplPartText &other);
  ~TTplPartText() override;
  TTplPart *deepCopy() const override;
  void visit(TTplPartVisitor &visitor) const override;
  void walk(TTplWalker &walker) override;
};

// Data: the macro names, commas read as blanks.
class TTplPartClear : public TTplPart {
public:
  explicit TTplPartClear(const IString &data = IString());
  TTplPartClear(const TTplPartClear &other);
  TTplPartClear &operator=(const TTplPartClear &other);
  ~TTplPartClear() override;
  TTplPart *deepCopy() const override;
  void visit(TTplPartVisitor &visitor) const override;
  void walk(TTplWalker &walker) override;
};

class PTplPartGetMacro;

class TTplPartGetMacro : public TTplPart {
public:
  // The transformation text is parsed at once.
  TTplPartGetMacro(const IString &name, const IString &transformation);
  // Picked when both arguments are string literals, which match it without a conversion to
  // IString.
  TTplPartGetMacro(const char *name, const char *transformation);
  TTplPartGetMacro(const TTplPartGetMacro &other);
  TTplPartGetMacro &operator=(const TTplPartGetMacro &other);
  ~TTplPartGetMacro() override;
  TTplPart *deepCopy() const override;
  void visit(TTplPartVisitor &visitor) const override;
  void walk(TTplWalker &walker) override;

  IString getMacro() const;
  // Returns a reference, where getMacro returns a string by value, so don't hold on to it longer
  // than the part lives.
  const TTplTransform &getTransformation() const;

private:
  std::unique_ptr<PTplPartGetMacro> fGetMacro;
};
