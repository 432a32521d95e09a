// Small front-end hooks.
#include "driver/fe_front_hooks.h"

#include "fe/fe_decl.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Sorted: searched by halves.
const char *const kBuiltins[] = {
    "__abs",     "__alloca",    "__clear87",  "__cntlz4",      "__cntlz8",  "__cnttz4",
    "__cnttz8",  "__control87", "__crotl",    "__crotr",       "__cxchg",   "__disable",
    "__enable",  "__f2xm1",     "__fabs",     "__facos",       "__fasin",   "__fcos",
    "__fcossin", "__fpatan",    "__fpreset",  "__fptan",       "__fsin",    "__fsincos",
    "__fsqrt",   "__fyl2x",     "__fyl2xp1",  "__getTIBvalue", "__inpb",    "__inpd",
    "__inpw",    "__interrupt", "__labs",     "__llabs",       "__llrotl",  "__llrotr",
    "__lrotl",   "__lrotr",     "__lxchg",    "__memchr",      "__memcmp",  "__memcpy",
    "__memmove", "__memset",    "__outpb",    "__outpd",       "__outpw",   "__parmdwords",
    "__srotl",   "__srotr",     "__status87", "__strcat",      "__strchr",  "__strcmp",
    "__strcpy",  "__strlen",    "__strncat",  "__strncmp",     "__strncpy", "__strrchr",
    "__sxchg",   "__wcscat",    "__wcschr",   "__wcscmp",      "__wcscpy",  "__wcslen",
    "__wcsncat", "__wcsncmp",   "__wcsncpy",  "__wcsrchr",     "setjmp",
};
// The count changes with the table, so an entry lost or doubled by accident stops the build. The
// order is not checked here and has to be kept by hand, in strcmp order.
static_assert(std::size(kBuiltins) == 71);

} // namespace

bool isBuiltinName(const char *name) {
  if (!name)
    return false;
  // As many characters as the name has are compared: a name that begins an
  // entry matches it ("__ab" is "__abs"'s).
  const size_t length = std::strlen(name);
  // Cutting the comparison to the name's length keeps the table in order, since sorted strings
  // stay sorted when cut to a common length. Without that the search by halves could miss an
  // entry.
  const auto before = [length](const char *entry, const char *wanted) {
    return std::strncmp(entry, wanted, length) < 0;
  };
  const auto found = std::lower_bound(std::begin(kBuiltins), std::end(kBuiltins), name, before);
  // lower_bound gives the first entry that is not less, which need not be a match, so it is
  // compared again. For "__strn" it stops at "__strncat", whose first six characters agree.
  return found != std::end(kBuiltins) && std::strncmp(*found, name, length) == 0;
}

bool prefixDirectory(const char *name, orx::fe::FeStrBuf &buffer, const char *dir) {
  // A leading separator or a drive such as "c:" means no directory is needed. name[0] is tested
  // before name[1] so that an empty name is not read past its end.
  if (name && (name[0] == '\\' || name[0] == '/' || (name[0] && name[1] == ':')))
    return true;
  // Just the directory and a separator go into the buffer; false tells the caller that the name
  // itself is still to be added. A null name takes this path too.
  buffer.append(dir);
  buffer.appendChar('\\');
  return false;
}

FeNumberedList::~FeNumberedList() {
  while (head_) {
    std::unique_ptr<Node> gone(head_);
    // The head moves on before the node is freed at the end of the round; the value pointers are
    // not touched here.
    head_ = head_->next;
  }
}

FeNumberedList::Node *FeNumberedList::add(void *value, uintptr_t extra) {
  auto node = std::make_unique<Node>();
  node->value = value;
  node->extra = extra;
  // Serials start at 1 and grow with each node, while the newest node stands first. The node is
  // allocated before the count changes, so a failed allocation leaves the list as it was. The list
  // keeps ownership of the returned node.
  node->serial = ++count_;
  node->next = head_;
  head_ = node.release();
  return head_;
}

int64_t feShiftRight64(int64_t value, uint32_t count) {
  count &= 63;
  const auto high = static_cast<int32_t>(static_cast<uint64_t>(value) >> 32);
  const auto low = static_cast<uint32_t>(value);
  int32_t newHigh;
  uint32_t newLow;
  if (count == 0) {
    // A count of 0, or 64 after the masking, must leave here: the next branch would shift a 32-bit
    // half by 32, which C++ does not define.
    return value;
  } else if (count < 32) {
    newLow = (low >> count) | (static_cast<uint32_t>(high) << (32 - count));
    // The high half is signed, so the sign moves in from the left. Example: 0x100000000 shifted by
    // 4 has high 1 and low 0, giving a low half of 0x10000000 and a high half of 0.
    newHigh = high >> count;
  } else {
    newLow = static_cast<uint32_t>(high >> (count - 32));
    newHigh = high >> 31;
  }
  return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(newHigh)) << 32) |
                              newLow);
}

uint64_t feShiftLeft64(uint64_t value, uint32_t count) {
  count &= 63;
  const auto high = static_cast<uint32_t>(value >> 32);
  const auto low = static_cast<uint32_t>(value);
  uint32_t newHigh;
  uint32_t newLow;
  if (count == 0) {
    return value;
  } else if (count < 32) {
    // The bits leaving the low half enter the high one: 0x80000000 shifted by 1 gives high 1 and
    // low 0, that is 0x100000000.
    newHigh = (high << count) | (low >> (32 - count));
    newLow = low << count;
  } else {
    newHigh = low << (count - 32);
    newLow = 0;
  }
  return (static_cast<uint64_t>(newHigh) << 32) | newLow;
}

std::function<FeScopeEntry *(orx::fe::FeScope *)> &feScopeEntryLookup() {
  // Empty until a function is assigned through the returned reference. Calling an empty
  // std::function throws, so the users below test it first.
  static std::function<FeScopeEntry *(orx::fe::FeScope *)> lookup;
  return lookup;
}

FeScopeEntry *numberedScopeEntry(const orx::fe::FeDecl &decl) {
  static uint32_t counter = 0; // one for the library
  if (decl.flags & (1u << 25))
    return nullptr;
  orx::fe::FeScope *scope = decl.flags & (1u << 22) ? nullptr : decl.scope();
  const auto &lookup = feScopeEntryLookup();
  FeScopeEntry *entry = lookup ? lookup(scope) : nullptr;
  // Number 0 means not numbered yet. An entry gets its number on the first request and keeps it on
  // later ones; the first one given out is 1.
  if (entry && entry->number == 0)
    entry->number = ++counter;
  return entry;
}

FeScopeEntry *globalScopeEntry(const orx::fe::FeDecl &decl) {
  if (!decl.secondValue())
    return nullptr;
  const auto &lookup = feScopeEntryLookup();
  // The lookup is asked with a null scope, and unlike numberedScopeEntry this gives the entry no
  // number.
  return lookup ? lookup(nullptr) : nullptr;
}

bool isSmallKind(orx::fe::FeType &type) {
  if (const orx::fe::FeClassType *cls = type.asClass())
    if (orx::fe::feTovClassData(*cls))
      return false;
  return type.size() <= 8;
}
