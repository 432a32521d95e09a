// A class's name registry: object-model member names keyed without regard to letter case.
#pragma once

#include "fe/fe_src_pos.h"

#include <list>

namespace orx::fe {

class FeDecl;
struct FeTextEntry;

struct TovNameNode {
  const FeTextEntry *key = nullptr;
  FeDecl *decl = nullptr;
  FeSrcPos position;
};
using TovNameRegistry = std::list<TovNameNode>;

// The key of a member name: its text case-folded, as a text-table entry.
const FeTextEntry *tovNameKey(const char *text);
// Registers KEY for DECL at POSITION; true (and the earlier position in *EARLIER) when the key is
// registered already. An empty key registers nothing.
bool tovNameRegistryAdd(TovNameRegistry &registry, const FeTextEntry *key, FeDecl *decl,
                        const FeSrcPos &position, FeSrcPos *earlier = nullptr);
void tovNameRegistryRemove(TovNameRegistry &registry, const FeTextEntry *key);
FeDecl *tovNameRegistryFind(const TovNameRegistry &registry, const FeTextEntry *key,
                            FeSrcPos *position = nullptr);

} // namespace orx::fe
