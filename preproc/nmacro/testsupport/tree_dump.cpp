/*
 * Turns a group tree into one line of text by walking the siblings and recursing into their
 * children. What head and body point to depends on the node's kind, source records or further
 * nodes, so the kind is tested before either is cast.
 */
#include "tree_dump.hpp"

#include "nmac_types.h"

namespace nmac::test {
namespace {

const char *kindName(int32_t kind) {
  // Indexed by the numeric kind, 0 to 14; the order must follow the GRP_ values.
  static const char *const kNames[] = {"TXT",   "DIR", "STMT",    "DO",   "SIMPLE",
                                       "LOOP",  "IF",  "THEN",    "ELSE", "PROC",
                                       "PSTMT", "SEL", "SELSTMT", "WHEN", "OTHER"};
  return kind >= 0 && kind <= 14 ? kNames[kind] : "?";
}

bool structural(int32_t kind) {
  return kind == GRP_DO_GROUP || kind == GRP_IF_THEN || kind == GRP_SELECTION ||
         kind == GRP_PROC_GROUP;
}

} // namespace

std::string dumpTree(const GRP_NODE *first) {
  std::string out;
  for (const GRP_NODE *n = first; n; n = n->next) {
    if (!out.empty())
      out += ' ';
    out += kindName(n->kind);
    if (n->kind == GRP_TXT) {
      const auto *a = static_cast<const SRC_RECORD *>(n->head);
      const auto *b = static_cast<const SRC_RECORD *>(n->body);
      out += std::to_string(a ? a->line : 0) + "-" + std::to_string(b ? b->line : 0);
    } else if (structural(n->kind)) {
      out += "(" + dumpTree(static_cast<const GRP_NODE *>(n->head)) + ")";
    } else if (n->body) {
      out += "{" + dumpTree(static_cast<const GRP_NODE *>(n->body)) + "}";
    }
  }
  return out;
}

} // namespace nmac::test
