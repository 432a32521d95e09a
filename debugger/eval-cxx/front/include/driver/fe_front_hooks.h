// Small front-end hooks: built-in function names, include directory prefixes, the numbered lists
// and the 64-bit shifts of constant arithmetic.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace orx::fe {
class FeDecl;
class FeScope;
class FeStrBuf;
class FeType;
} // namespace orx::fe

// True when NAME is one of the code generator's built-in function names (whole names compared).
bool isBuiltinName(const char *name);

// True when NAME is absolute ("\" or "/" first, or ":" second); otherwise appends DIR and a
// backslash to BUFFER (also for a null name) and answers false.
bool prefixDirectory(const char *name, orx::fe::FeStrBuf &buffer, const char *dir);

// A list whose nodes carry the list's count after their add: 0 for the first. Newest first.
class FeNumberedList {
public:
  struct Node {
    void *value = nullptr;
    uintptr_t extra = 0;
    uintptr_t word2 = 0;
    Node *next = nullptr;
    uintptr_t word4 = 0;
    uintptr_t word5 = 0;
    int32_t serial = 0;
  };

  FeNumberedList() = default;
  virtual ~FeNumberedList();
  FeNumberedList(const FeNumberedList &) = delete;
  FeNumberedList &operator=(const FeNumberedList &) = delete;

  virtual Node *add(void *value, uintptr_t extra);

  int32_t count() const { return count_; }
  Node *head() const { return head_; }

private:
  int32_t count_ = -1;
  Node *head_ = nullptr;
};

// The arithmetic right shift and the left shift of a 64-bit value by COUNT modulo 64, built from
// 32-bit halves.
int64_t feShiftRight64(int64_t value, uint32_t count);
uint64_t feShiftLeft64(uint64_t value, uint32_t count);

// A scope's code-generation entry; its second word is a running number (0 while not numbered).
struct FeScopeEntry {
  uint32_t word0 = 0;
  uint32_t number = 0;
};
// The scope-entry lookup of the layout layer (null: no entries).
std::function<FeScopeEntry *(orx::fe::FeScope *scope)> &feScopeEntryLookup();
// The entry of DECL's scope (the global one with flag bit 22), numbered from 1 on first use;
// null with flag bit 25.
FeScopeEntry *numberedScopeEntry(const orx::fe::FeDecl &decl);
// The global scope's entry for a declaration that asks for one (its second value), else null.
FeScopeEntry *globalScopeEntry(const orx::fe::FeDecl &decl);
// A type of at most 8 bytes that is not a class with object-model data.
bool isSmallKind(orx::fe::FeType &type);
