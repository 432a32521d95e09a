// The building blocks of the records the object-model support generates: brace-initialiser trees,
// the declaration builder and the class-initialisation block type.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace orx::fe {

struct FeIdent;
class FeClassType;
class FeDecl;
class FeExpr;
class FeScope;
class FeType;
struct FeTovClassData;
struct TovState;

// A brace initialiser: a leaf holds one expression in its chain, a brace level starts its
// elements at NESTED; NEXT is the following initialiser of the same level.
struct FeInitNode {
  FeInitNode() = default;
  FeInitNode(const FeInitNode &) = delete;
  FeInitNode &operator=(const FeInitNode &) = delete;
  ~FeInitNode(); // releases the chain's expressions
  std::unique_ptr<FeInitNode> next;
  std::unique_ptr<FeInitNode> nested;
  std::vector<FeExpr *> chain; // each held with one count
  uint8_t flags[2] = {0, 0};
};

// Appends EXPRESSION (counted) to NODE's chain.
void tovAppendInit(FeInitNode &node, FeExpr *expression);
// A leaf initialiser of EXPRESSION.
std::unique_ptr<FeInitNode> tovLeafInit(FeExpr *expression);

// Declares a variable of a type under an identifier with its initialiser tree.
class FeDeclBuilder {
public:
  FeDeclBuilder(FeType *type, FeIdent *ident, FeScope *scope);
  // Declares the variable (defined) with the storage class and initialiser; the declaration is
  // marked compiler-generated and keeps its initialiser tree.
  FeDecl *complete(TovState &state);

  FeType *type;
  FeIdent *ident;
  FeScope *scope;
  uint8_t storage = 0;
  std::unique_ptr<FeInitNode> initialiser;
  FeDecl *decl = nullptr;
};
FeDeclBuilder tovDeclareMember(FeType *type, FeIdent *ident, FeScope *scope);
// The initialiser tree a generated declaration was made with, or null.
const FeInitNode *tovGeneratedInitialiser(TovState &state, const FeDecl *decl);

// The struct `__TOV_CIB`, made once.
FeClassType *tovClassInitBlockType(TovState &state);
// `&decl`, the reference marked direct.
FeExpr *tovDirectAddress(FeTovClassData &record, FeDecl *decl);

} // namespace orx::fe
