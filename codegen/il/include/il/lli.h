// Replacements of shared nodes: every later parent of a replaced node finds
// the node that took its place.
#pragma once

struct IlNode;
struct LinkCell;

extern LinkCell *lli_replacements;

// Enters `old_node` -> `replacement`, releases one reference of `old_node`
// and stamps it -1.
void lli_record_replacement(IlNode *old_node, IlNode *replacement);
// The replacement of a replaced node (the node itself when it has none);
// consumes one reference of the replaced node.
IlNode *lli_lookup_replacement(IlNode *node);
// True when `node` is the replacement in some cell.
bool lli_is_replacement(const IlNode *node);
void lli_reset();
