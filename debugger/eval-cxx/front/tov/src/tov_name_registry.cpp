// A class's name registry, keyed by the case-folded member name.
#include "tov_name_registry.h"

#include "fe/fe_ident.h"

#include <string>

namespace orx::fe {

const FeTextEntry *tovNameKey(const char *text) {
  std::string folded(text ? text : "");
  for (char &c : folded)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  return feTextLookup(folded.c_str(), -1, true);
}

bool tovNameRegistryAdd(TovNameRegistry &registry, const FeTextEntry *key, FeDecl *decl,
                        const FeSrcPos &position, FeSrcPos *earlier) {
  if (!key || key->length == 0)
    return false;
  for (const TovNameNode &n : registry)
    if (n.key == key) {
      if (earlier)
        *earlier = n.position;
      return true;
    }
  registry.push_back(TovNameNode{key, decl, position});
  return false;
}

void tovNameRegistryRemove(TovNameRegistry &registry, const FeTextEntry *key) {
  for (auto it = registry.begin(); it != registry.end(); ++it)
    if (it->key == key) {
      registry.erase(it);
      return;
    }
}

FeDecl *tovNameRegistryFind(const TovNameRegistry &registry, const FeTextEntry *key,
                            FeSrcPos *position) {
  for (const TovNameNode &n : registry)
    if (n.key == key) {
      if (position)
        *position = n.position;
      return n.decl;
    }
  return nullptr;
}

} // namespace orx::fe
