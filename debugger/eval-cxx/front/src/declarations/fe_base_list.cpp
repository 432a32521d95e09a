// Counted lists and their cursor, base-list records and declaration-class records.
#include "fe_base_list.h"

#include "fe/fe_base_path.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"

#include <memory>

namespace orx::fe {

void FeCountedList::push(FeCounted *object) {
  ++changes;
  auto node = std::make_unique<FeCountedNode>();
  feStoreCounted(node->object, object);
  node->next = head;
  head = node.release();
}

void FeCountedList::clear() {
  if (!head)
    return;
  while (FeCountedNode *n = head) {
    head = n->next;
    std::unique_ptr<FeCountedNode> gone(n);
    feStoreCounted(gone->object, static_cast<FeCounted *>(nullptr));
  }
  ++changes;
}

FeCounted *FeCountedListCursor::first() {
  changes = list->changes;
  at = list->head;
  return current();
}

FeCounted *FeCountedListCursor::next() {
  if (!at)
    return nullptr;
  at = at->next;
  return current();
}

FeCounted *FeCountedListCursor::current() const { return at ? at->object : nullptr; }

FeDeclClassRecord::FeDeclClassRecord(FeDecl *declaration, FeClassType *cls) : cls(cls) {
  decl = declaration;
}

FeScope *FeDeclClassRecord::scope() const { return decl ? decl->scope() : nullptr; }

FeBaseListRecord::FeBaseListRecord(uint32_t word) : given(word) {}

FeBaseListRecord::FeBaseListRecord(const FeBaseListRecord &source)
    : words{source.words[0], source.words[1]}, baseList(feBasePathCopy(source.baseList)),
      given(source.given), afterGiven(source.afterGiven),
      afterDeclClasses(source.afterDeclClasses), afterObjects{0, source.afterObjects[1]},
      field(source.field & kFieldMask) {
  setExpression(source.expression);
}

FeBaseListRecord::~FeBaseListRecord() {
  while (FeDeclClassRecord *r = declClasses) {
    declClasses = static_cast<FeDeclClassRecord *>(r->link);
    std::unique_ptr<FeDeclClassRecord> gone(r);
  }
  objects.clear();
  feBasePathFree(baseList);
  setExpression(nullptr);
}

void FeBaseListRecord::addDeclClass(FeDecl *declaration, FeClassType *cls) {
  auto r = std::make_unique<FeDeclClassRecord>(declaration, cls);
  r->link = declClasses;
  declClasses = r.release();
}

void FeBaseListRecord::setExpression(FeExpr *e) { feStoreExpr(expression, e); }

} // namespace orx::fe
