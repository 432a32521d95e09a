// The table of what a signal handler removes (outfile.cpp), for the work folders.
#pragma once

#include <string>

namespace orx {

// A slot naming the folder PATH, removed with all it holds by remove_pending_outputs; -1 when the
// table is full.
int claim_pending_folder(const std::string &path);
void release_pending(int slot);
// The entry NAME of the folder PARENT (AT_FDCWD for the current one) and everything under it;
// only system calls.
void remove_tree(int parent, const char *name) noexcept;
// Six letters or digits, for names that must not collide.
std::string random_suffix();

} // namespace orx
