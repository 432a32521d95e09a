// Lists of counted objects with their cursor, base-list records and the declaration-class
// records they keep.
#pragma once

#include "fe/fe_counted.h"
#include "fe/fe_scope.h"

#include <cstdint>

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeExpr;
struct FeBasePath;

struct FeCountedNode {
  FeCountedNode *next = nullptr;
  FeCounted *object = nullptr; // counted
};

// Counted objects, newest first; the change count rises with every push, every removal and once
// per emptying.
struct FeCountedList {
  FeCountedList() = default;
  ~FeCountedList() { clear(); }
  FeCountedList(const FeCountedList &) = delete;
  FeCountedList &operator=(const FeCountedList &) = delete;

  void push(FeCounted *object);
  // Releases every object and frees the nodes.
  void clear();

  FeCountedNode *head = nullptr;
  uint32_t changes = 0;
};

// A walk over a counted list; past the end it rests at no node and answers none.
struct FeCountedListCursor {
  explicit FeCountedListCursor(FeCountedList *list) : list(list) {}
  FeCounted *first();
  FeCounted *next();
  FeCounted *current() const;

  FeCountedList *list;
  FeCountedNode *at = nullptr;
  uint32_t changes = 0; // the list's change count at `first`
};

// A declaration paired with a class, kept on a base-list record.
class FeDeclClassRecord final : public FeBinding {
public:
  FeDeclClassRecord(FeDecl *declaration, FeClassType *cls);
  FeScope *scope() const override;
  bool isOrdinary() const override { return true; }
  bool isTag() const override { return true; }
  bool isMember() const override { return false; }
  std::string nameText() const override { return "?"; }

  FeClassType *cls;
};

class FeBaseListRecord {
public:
  explicit FeBaseListRecord(uint32_t word);
  // Shares nothing with SOURCE but counted references; its own lists start empty.
  FeBaseListRecord(const FeBaseListRecord &source);
  FeBaseListRecord &operator=(const FeBaseListRecord &) = delete;
  virtual ~FeBaseListRecord();

  virtual void pushObject(FeCounted *object) { objects.push(object); }
  virtual FeCountedList *objectList() { return &objects; }

  // A new declaration-class record at the front of the list.
  void addDeclClass(FeDecl *declaration, FeClassType *cls);
  void setExpression(FeExpr *expression);

  uint32_t words[2] = {0, 0};
  FeExpr *expression = nullptr;   // counted
  FeBasePath *baseList = nullptr; // owned
  uint32_t given = 0;
  uint32_t afterGiven = 0;
  FeDeclClassRecord *declClasses = nullptr; // owned, newest first
  uint32_t afterDeclClasses = 0;
  FeCountedList objects;
  uint32_t afterObjects[2] = {0, 0};
  uint32_t field = 0; // the low 31 bits; the top bit is not the field's
  uint8_t flags = 0;

  static constexpr uint32_t kFieldMask = 0x7fffffff;
};

} // namespace orx::fe
