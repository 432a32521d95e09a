#include "tov_name_environment.hpp"

#include "tov_types.hpp"

void TovNameEnvironment::enter_front(std::string_view name, const DbgTypeId &type) {
  cache_.push_front(Cached{std::string(name), type});
}

void TovNameEnvironment::enter_back(std::string_view name, const DbgTypeId &type) {
  cache_.push_back(Cached{std::string(name), type});
}

const TovNameEnvironment::Cached *TovNameEnvironment::find_exact(std::string_view name) const {
  for (const Cached &cached : cache_)
    if (cached.name == name)
      return &cached;
  return nullptr;
}

std::optional<DbgTypeId> TovNameEnvironment::lookup(std::string_view name) const {
  std::string tried(name);
  for (;;) {
    if (const Cached *cached = find_exact(tried))
      return cached->type;
    size_t last = tried.rfind("::");
    if (last == std::string::npos || last == 0)
      return std::nullopt;
    size_t before = tried.rfind("::", last - 1);
    if (before == std::string::npos)
      return std::nullopt;
    tried.erase(before, last - before);
  }
}

void TovNameEnvironment::add_pending(void *node, std::string_view name) {
  pending_.push_back(Pending{node, std::string(name)});
}

void TovNameEnvironment::resolve_pending() {
  for (auto at = pending_.begin(); at != pending_.end();) {
    const Cached *cached = find_exact(at->name);
    if (cached == nullptr) {
      ++at;
      continue;
    }
    uint32_t kind = tov::kind_of(at->node);
    if (kind == type_nested_type)
      static_cast<Nested_Type *>(at->node)->enclosing_type = cached->type;
    else if (kind == type_pointer)
      static_cast<Pointer_Type *>(at->node)->target_type = cached->type;
    at = pending_.erase(at);
  }
}
