// The preprocessor's identifier table: every name it must remember, interned
// once.
#pragma once

#include "pp/pp_messages.h"
#include "pp/pp_storage.h"

#include <cstdint>
#include <string_view>

namespace orx::pp {

struct PpMacro;

// Bits of PpIdent::flags.
enum : uint8_t {
  kPpIdentDefined = 0x01,
  kPpIdentBuiltin = 0x02,
  kPpIdentKeyword = 0x04,
  kPpIdentDirective = 0x08,
  kPpIdentFileName = 0x10,
  kPpIdentPredicate = 0x20,
  kPpIdentReservedCounted = 0x40,
};
// Bit of PpIdent::flags2: the name stands for an operator.
constexpr uint8_t kPpIdentAlternativeOperator = 0x10;

struct PpIdent {
  PpIdent *next;
  uint32_t length;
  const char *text; // in the text pool, not terminated
  PpMacro *macro;
  void *params;
  void *answers;
  uint8_t keywordKind;
  uint8_t code; // directive code, or the token kind of an operator name
  uint32_t fileIndex;
  uint8_t special; // 1: built-in, `defined`, operator names; 2: predefined
  PpPosition defPos;
  uint8_t flags;
  uint8_t flags2;

  std::string_view name() const { return {text, length}; }
};

class PpIdentTable {
public:
  static constexpr uint32_t kBuckets = 4231;
  static constexpr uint32_t kRefill = 500;

  PpIdentTable(PpStorage &storage, PpPool &pool) : storage_(storage), pool_(pool) { reset(); }

  static uint32_t hash(std::string_view name) {
    uint32_t h = 0;
    for (unsigned char b : name)
      h = h * 33u + b;
    return h;
  }
  PpIdent *find(std::string_view name, uint32_t h) const;
  PpIdent *find(std::string_view name) const {
    return mayHold(name) ? find(name, hash(name)) : nullptr;
  }
  // Whether NAME may have an entry: one bit per length, first and last character of every name
  // added since the last reset, so that most names without one are told without hashing.
  bool mayHold(std::string_view name) const {
    const uint32_t k = sieveKey(name);
    return (sieve_[k >> 6] >> (k & 63)) & 1;
  }
  // Whether NAME may name a macro: the same bit, set only for names ever defined as macros
  // since the last reset, so that keywords and other entries are told without hashing too.
  bool mayBeMacro(std::string_view name) const {
    const uint32_t k = sieveKey(name);
    return (macroSieve_[k >> 6] >> (k & 63)) & 1;
  }
  void markMacro(std::string_view name) {
    const uint32_t k = sieveKey(name);
    macroSieve_[k >> 6] |= uint64_t{1} << (k & 63);
  }
  // 1 when NAME was present, 0 when a new entry was made; *OUT is the entry in
  // both cases.
  int add(std::string_view name, uint32_t h, PpIdent **out);
  PpIdent *add(std::string_view name) {
    PpIdent *e = nullptr;
    add(name, hash(name), &e);
    return e;
  }

  PpIdent *defineBuiltinMacro(const char *name);
  int markDirective(const char *name, int code);
  void unmarkDirective(const char *name);
  // With the option on, NAME stands for KIND from now on (message 34 through
  // REPORT when it was a macro); with it off, only the operator mark is taken
  // away.
  void setAlternativeOperator(const char *name, int kind, bool optionOn,
                              const std::function<void(std::string_view)> &report);
  // Empties every bucket and the free list (entries stay in their pool blocks).
  void reset();

  uint32_t refills() const { return refills_; }

private:
  static constexpr uint32_t kSieveBits = 1u << 16;
  static uint32_t sieveKey(std::string_view name) {
    if (name.empty())
      return 0;
    const uint32_t first = static_cast<unsigned char>(name.front());
    const uint32_t last = static_cast<unsigned char>(name.back());
    const uint32_t length = static_cast<uint32_t>(name.size());
    return (length * 0x9e37u ^ first * 0x85ebu ^ last * 0xc2b3u) & (kSieveBits - 1);
  }
  uint64_t sieve_[kSieveBits / 64] = {};
  uint64_t macroSieve_[kSieveBits / 64] = {};
  PpStorage &storage_;
  PpPool &pool_;
  PpIdent *buckets_[kBuckets] = {};
  PpIdent *freeList_ = nullptr;
  uint32_t refills_ = 0;
};

} // namespace orx::pp
