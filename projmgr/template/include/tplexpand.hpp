// Expansion of part trees into text, and the two walkers: one binds macro
// values into the parts that refer to them, one frees a template's parts.
#pragma once

#include "tplcode.hpp"
#include "tplmacros.hpp"
#include "tplparts.hpp"

#include <memory>

class PTplPartVisitorExpand;

class TTplPartVisitorExpand : public TTplPartVisitor {
public:
  TTplPartVisitorExpand(TTplMacros &macros, TTplCode &code);
  // A copy works on the same macro table and code.
  TTplPartVisitorExpand(const TTplPartVisitorExpand &other);
  // Assigns the contents of the referenced macro table and code.
  TTplPartVisitorExpand &operator=(const TTplPartVisitorExpand &other);
  ~TTplPartVisitorExpand() override;

  void visitDefault(IString &output);
  IString visitDefault();
  void visit(const IString &section, IString &output);
  IString visit(const IString &section);
  void visitAll(IString &output);
  IString visitAll();

  void visitCode(const TTplPartCode &part) override;
  void visitClear(const TTplPartClear &part) override;
  void visitDefineMacro(const TTplPartDefineMacro &part) override;
  void visitGetMacro(const TTplPartGetMacro &part) override;
  void visitRepeat(const TTplPartRepeat &part) override;
  void visitText(const TTplPartText &part) override;
  void visitInclude(const TTplPartInclude &part) override;
  void visitIf(const TTplPartIf &part) override;
  void visitElse(const TTplPartElse &part) override;
  void visitExpr(const TTplPartExpr &part) override;
  void visitScope(const TTplPartScope &part) override;
  void visitOutfile(const TTplPartOutfile &part) override;

private:
  friend class PTplPartVisitorExpand;
  std::unique_ptr<PTplPartVisitorExpand> fImpl;
};

class PTplPartWalker;

// Appends the values of its macro table to the tables of the parts that
// refer to them.
class TTplPartWalker : public TTplWalker {
public:
  explicit TTplPartWalker(TTplMacros &macros);
  TTplPartWalker(const TTplPartWalker &other);
  TTplPartWalker &operator=(const TTplPartWalker &other);
  ~TTplPartWalker() override;

  void walkCode(TTplPartCode &part) override;
  void walkClear(TTplPartClear &part) override;
  void walkDefineMacro(TTplPartDefineMacro &part) override;
  void walkGetMacro(TTplPartGetMacro &part) override;
  void walkRepeat(TTplPartRepeat &part) override;
  void walkText(TTplPartText &part) override;
  void walkInclude(TTplPartInclude &part) override;
  void walkIf(TTplPartIf &part) override;
  void walkElse(TTplPartElse &part) override;
  void walkExpr(TTplPartExpr &part) override;
  void walkScope(TTplPartScope &part) override;
  void walkOutfile(TTplPartOutfile &part) override;

private:
  void walkChildren(TTplPartCode &part);
  std::unique_ptr<PTplPartWalker> fImpl;
};

class PTplPartVisitorDelete;

// Frees the parts below every section of its code.
class TTplPartVisitorDelete : public TTplWalker {
public:
  explicit TTplPartVisitorDelete(TTplCode &code);
  TTplPartVisitorDelete(const TTplPartVisitorDelete &other);
  TTplPartVisitorDelete &operator=(const TTplPartVisitorDelete &other);
  ~TTplPartVisitorDelete() override;

  void destroy();

  void walkCode(TTplPartCode &part) override;
  void walkClear(TTplPartClear &part) override;
  void walkDefineMacro(TTplPartDefineMacro &part) override;
  void walkGetMacro(TTplPartGetMacro &part) override;
  void walkRepeat(TTplPartRepeat &part) override;
  void walkText(TTplPartText &part) override;
  void walkInclude(TTplPartInclude &part) override;
  void walkIf(TTplPartIf &part) override;
  void walkElse(TTplPartElse &part) override;
  void walkExpr(TTplPartExpr &part) override;
  void walkScope(TTplPartScope &part) override;
  void walkOutfile(TTplPartOutfile &part) override;

private:
  void freeChildren(TTplPartCode &part);
  std::unique_ptr<PTplPartVisitorDelete> fImpl;
};
