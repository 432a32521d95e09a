// Subtrees shared between the statements of two blocks, made safe before
// the blocks are translated apart.
#pragma once

struct IlBlock;
struct IlSymbol;
struct ListCell;

// Every subtree that a statement of `b` shares with a statement of `a`:
// constants and addresses are copied into `b`; anything else is stored
// into a temporary of `procedure` before its first use in `a`, and `b`
// loads the temporary. `aliases` (may be null) is the alias list of the
// caller's moved code.
void il_unshare_between_lists(IlBlock *a, IlBlock *b, ListCell *aliases, IlSymbol *procedure);
