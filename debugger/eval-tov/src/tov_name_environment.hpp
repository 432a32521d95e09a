// The names a mapper knows: type names to the references of their trees, and
// the nodes that wait for a type not built yet.
#pragma once

#include "eval/evaluator_interface.h"

#include <list>
#include <optional>
#include <string>
#include <string_view>

class TovNameEnvironment {
public:
  void enter_front(std::string_view name, const DbgTypeId &type);
  void enter_back(std::string_view name, const DbgTypeId &type);
  // Exact names; a miss with two or more "::" retries with the part between
  // the last two removed (A::B::C as A::C), never by the last part alone.
  std::optional<DbgTypeId> lookup(std::string_view name) const;
  // A CLASSDEF's containing class or a POINTER's pointee, patched when the
  // named type is entered.
  void add_pending(void *node, std::string_view name);
  void resolve_pending();
  void clear_pending() { pending_.clear(); }
  size_t pending_count() const { return pending_.size(); }

private:
  struct Cached {
    std::string name;
    DbgTypeId type;
  };
  struct Pending {
    void *node;
    std::string name;
  };
  const Cached *find_exact(std::string_view name) const;

  std::list<Cached> cache_;
  std::list<Pending> pending_;
};
