// The expression nodes: one class per operator and kind of leaf over one counted base.
#pragma once

#include "fe/fe_counted.h"
#include "fe/fe_src_pos.h"

#include <cstdint>
#include <memory>

namespace orx::fe {

class FeScope;
class FeType;
class FeClassType;
class FeDecl;
struct FeIdent;
struct FeTextEntry;
struct FeOperandDesc;
struct FeBasePath;
struct FeExprCell;
class FeTypeidExpr;
struct FeRankPair;
struct FeConversionDetail;

// Flag word masks.
enum : uint32_t {
  kFeExprConstant = 0x00000001,
  kFeExprNotConstantExpr = 0x00000002, // known value, but not a constant expression
  kFeExprUsed = 0x00000004,
  kFeExprZero = 0x00000008,
  kFeExprUsePending = 0x00000010, // a variable's first use still has to be checked
  kFeExprModifiable = 0x00000020,
  kFeExprLvalue = 0x00000040,
  kFeExprLvalueCompanion = 0x00000080,
  kFeExprAccessor = 0x00000100,
  kFeExprSideEffects = 0x00000200,
  kFeExprAnalysed = 0x00000400,
  kFeExprChecked = 0x00000800,
  kFeExprGenerated = 0x00001000,
  kFeExprHoisted = 0x00020000,
  kFeExprRewritten = 0x00040000,
  kFeExprOperandsChecked = 0x00080000, // a store's operands were checked and found typed
  kFeExprInherit = 0x00100000,
  // FeNameExpr
  kFeNameQualified = 0x06000000,
  kFeNameOfKind2 = 0x10000000,
  kFeNameDestructor = 0x20000000,
  kFeNameTokenBit = 0x40000000,
  kFeNameCarriesType = 0x80000000,
  kFeNameAddressTaken = 0x00200000,  // set by markAddressTaken
  kFeNameAddressTested = 0x01000000, // the name's operand test may answer true
  // A mark that an operand set by setPrimaryOperand carries up to its new node.
  kFeExprCarriedUp = 0x80000000,
  // FeNewExpr, FeDeleteExpr
  kFeGlobalForm = 0x01000000,
  kFeDeleteArray = 0x02000000,
  // FeAssignExpr
  kFeAssignInit = 0x01000000,
  kFeAssignRefInit = 0x04000000,
  // FeDotExpr, FeArrowExpr: the member itself, not read through an object-model accessor
  kFeAccessDirect = 0x01000000,
};

class FeExpr;

// A holder of a counted node reference.
using FeExprHolder = FeExpr *;

// Stores VALUE into the counted FIELD (the new value is raised before the old one is lowered).
void feStoreExpr(FeExpr *&field, FeExpr *value);
// The operand step of a copy: null for null, the node's copy of this pass, or a new copy for
// SCOPE at the node's own position.
FeExpr *feCloneOrReuse(FeExpr *node, FeScope *scope);

// What the walk over an inline copy of a function's body knows of the call it copies for.
struct FeInlineRecord {
  virtual ~FeInlineRecord() = default;
  // The value the call gives for `this` (null: none).
  virtual FeExpr *thisValue() = 0;
};

// The record the one-time rewrite walk carries as its second word.
struct FeRewriteRecord {
  uint8_t flags = 0;
  FeScope *scope = nullptr;       // where the copy's own declarations live
  FeDecl *declaration = nullptr;  // the function the copy is made of
  FeInlineRecord *call = nullptr; // the call the copy stands for
};
// Set in the third flag word of the walk's function by a class conversion in its copy.
inline constexpr uint32_t kFeDeclCopyConverts = 0x10;
// Set by a node whose operands are evaluated only on some paths (a conditional or a logical
// operator) when the walk passes it.
inline constexpr uint8_t kFeRewriteConditional = 0x10;

// One counted reference to a node for the length of a scope.
class FeExprRef {
public:
  explicit FeExprRef(FeExpr *e = nullptr) { feStoreExpr(node, e); }
  ~FeExprRef() { feStoreExpr(node, nullptr); }
  FeExprRef(const FeExprRef &) = delete;
  FeExprRef &operator=(const FeExprRef &) = delete;
  // Gives the node up without destroying it (a count of 0 is a new node's): the next store
  // counts it again.
  FeExpr *take();
  FeExpr *node = nullptr;
};

// A counted list of nodes.
struct FeExprLink {
  explicit FeExprLink(FeExpr *node);
  ~FeExprLink();
  FeExprLink(const FeExprLink &) = delete;
  FeExprLink &operator=(const FeExprLink &) = delete;
  FeExprLink *next = nullptr;
  FeExpr *node = nullptr;
};

struct FeExprList {
  FeExprList() = default;
  FeExprList(const FeExprList &) = delete;
  FeExprList &operator=(const FeExprList &) = delete;
  ~FeExprList() { clear(); }
  // After the last element (walking from the cursor); the cursor moves to the new link.
  void append(FeExpr *node);
  // Before the first element; the cursor moves to it.
  void prepend(FeExpr *node);
  void clear();
  // Takes over SOURCE's links and leaves it empty.
  void moveFrom(FeExprList &source);
  unsigned size() const;
  FeExprLink *first = nullptr;
  FeExprLink *cursor = nullptr;
};

// The side-effect parts of a node (made by the first setter that needs them).
struct FeOperandBlock {
  FeOperandBlock() = default;
  FeOperandBlock(const FeOperandBlock &) = delete;
  FeOperandBlock &operator=(const FeOperandBlock &) = delete;
  ~FeOperandBlock();
  FeExpr *baseOperand = nullptr;
  FeExpr *sideEffect = nullptr;
  FeExpr *left = nullptr;
  FeExpr *right = nullptr;
};

// How a node is checked (bits of the check mode).
enum : uint32_t {
  kFeCheckValue = 0,
  kFeCheckCondition = 0x1,
  kFeCheckDiscarded = 0x2,
  kFeCheckOperandOfAddress = 0x4,
  kFeCheckOperandOfSizeof = 0x8,
  kFeCheckCallee = 0x10,
};

// Bits of the mode word that a parent passes to an operand's check.
enum : uint32_t {
  kFeModeContextMask = 0x001ba003, // carried down through operators unchanged
  kFeModeInitialized = 0x00000010,
  kFeModeStored = 0x00000040,
  kFeModeFetched = 0x00000080,
  kFeModeBoundToReference = 0x00000100,
  kFeModeReadWritten = 0x00000400,
  kFeModeCondition = 0x00000800,
  kFeModeNotEvaluated = 0x00002000, // no folding, no value diagnostics
};

// The operations in the order of the node classes' dispatch table (slot: operation):
//   0 designatedNode, 1 pointerOrReference, 2 needsTemporary (and memberPointerHook),
//   3 markAddressTaken, 4 operandFlagTest, 6 visitOperands, 7 rewriteOnce, 8 markUsed, 9 typeOf, 10
//   replaceIn, 11 objectType, 12 forwardQuery, 13 check, 14 typeidOperandHook, 15 convertOperands,
//   16 operatorIdent, 17 hasTwoForms, 18 operatorToken, 19 operatorText, 20 hoistPass,
//   21 generate, 24 setUpOperands, 25 integerValue, 26 floatingValue, 27 constantBits,
//   28 copyPosition (moveTo over a tree), 29 finishHook, 30 clone, 31 clearCloneMarks,
//   32 leaveScope, 33 clearChecked, 34 markedDecl, 35 sideEffectUser, 36 queryZero36,
//   37 operandHolder, 38 leftHolder, 39 rightHolder, 40 setOperandFlag, 41 queryZero41,
//   42 kindCode, 43 addressTestMarked, 44 namesEntryPoint, 45 queryZero45, 46 queryZero46,
//   47 queryZero47, 48 storeRewrite, 49 queryZero49, 50 the destructor.
class FeExpr : public FeCounted {
public:
  FeExpr(FeScope *scope, const FeSrcPos &position);
  ~FeExpr() override;

  // The node a member access, comma or name designates.
  virtual FeExpr *designatedNode() { return nullptr; }
  virtual FeExpr *pointerOrReference();
  // Whether the expression yields a temporary (false by default).
  virtual bool needsTemporary() { return false; }
  virtual void visitOperands() {}
  // The one-time rewrite walk (flag kFeExprRewritten): WORD and RECORD are handed down unchanged,
  // and each operand is given its own field (SLOT) so that it can replace itself there.
  virtual void rewriteOnce(uintptr_t, FeRewriteRecord *, FeExpr *&) {}
  virtual void markUsed() { flags |= kFeExprUsed; }
  // Passes an address-taken mark down to the designated declaration's name.
  virtual void markAddressTaken() {}
  // A typeid node's operand asked for the descriptor of its class TYPE: the node with TYPE's
  // descriptor.
  virtual FeExpr *typeidOperandHook(FeType *type, FeTypeidExpr &node);
  // The lowering of `.*` and `->*` into ordinary nodes (null: nothing to lower).
  virtual FeExpr *memberPointerHook() { return nullptr; }
  // Stores the node that replaces this one into HOLDER (nothing by default).
  virtual void replaceIn(FeExpr *&) {}
  // The type of the object the expression designates (null by default).
  virtual FeType *objectType() { return nullptr; }
  // A question answered from the first operand (0 by default).
  virtual uintptr_t forwardQuery() { return 0; }
  // Runs when the tree is finished (nothing by default).
  virtual void finishHook() {}
  // Whether an address-of node carries the mark that a name's operand test asks for.
  virtual bool addressTestMarked() const { return false; }
  // Whether the node is a name of the program's entry point (only a name node can be).
  virtual bool namesEntryPoint() const { return false; }
  // Replaces STORE (in HOLDER; an assignment or another storing node whose target this node is)
  // by the store through the target's set accessor, yielding the stored value plus EXTRA; true
  // when HOLDER now holds the replacement, which the caller checks with MODE.
  virtual bool storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store);
  // Questions every node class answers with 0.
  virtual uintptr_t queryZero36() const { return 0; }
  virtual uintptr_t queryZero41() const { return 0; }
  virtual uintptr_t queryZero45() const { return 0; }
  virtual uintptr_t queryZero46() const { return 0; }
  virtual uintptr_t queryZero47() const { return 0; }
  virtual uintptr_t queryZero49() const { return 0; }
  virtual FeType *typeOf() const { return type; }
  // Validates the node and may replace it in HOLDER; false after an error.
  virtual bool check(uint32_t mode, FeExpr *&holder) = 0;
  // The operand conversions of the built-in operator: with RANKS the querying form (ranks only,
  // DETAIL may record the conversion functions), without it the applying form. True when a
  // reading of the operands is possible; the default decides nothing.
  virtual bool convertOperands(FeRankPair *ranks = nullptr, FeConversionDetail *detail = nullptr) {
    (void)detail;
    return ranks == nullptr;
  }
  virtual FeIdent *operatorIdent();
  // The token kind that names the operator (0 for the forms without one).
  virtual int operatorToken() const { return 0; }
  const char *operatorSpelling() const;
  // Whether the operator exists in two forms (unary and binary, or prefix and postfix).
  virtual bool hasTwoForms() const;
  // The text that names the operator in diagnostics: its spelling, or for the indirection and the
  // increments and decrements the family's word and the spelling.
  virtual const char *operatorText() const;
  virtual void hoistPass(FeExpr *&holder);
  virtual void generate(uint32_t) {}
  // The static class identity of an object-model object: a call of "__TovClassTypeid" with the
  // class data of the node's class, generated for its value.
  virtual void generateClassIdentity();
  virtual void setUpOperands() {}
  virtual int64_t integerValue() const { return 0; }
  virtual long double floatingValue() const { return 0; }
  // The answer the member access, subscript and name nodes give of their constant bits.
  virtual int64_t constantBits() const { return -1; }
  virtual void copyPosition(const FeSrcPos &position);
  // A copy of the node (its operands shared).
  virtual FeExpr *clone() const = 0;
  virtual void dropAttachedNodes();
  // A deep copy for SCOPE at POSITION that keeps the sharing inside the tree: operands below take
  // their own positions, and each copied source holds its copy in `attached` (count 1) until
  // clearCloneMarks ends the pass.
  FeExpr *copyFor(FeScope *scope, const FeSrcPos &position);
  // Ends a copy pass: releases the marks of this node and of every node a copy visits.
  void clearCloneMarks();
  // Clears the check-done flag over the operand tree, so that it is checked again.
  void clearChecked();
  // Places the tree elsewhere: every operand takes this node's scope, and a position whose line is
  // above 0 becomes the position of every node (the call's object expression keeps its own).
  void moveTo(const FeSrcPos &position);
  // The first marked declaration the operands lead to (the left before the right), or null.
  virtual FeDecl *markedDecl();
  // Whether a node of the tree has a side effect whose base operand is not TARGET; each node whose
  // side effect is based on TARGET stores itself into OWNER (the last one visited stays).
  virtual bool sideEffectUser(FeExpr *target, FeExpr **owner);
  // The operand test with byte F: the operands that carry the node's value are asked.
  virtual bool operandFlagTest(uint8_t f);
  virtual void leaveScope(FeScope *scope);
  virtual bool findSideEffectOwner(FeExpr *node, FeExpr **out);
  // The operand fields; a class without one answers a new empty cell each time (reading gives
  // null, storing changes no node).
  virtual FeExpr **operandHolder() { return emptyCell(); }
  virtual FeExpr **leftHolder() { return emptyCell(); }
  virtual FeExpr **rightHolder() { return emptyCell(); }
  virtual void setOperandFlag(bool) {}
  virtual uint8_t kindCode() const = 0;
  // The template parameter the node refers to, or null.
  virtual FeDecl *templateParameter() const { return nullptr; }

  // Whether TYPE (the node's own type when null) is complete enough to be used; an incomplete
  // class is reported with 3013 once (into MSGOUT instead when given).
  bool checkComplete(FeType *type = nullptr, int *msgOut = nullptr);
  // The deferred first-use check of a variable the node refers to (3101 once per variable).
  void clearPendingCheck();

  // The operand block, made on first use.
  FeOperandBlock &operandBlock();
  // The temporary the node is built on: the block's base operand (or the node itself, a typed
  // leaf without one) followed through typed leaves to the first without an operand; null when
  // the chain meets another kind of node.
  FeExpr *baseOperand();
  // Replaces the first operand by OPERAND (counted). A node whose address was taken passes the
  // mark to the new operand, and the operand's kFeExprCarriedUp mark comes up to the node.
  void setPrimaryOperand(FeExpr *operand);
  // Moves the side-effect part out into HOLDER's place.
  void hoistSideEffects(FeExpr *&holder);
  void setType(FeType *t) { type = t; }

  uint32_t flags = kFeExprInherit;
  FeType *type = nullptr;
  FeScope *scope = nullptr; // counted
  const FeDecl *typeSpelling = nullptr;
  FeSrcPos position;
  FeExpr *attached = nullptr; // counted
  FeOperandDesc *operandDesc = nullptr;
  FeOperandBlock *block = nullptr; // owned

protected:
  // Copies the base fields into a clone.
  void copyInto(FeExpr &copy) const;

private:
  FeExpr **emptyCell();
  std::unique_ptr<FeExprCell> cells_; // what emptyCell gave out (a stored node is released)
};

// Families.
class FeBinaryExpr : public FeExpr {
public:
  using FeExpr::FeExpr;
  ~FeBinaryExpr() override;
  void visitOperands() override;
  FeExpr **leftHolder() override { return &left; }
  FeExpr **rightHolder() override { return &right; }
  void dropAttachedNodes() override;
  void leaveScope(FeScope *scope) override;
  bool findSideEffectOwner(FeExpr *node, FeExpr **out) override;
  void hoistPass(FeExpr *&holder) override;
  FeExpr *left = nullptr;  // counted
  FeExpr *right = nullptr; // counted
};

class FeOperandExpr : public FeExpr {
public:
  using FeExpr::FeExpr;
  ~FeOperandExpr() override;
  void visitOperands() override;
  FeExpr **operandHolder() override { return &operand; }
  void leaveScope(FeScope *scope) override;
  void hoistPass(FeExpr *&holder) override;
  FeExpr *operand = nullptr; // counted
};

class FeUnaryExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
};

class FeLeafExpr : public FeExpr {
public:
  using FeExpr::FeExpr;
};

class FeLeafAltExpr : public FeExpr {
public:
  using FeExpr::FeExpr;
};

class FeLeafSubExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
};

class FeWrapExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
};

class FeUnaryArithExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
  // The shared check of +, -, ~ and ! and the family's operand rule (false after a message).
  bool checkUnary(uint32_t mode, FeExpr *&holder);
  bool checkOperand(uint32_t mode);
  int64_t integerValue() const override;
  long double floatingValue() const override;
  void generate(uint32_t mode) override;
};

class FeCastBaseExpr : public FeUnaryExpr {
public:
  using FeUnaryExpr::FeUnaryExpr;
  // Converts the operand to the target and puts the result in HOLDER (this node's holder); false
  // when the conversion failed.
  bool applyExplicitConversion(uint32_t mode, FeExpr *&holder);
  FeScope *qualifierScope = nullptr;
  const FeDecl *typeRecord = nullptr;
  FeType *target = nullptr;
};

class FeArithExpr : public FeBinaryExpr {
public:
  using FeBinaryExpr::FeBinaryExpr;
  // The shared check of the binary arithmetic, shift, bitwise, relational, equality and
  // logical operators.
  bool check(uint32_t mode, FeExpr *&holder) override;
  // The operator family's rule: gives RESULT a type from the normalised operand types and
  // converts the operands, or reports and leaves it without one. May replace RESULT.
  virtual void decideType(FeExpr *&result, uint32_t mode, FeType *left, FeType *right);
  // The folded value of a constant node (operands read right first); a constant zero divisor is
  // reported once and takes the node's type away.
  int64_t integerValue() const override;
  long double floatingValue() const override;
  // Both operands for their values, then the operator's step.
  void generate(uint32_t mode) override;
  // The readings of the operator's group (integral, arithmetic, +, -, relational, equality,
  // logical); the member-pointer operators decide nothing.
  bool convertOperands(FeRankPair *ranks = nullptr, FeConversionDetail *detail = nullptr) override;
  // The operator applied to two constants (0 for the logical and member-pointer operators).
  virtual int64_t foldConstant(int64_t left, int64_t right) const;
  // The left operand's descriptor, the right operand's constant folded into its adjustment.
  void setUpOperands() override;
};
class FeShiftExpr : public FeArithExpr {
public:
  using FeArithExpr::FeArithExpr;
};
class FeBitwiseExpr : public FeArithExpr {
public:
  using FeArithExpr::FeArithExpr;
};
class FeRelationalExpr : public FeArithExpr {
public:
  using FeArithExpr::FeArithExpr;
};
class FeEqualityExpr : public FeArithExpr {
public:
  using FeArithExpr::FeArithExpr;
};
class FeLogicalExpr : public FeArithExpr {
public:
  using FeArithExpr::FeArithExpr;
  // Once: the left and then the right operand, then the record's conditional mark.
  void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot) override;
  uint32_t word = 0;
};

// The plain store the front end builds (kind 59); the base of the assignments.
class FeStoreExpr : public FeBinaryExpr {
public:
  using FeBinaryExpr::FeBinaryExpr;
  static constexpr uint8_t kKind = 59;
  uint8_t kindCode() const override { return 59; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  void visitOperands() override;
  // Forwarded to the target, through commas to their right operand and through an indirection.
  bool storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) override;
  // The bit-field member the target designates, or null.
  FeDecl *bitFieldMember() const;
};

class FeMemberAccessExpr : public FeBinaryExpr {
public:
  using FeBinaryExpr::FeBinaryExpr;
  FeExpr *designatedNode() override { return right ? right->designatedNode() : nullptr; }
  // The member's answer: its declaration when it is a bit field.
  uintptr_t forwardQuery() override { return right ? right->forwardQuery() : 0; }
  uint32_t word = 0;
};

// Declares a concrete class: its kind code, operator token, clone and OPERATION (its check, or
// for the operators that FeArithExpr::check checks, the typing rule).
#define FE_EXPR_CLASS(Name, Base, Kind, Token, Operation)                                          \
  class Name : public Base {                                                                       \
  public:                                                                                          \
    using Base::Base;                                                                              \
    static constexpr uint8_t kKind = Kind;                                                         \
    uint8_t kindCode() const override { return Kind; }                                             \
    int operatorToken() const override { return Token; }                                           \
    Operation override;                                                                            \
    FeExpr *clone() const override;                                                                \
  }
#define FE_EXPR_CONCRETE(Name, Base, Kind, Token)                                                  \
  FE_EXPR_CLASS(Name, Base, Kind, Token, bool check(uint32_t mode, FeExpr *&holder))
#define FE_EXPR_ARITH(Name, Base, Kind, Token)                                                     \
  FE_EXPR_CLASS(Name, Base, Kind, Token,                                                           \
                void decideType(FeExpr *&result, uint32_t mode, FeType *left, FeType *right))

class FeCommaExpr : public FeBinaryExpr {
public:
  using FeBinaryExpr::FeBinaryExpr;
  static constexpr uint8_t kKind = 0;
  uint8_t kindCode() const override { return 0; }
  int operatorToken() const override { return 177; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  bool needsTemporary() override { return right && right->needsTemporary(); }
  // The left operand for effect, then the right one as the node was asked.
  void generate(uint32_t mode) override;
  // The right operand's value.
  int64_t integerValue() const override;
  long double floatingValue() const override;
};
class FeAssignExpr : public FeStoreExpr {
public:
  using FeStoreExpr::FeStoreExpr;
  uint8_t kindCode() const override { return 1; }
  int operatorToken() const override { return 173; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  // The node of the plain operator of a compound assignment (null for `=`).
  virtual FeExpr *makePlainOperator(FeScope *scope, const FeSrcPos &position) const;
  // The value must convert to the target; a class target only through its copy assignment.
  bool convertOperands(FeRankPair *ranks = nullptr, FeConversionDetail *detail = nullptr) override;
};

class FeConditionalExpr : public FeLeafAltExpr {
public:
  using FeLeafAltExpr::FeLeafAltExpr;
  ~FeConditionalExpr() override;
  static constexpr uint8_t kKind = 2;
  uint8_t kindCode() const override { return 2; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  void visitOperands() override;
  void leaveScope(FeScope *scope) override;
  FeExpr *condition = nullptr; // counted
  FeExpr *middle = nullptr;    // counted
  FeExpr *last = nullptr;      // counted
  uint32_t word = 0;
  uint8_t byte = 0;
  // The value of the branch the constant condition chooses.
  int64_t integerValue() const override;
  long double floatingValue() const override;
  // True when both branches throw.
  uintptr_t queryZero41() const override;
  // The condition's side effects and each branch's stay where they are evaluated.
  void hoistPass(FeExpr *&holder) override;
  // The condition for its value, then only the branch it chooses, in MODE.
  void generate(uint32_t mode) override;
  // The address of the result is the address of either branch.
  void markAddressTaken() override;
  // Marks the walk's record as conditional; the operands are not walked.
  void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot) override;
  // The descriptor of the branch a constant condition chooses.
  void setUpOperands() override;

private:
  // The forms of a class result: *(c ? &a : &b); one temporary shared by branches built on
  // temporaries; the branches assigned to a new temporary.
  bool throughAddresses(uint32_t mode, FeExpr *&holder, bool lvalue);
  bool shareBranchTemporaries();
  bool intoTemporary(uint32_t mode, FeExpr *&holder);
};

class FeConditionalPosExpr : public FeConditionalExpr {
public:
  using FeConditionalExpr::FeConditionalExpr;
  FeExpr *clone() const override;
  FeSrcPos positions[2];
};

FE_EXPR_ARITH(FeLogicalAndExpr, FeLogicalExpr, 3, 186);
FE_EXPR_ARITH(FeLogicalOrExpr, FeLogicalExpr, 4, 187);
FE_EXPR_ARITH(FeBitAndExpr, FeBitwiseExpr, 5, 170);
FE_EXPR_ARITH(FeBitOrExpr, FeBitwiseExpr, 6, 172);
FE_EXPR_ARITH(FeBitXorExpr, FeBitwiseExpr, 7, 171);
FE_EXPR_ARITH(FeNotEqualExpr, FeEqualityExpr, 8, 185);
FE_EXPR_ARITH(FeEqualExpr, FeEqualityExpr, 9, 184);
FE_EXPR_ARITH(FeLessExpr, FeRelationalExpr, 10, 175);
FE_EXPR_ARITH(FeLessEqualExpr, FeRelationalExpr, 11, 182);
FE_EXPR_ARITH(FeGreaterExpr, FeRelationalExpr, 12, 176);
FE_EXPR_ARITH(FeGreaterEqualExpr, FeRelationalExpr, 13, 183);
FE_EXPR_ARITH(FeShiftLeftExpr, FeShiftExpr, 14, 168);
FE_EXPR_ARITH(FeShiftRightExpr, FeShiftExpr, 15, 169);
FE_EXPR_ARITH(FeAddExpr, FeArithExpr, 16, 166);
FE_EXPR_ARITH(FeSubtractExpr, FeArithExpr, 17, 167);
FE_EXPR_ARITH(FeMultiplyExpr, FeArithExpr, 18, 163);
FE_EXPR_ARITH(FeDivideExpr, FeArithExpr, 19, 164);
FE_EXPR_ARITH(FeRemainderExpr, FeArithExpr, 20, 165);
FE_EXPR_CONCRETE(FeArrowMemberPtrExpr, FeArithExpr, 21, 181);
FE_EXPR_CONCRETE(FeDotMemberPtrExpr, FeArithExpr, 22, 213);

class FeCastExpr : public FeCastBaseExpr {
public:
  using FeCastBaseExpr::FeCastBaseExpr;
  uint8_t kindCode() const override { return 23; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  // The first half of the cast's check: the operand, its marks, then the conversion.
  bool checkOperand(uint32_t mode, FeExpr *&holder);
};

class FeFunctionalCastExpr : public FeCastBaseExpr {
public:
  using FeCastBaseExpr::FeCastBaseExpr;
  uint8_t kindCode() const override { return 24; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  FeExprList args;
};

FE_EXPR_CONCRETE(FeUnaryPlusExpr, FeUnaryArithExpr, 25, 166);
FE_EXPR_CONCRETE(FeNegateExpr, FeUnaryArithExpr, 26, 167);
FE_EXPR_CONCRETE(FeNotExpr, FeUnaryArithExpr, 27, 188);
FE_EXPR_CONCRETE(FeComplementExpr, FeUnaryArithExpr, 28, 174);
class FeThrowExpr : public FeUnaryExpr {
public:
  using FeUnaryExpr::FeUnaryExpr;
  ~FeThrowExpr() override;
  static constexpr uint8_t kKind = 29;
  uint8_t kindCode() const override { return 29; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  int32_t value = 0;
  // The two nodes the check builds for the throw (counted, shared by copies): [0] names the
  // exception record, [1] is the address of the thrown object's copy.
  FeExpr *built[2] = {nullptr, nullptr};
  FeDecl *recordTemporary = nullptr; // the exception record's temporary
  FeDecl *handlerDecl = nullptr;     // the thrown type's descriptor
  FeDecl *objectDecl = nullptr;      // the thrown object's copy
  // Fills the record, then calls the run time to throw (or, without an operand, to rethrow).
  void generate(uint32_t mode) override;
  // The run-time call that throws or rethrows, as the node stands; null when it cannot be made.
  FeExpr *runtimeCall();
  // A throw yields no value: a conditional takes the other branch's type.
  uintptr_t queryZero41() const override { return 1; }
};
// Both also generate themselves on the value stack.
FE_EXPR_CLASS(FeIndirectExpr, FeOperandExpr, 30, 163,
              bool check(uint32_t mode, FeExpr *&holder) override;
              // The object is a temporary: the one the operand (through commas) takes the
              // address of, or the one the node was built on.
              bool needsTemporary() override; void generate(uint32_t mode) override;
              // The identity of the object the operand points to.
              void generateClassIdentity() override;
              // The element's descriptor, located by the operand's.
              void setUpOperands() override;
              // A class operand converts to a pointer.
              bool convertOperands(FeRankPair *ranks = nullptr,
                                   FeConversionDetail *detail = nullptr));
class FeAddressOfExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
  static constexpr uint8_t kKind = 31;
  uint8_t kindCode() const override { return 31; }
  int operatorToken() const override { return 170; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  void generate(uint32_t mode) override;
  FeExpr *clone() const override;
  bool addressTestMarked() const override { return flags & kFeNameAddressTested; }
  void setUpOperands() override;
};

class FeAddressOfBaseExpr : public FeAddressOfExpr {
public:
  FeAddressOfBaseExpr(FeScope *scope, const FeSrcPos &position, uint32_t value = 0)
      : FeAddressOfExpr(scope, position), value(value) {}
  FeExpr *clone() const override;
  // The operand's descriptor, adjusted by VALUE.
  void setUpOperands() override;
  uint32_t value;
};

class FePreIncDecExpr : public FeWrapExpr {
public:
  using FeWrapExpr::FeWrapExpr;
  // The evaluator's increment step for `++`, its decrement step for `--`.
  void operatorStep() const;
};
class FePostIncDecExpr : public FeWrapExpr {
public:
  using FeWrapExpr::FeWrapExpr;
  void operatorStep() const;
};
FE_EXPR_CONCRETE(FePreIncrementExpr, FePreIncDecExpr, 32, 179);
FE_EXPR_CONCRETE(FePreDecrementExpr, FePreIncDecExpr, 33, 180);
FE_EXPR_CONCRETE(FePostIncrementExpr, FePostIncDecExpr, 34, 179);
FE_EXPR_CONCRETE(FePostDecrementExpr, FePostIncDecExpr, 35, 180);
FE_EXPR_CLASS(
    FeSubscriptExpr, FeBinaryExpr, 36, 202, bool check(uint32_t mode, FeExpr *&holder) override;
    // A store into an element of an object-model attribute goes through its accessor.
    bool storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) override;
    void generate(uint32_t mode) override;
    // Asked of the array or pointer operand's type.
    void generateClassIdentity() override;
    // The element's descriptor, located by the operand's.
    void setUpOperands() override;
    // The readings pointer[integral] and integral[pointer].
    bool convertOperands(FeRankPair *ranks = nullptr, FeConversionDetail *detail = nullptr));

class FeCallExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
  uint8_t kindCode() const override { return 37; }
  int operatorToken() const override { return 201; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  void leaveScope(FeScope *scope) override;
  ~FeCallExpr() override;
  FeExprList args;
  bool constructorCall = false; // the call constructs its object (a temporary)
  uint32_t word = 0;
  FeExpr *object = nullptr; // counted; the object of a member call
  FeDecl *member = nullptr; // the member a member call calls
  // Its third byte is the call's own answer to operandFlagTest.
  uint32_t flagWord = 0;
  uint32_t word2 = 0;
  // Shared by copies and visited by no walk.
  FeExpr *extra = nullptr; // counted
  FeExprList secondArgs;
  uint8_t sideEffectMark = 0; // the once-only mark of the side-effect marking walk
  bool ownFlagAnswer() const { return (flagWord >> 16) & 0xff; }
  // Once per node: the callee, the object, the operand block's parts and every argument.
  void visitOperands() override;
  // A callee of class type is converted to a pointer or member pointer.
  bool convertOperands(FeRankPair *ranks = nullptr, FeConversionDetail *detail = nullptr) override;
  // Once: the object, the arguments, then the callee.
  void hoistPass(FeExpr *&holder) override;
  // Once: the callee, the object, the operand block's parts and every argument, each in its own
  // field.
  void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot) override;
};

class FeSizeofTypeExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
  uint8_t kindCode() const override { return 38; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  FeType *operandType = nullptr;
  // For a value or a condition: the size as an integer constant of the node's type.
  void generate(uint32_t mode) override;
};

FE_EXPR_CONCRETE(FeSizeofExpr, FeOperandExpr, 39, 0);

class FeNewExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
  uint8_t kindCode() const override { return 40; }
  int operatorToken() const override { return 203; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  FeExprList placement;
  FeType *allocated = nullptr;
  FeScope *qualifierScope = nullptr;
  const FeDecl *typeRecord = nullptr;
  FeExprList initializers;
  bool hasInitializer = false;
};

FE_EXPR_CONCRETE(FeDeleteExpr, FeOperandExpr, 41, 204);

class FeNameExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
  ~FeNameExpr() override;
  uint8_t kindCode() const override { return 42; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  FeDecl *templateParameter() const override;
  void markAddressTaken() override;
  // The qualifier leaves a closing scope as the node's own scope does.
  void leaveScope(FeScope *scope) override;
  // The declaration, or the one the name finds while it has none.
  FeDecl *resolvedDecl() const;
  // The declaration when it is a bit field, else 0.
  uintptr_t forwardQuery() override;
  FeScope *qualifyingScope = nullptr; // counted
  FeIdent *ident = nullptr;
  FeDecl *decl = nullptr;
  uint32_t word = 0;
  const char *spelling = nullptr; // the name as written (qualification included)
  // The value of an enumerator's name.
  int64_t integerValue() const override;
  long double floatingValue() const override;
  // The variable's value from its storage; an enumerator's as a constant.
  void generate(uint32_t mode) override;
  // A new descriptor of the declaration, marked address-taken.
  void setUpOperands() override;
};

// Both also generate the member's address or value on the value stack.
FE_EXPR_CLASS(FeArrowExpr, FeMemberAccessExpr, 43, 178,
              bool check(uint32_t mode, FeExpr *&holder) override;
              void generate(uint32_t mode) override;
              // The pointer's descriptor (the member's is completed as it generates).
              void setUpOperands());
FE_EXPR_CLASS(FeDotExpr, FeMemberAccessExpr, 44, 212,
              bool check(uint32_t mode, FeExpr *&holder) override;
              // A store into an object-model attribute becomes the call of its set accessor.
              bool storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store)
                  override;
              void generate(uint32_t mode) override;
              // The member's descriptor, located inside the object's.
              void setUpOperands());

class FeStringExpr : public FeLeafSubExpr {
public:
  using FeLeafSubExpr::FeLeafSubExpr;
  uint8_t kindCode() const override { return 45; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  void generate(uint32_t mode) override;
  const FeTextEntry *text = nullptr;
  const char *spelling = nullptr; // as written
};

class FeWideStringExpr : public FeStringExpr {
public:
  using FeStringExpr::FeStringExpr;
  uint8_t kindCode() const override { return 46; }
  FeExpr *clone() const override;
};

class FeIntConstExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
  uint8_t kindCode() const override { return 47; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  int64_t integerValue() const override { return value; }
  int64_t value = 0;
  const char *spelling = nullptr;
  void generate(uint32_t mode) override;
};

class FeFloatConstExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
  uint8_t kindCode() const override { return 48; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  long double floatingValue() const override { return value; }
  long double value = 0;
  const char *spelling = nullptr;
  void generate(uint32_t mode) override;
};

// The object pointer of the enclosing member function; generated as that parameter's value.
// In an inline copy it becomes a copy of the value the call gives for `this`, once.
FE_EXPR_CLASS(FeThisExpr, FeLeafExpr, 49, 0, bool check(uint32_t mode, FeExpr *&holder) override;
              void generate(uint32_t mode) override;
              void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot));

// A copied value record of the temporary leaves (counted).
struct FeLeafValueRecord : FeCounted {
  ~FeLeafValueRecord() override;
  uint32_t word0 = 0;
  FeLeafValueRecord *next = nullptr; // counted
  uint32_t word1 = 0;
  FeCounted *object = nullptr; // counted
  uint32_t word2 = 0;
};

class FeTempLeafExpr : public FeLeafExpr {
public:
  FeTempLeafExpr(FeScope *scope, const FeSrcPos &position);
  ~FeTempLeafExpr() override;
  uint8_t kindCode() const override { return 50; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  FeLeafValueRecord *record = nullptr; // counted
};

class FeTempLeafBExpr : public FeTempLeafExpr {
public:
  FeTempLeafBExpr(FeScope *scope, const FeSrcPos &position);
  uint8_t kindCode() const override { return 51; }
  FeExpr *clone() const override;
  uint32_t word = 0;
};

class FeTypedLeafExpr : public FeUnaryExpr {
public:
  using FeUnaryExpr::FeUnaryExpr;
  static constexpr uint8_t kKind = 52;
  uint8_t kindCode() const override { return 52; }
  // A temporary of its own; one initialised by its operand stands for the operand.
  bool needsTemporary() override { return !operand || operand->needsTemporary(); }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  // A temporary initialised by its operand stands for the operand's value and storage; one
  // without operand is a variable of its own, declared when it is first generated.
  void generate(uint32_t mode) override;
  // With an operand, the operand's walk; otherwise the declaration is taken over into the walk's
  // scope (the one found there, or a copy entered there).
  void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot) override;
  // The placeholder of a member-pointer record, whose fields the evaluator never stores.
  bool holdsMemberPointerRecord() const;
  uint32_t word = 0;
  FeDecl *decl = nullptr; // the temporary's declaration
};

FE_EXPR_CONCRETE(FeTypedOperandExpr, FeOperandExpr, 53, 0);
class FeConvertExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
  static constexpr uint8_t kKind = 54;
  uint8_t kindCode() const override { return 54; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  // An attribute reached through the conversion is stored as the operand.
  bool storeRewrite(FeExpr *&holder, uint32_t mode, int32_t extra, FeExpr *store) override;
  FeExpr *clone() const override;
  // The operand's value converted to the node's type.
  int64_t integerValue() const override;
  long double floatingValue() const override;
  void generate(uint32_t mode) override;
  void setUpOperands() override;
};

class FeBasePathConvertExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
  uint8_t kindCode() const override { return 55; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  void setOperandFlag(bool on) override;
  // Marks the walk's function (kFeDeclCopyConverts).
  void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot) override;
  uint32_t word = 0;
  const FeBasePath *path = nullptr;
  // Worked out by the check: the base's offset, and the displacement of the virtual-base pointer
  // followed first (0: none).
  uint32_t offset = 0;
  uint32_t pointerDisplacement = 0;
  // A virtual base found through the virtual table of the subobject at TABLEHOLDER, which
  // keeps the base's offset TABLEDISTANCE bytes before where it points; OFFSET is then the
  // base's offset inside that virtual base.
  bool throughTable = false;
  uint32_t tableHolder = 0;
  uint32_t tableDistance = 0;
  // The pointer moved to the base; generated only where it cannot be null.
  void generate(uint32_t mode) override;
  // The operand's descriptor, its adjustment moved by the base's offset.
  void setUpOperands() override;
};

class FeReversePathConvertExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
  uint8_t kindCode() const override { return 56; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  void setOperandFlag(bool on) override;
  void rewriteOnce(uintptr_t word, FeRewriteRecord *record, FeExpr *&slot) override;
  uint32_t word = 0;
  uint32_t offset = 0; // the base's offset in the derived class, worked out by the check
  void generate(uint32_t mode) override;
  void setUpOperands() override;
};

// Leaves of the checks: one value word each (the pair two, typed long).
#define FE_EXPR_WORD_LEAF(Name, Kind, Initial)                                                     \
  class Name : public FeLeafExpr {                                                                 \
  public:                                                                                          \
    using FeLeafExpr::FeLeafExpr;                                                                  \
    uint8_t kindCode() const override { return Kind; }                                             \
    bool check(uint32_t mode, FeExpr *&holder) override;                                           \
    FeExpr *clone() const override;                                                                \
    uint32_t word = Initial;                                                                       \
  }
FE_EXPR_WORD_LEAF(FeValueLeafExpr, 61, 0);
FE_EXPR_WORD_LEAF(FeValueLeafBExpr, 72, 0);
FE_EXPR_WORD_LEAF(FeTypedValueLeafExpr, 74, 0);
FE_EXPR_WORD_LEAF(FeMarkerLeafExpr, 77, 0);
FE_EXPR_WORD_LEAF(FeSentinelLeafExpr, 78, 0xFFFFFFFFu);
#undef FE_EXPR_WORD_LEAF

class FeValuePairLeafExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
  uint8_t kindCode() const override { return 73; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  uint32_t first = 0;
  uint32_t second = 0;
};

class FeRecordLeafExpr : public FeLeafExpr {
public:
  using FeLeafExpr::FeLeafExpr;
  ~FeRecordLeafExpr() override;
  uint8_t kindCode() const override { return 60; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  uint32_t words[5] = {0, 0, 0, 0, 0};
  FeExpr *node = nullptr; // counted
  uintptr_t more[4] = {0, 0, 0, 0};
  const FeDecl *declaration = nullptr;
  uint8_t byte = 0;
};

// The compound assignments: `a op= b` is checked as the store of `a op b` into `a`.
#define FE_EXPR_COMPOUND(Name, Kind, Token)                                                        \
  FE_EXPR_CLASS(                                                                                   \
      Name, FeAssignExpr, Kind, Token,                                                             \
      FeExpr *makePlainOperator(FeScope *scope, const FeSrcPos &position) const override;          \
      bool convertOperands(FeRankPair *ranks = nullptr, FeConversionDetail *detail = nullptr))
FE_EXPR_COMPOUND(FeAddAssignExpr, 62, 192);
FE_EXPR_COMPOUND(FeSubtractAssignExpr, 63, 193);
FE_EXPR_COMPOUND(FeMultiplyAssignExpr, 64, 189);
FE_EXPR_COMPOUND(FeDivideAssignExpr, 65, 190);
FE_EXPR_COMPOUND(FeRemainderAssignExpr, 66, 191);
FE_EXPR_COMPOUND(FeBitAndAssignExpr, 67, 196);
FE_EXPR_COMPOUND(FeBitOrAssignExpr, 68, 198);
FE_EXPR_COMPOUND(FeBitXorAssignExpr, 69, 197);
FE_EXPR_COMPOUND(FeShiftLeftAssignExpr, 70, 194);
FE_EXPR_COMPOUND(FeShiftRightAssignExpr, 71, 195);
#undef FE_EXPR_COMPOUND

class FeOffsetofExpr : public FeOperandExpr {
public:
  using FeOperandExpr::FeOperandExpr;
  uint8_t kindCode() const override { return 75; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  FeType *ofType = nullptr;
  const FeDecl *typeRecord = nullptr;
};

FE_EXPR_CONCRETE(FeVaStartExpr, FeOperandExpr, 76, 0);
FE_EXPR_CONCRETE(FeVaArgExpr, FeOperandExpr, 79, 0);

class FeTypeidExpr : public FeUnaryExpr {
public:
  using FeUnaryExpr::FeUnaryExpr;
  uint8_t kindCode() const override { return 80; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  // Bits of MODE.
  static constexpr uint32_t kThroughPointer = 0x1;
  static constexpr uint32_t kObjectModel = 0x2;
  FeType *typeOperand = nullptr;
  const FeDecl *descriptor = nullptr; // the run-time type descriptor's declaration
  uint32_t mode = 0;
  // For its value: the descriptor's declaration, when the check found one.
  void generate(uint32_t mode) override;
};

class FeDynamicCastExpr : public FeCastBaseExpr {
public:
  using FeCastBaseExpr::FeCastBaseExpr;
  uint8_t kindCode() const override { return 81; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  uint32_t words[2] = {0, 0};
  uint8_t byte = 0; // the result is the most-derived object
  // Of a cast checked at run time.
  FeClassType *sourceClass = nullptr;
  FeClassType *targetClass = nullptr;
};

class FeIsQvdClassExpr : public FeUnaryExpr {
public:
  using FeUnaryExpr::FeUnaryExpr;
  uint8_t kindCode() const override { return 85; }
  bool check(uint32_t mode, FeExpr *&holder) override;
  FeExpr *clone() const override;
  FeType *typeOperand = nullptr;
};

// A segment and an offset; generated as both values and the evaluator's operator over them.
FE_EXPR_CLASS(FeColonExpr, FeBinaryExpr, 86, 0, bool check(uint32_t mode, FeExpr *&holder) override;
              void generate(uint32_t mode));

// The conditional and the logical operators with further source positions.
class FeLogicalAndPosExpr : public FeLogicalAndExpr {
public:
  using FeLogicalAndExpr::FeLogicalAndExpr;
  FeExpr *clone() const override;
  FeSrcPos second;
};
class FeLogicalOrPosExpr : public FeLogicalOrExpr {
public:
  using FeLogicalOrExpr::FeLogicalOrExpr;
  FeExpr *clone() const override;
  FeSrcPos second;
};

#undef FE_EXPR_CONCRETE
#undef FE_EXPR_ARITH
#undef FE_EXPR_CLASS

// Calls the run-time function NAME (`void *NAME(void *)`, declared once) with ARGUMENTS, which the
// call takes over; the call replaces NODE's operand and is generated for its value.
void feGenerateRuntimeCall(FeExpr &node, const char *name, FeExprList &arguments);

// Live nodes, for the leak checks of the tests.
long feLiveExprCount();

} // namespace orx::fe
