// Brace-initialiser trees, the declaration builder and the class-initialisation block type.
#include "tov_generated_records.h"

#include "fe/fe_counted.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_type.h"
#include "tov/tov_declarations.h"
#include "tov/tov_state.h"

#include <utility>

namespace orx::fe {

FeInitNode::~FeInitNode() {
  for (FeExpr *e : chain)
    feRelease(e);
  // A long chain of following initialisers goes one by one, not by recursion.
  std::unique_ptr<FeInitNode> rest = std::move(next);
  while (rest)
    rest = std::move(rest->next);
}

void tovAppendInit(FeInitNode &node, FeExpr *expression) {
  if (!expression)
    return;
  feRetain(expression);
  node.chain.push_back(expression);
}

std::unique_ptr<FeInitNode> tovLeafInit(FeExpr *expression) {
  auto node = std::make_unique<FeInitNode>();
  tovAppendInit(*node, expression);
  return node;
}

FeDeclBuilder::FeDeclBuilder(FeType *t, FeIdent *i, FeScope *s) : type(t), ident(i), scope(s) {}

FeDecl *FeDeclBuilder::complete(TovState &state) {
  FeBinding *b = feDeclareVariable(ident, type, scope, true, true);
  decl = b ? b->decl : nullptr;
  if (!decl)
    return nullptr;
  if (auto *v = dynamic_cast<FeVarDecl *>(decl); v && storage)
    v->storage = storage;
  decl->compilerGenerated = true;
  state.generatedInitialisers.emplace_back(decl,
                                           std::shared_ptr<FeInitNode>(std::move(initialiser)));
  return decl;
}

FeDeclBuilder tovDeclareMember(FeType *type, FeIdent *ident, FeScope *scope) {
  return FeDeclBuilder(type, ident, scope);
}

const FeInitNode *tovGeneratedInitialiser(TovState &state, const FeDecl *decl) {
  for (const auto &[d, tree] : state.generatedInitialisers)
    if (d == decl)
      return tree.get();
  return nullptr;
}

FeClassType *tovClassInitBlockType(TovState &state) {
  if (state.classInitBlockType)
    return state.classInitBlockType;
  FeType *l = feBuiltinType('l');
  FeType *v = FeType::pointerTo(feBuiltinType('v'), nullptr);
  FeType *proc = tovVoidFnPtr(state);
  // 'l' long, 'v' void *, 'c' pointer to the class-object pointer, 'p' procedure pointer.
  static constexpr char kLayout[41] = "lvvllllcppppppllvlvlvvvlvlvlvlvvlvlvlvlv";
  std::vector<std::pair<FeIdent *, FeType *>> members;
  for (int i = 0; i < 40; ++i) {
    FeType *t = kLayout[i] == 'l'   ? l
                : kLayout[i] == 'v' ? v
                : kLayout[i] == 'c' ? FeType::pointerTo(tovClassPtrType(state), nullptr)
                                    : proc;
    members.push_back({i == 14 ? identLookup("__protectedDataToken", -1, true) : nullptr, t});
  }
  state.classInitBlockType = tovMakeStructType(identLookup("__TOV_CIB", -1, true), members);
  return state.classInitBlockType;
}

FeExpr *tovDirectAddress(FeTovClassData &, FeDecl *decl) {
  FeExpr *ref = makeDeclRefExpr(nullptr, FeSrcPos{}, nullptr, decl->ident, decl);
  ref->flags |= 0x40;
  return makeAddressOfExpr(nullptr, FeSrcPos{}, ref);
}

} // namespace orx::fe
