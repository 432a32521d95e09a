// The expression value stack, its conversions, and the string and name pools.
#pragma once

#include <cstdint>
#include <string>

namespace nmac {

enum ExpClass : uint8_t {
  EXP_POOLED = 1,
  EXP_TEMPORARY = 2,
  EXP_TRUTH = 3,
  EXP_VARIABLE = 4,
  EXP_OMITTED = 5,
  EXP_ARRAY = 6,
};

enum ExpType : uint8_t { EXP_FIXED = 0, EXP_CHAR = 8, EXP_BIT = 9, EXP_LABEL = 0x30 };

// value: class 1 the POOL_STRING holding the value; class 2 the TMP_BLOCK of
// a string; class 4 the variable's symbol. storage: class 4 the variable's
// value (FIXED: int32_t, CHARACTER: CHAR_STORAGE). integer: class 2 FIXED value,
// class 3 truth.
struct EXP_ENTRY {
  uint8_t storage_class;
  uint8_t type;
  uint8_t argument_kind; // an argument's own first element kind
  int32_t length;
  void *value;
  void *storage;
  int32_t integer;
};

// A CHARACTER variable's value.
struct CHAR_STORAGE {
  int32_t word0;
  int32_t length;
  char *address;
};

struct TMP_BLOCK {
  int32_t size; // of the whole block
  char *data() { return reinterpret_cast<char *>(this + 1); }
};

// A pooled string or value (a FIXED value is its 4 bytes, bits their bytes).
struct POOL_STRING {
  POOL_STRING *next;
  int32_t length;
  char *data() { return reinterpret_cast<char *>(this + 1); }
};

// A pooled name; INTERN_NAME answers the address of length.
struct NAME_ENTRY {
  NAME_ENTRY *next;
  void *symbols; // head of the name's symbol chain
  int16_t length;
  char text[1];
};

constexpr int kPoolBuckets = 211;
// The name pool's buckets: more than the pool's 211, which no caller sees, so
// that a unit with thousands of names stays quick.
constexpr int kNamePoolBuckets = 16381;
constexpr int kStackEntries = 383;

// The head of the symbol chain of an interned name.
inline void *&nameSymbols(const int16_t *name) {
  return *reinterpret_cast<void **>(const_cast<char *>(reinterpret_cast<const char *>(name)) -
                                    sizeof(void *));
}

EXP_ENTRY *PUSH_VALUE();
void POP_VALUES(int n);
int32_t stackTop();
EXP_ENTRY &stackEntry(int32_t index);

// A FIXED value as FIXED DECIMAL(5,0) converted to CHARACTER: eight
// characters, right-aligned (longer for a value of more digits).
std::string FIXED_TO_CHARACTERS(int32_t value);

int32_t EXP_GET_INT_VALUE(int32_t index);
int32_t EXP_GET_STR_LEN(int32_t index);
const char *EXP_GET_STR_ADDR(int32_t index);
int32_t EXP_GET_BIT_LEN(int32_t index);
const uint8_t *EXP_GET_BIT_ADDR(int32_t index);
uint8_t EXP_IS_TRUE(int32_t index);
int32_t COMPARE_TOP_VALUES();
const char *STRING_COPY_OF_VALUE(int32_t index);

int32_t TMP_MERSENNE(int32_t n);
TMP_BLOCK *NEW_TMP_BLOCK(int32_t n, const char *source);

const int16_t *INTERN_NAME(const char *text, int32_t length);
const int16_t *INTERN_IN_TABLE(void *table, const char *text, int32_t length);
POOL_STRING *KEEP_STRING(int32_t length, const char *text);

struct PackedBits {
  int32_t bits;
  bool invalid;
};
// The value of a hexadecimal digit, or -1.
int hexDigitValue(char c);
PackedBits PACK_BITS_1(const char *text, int32_t length, uint8_t *target);
PackedBits PACK_BITS_3(const char *text, int32_t length, uint8_t *target);
PackedBits PACK_BITS_4(const char *text, int32_t length, uint8_t *target);

} // namespace nmac
