// Symbol dictionaries: tables of DICT kind with ordered hash chains, their
// storage and cross-reference tables.
#pragma once

#include "macro_storage.h"

#include <cstdint>
#include <string>
#include <utility>

extern "C" {

// Kind bits.
enum : uint8_t {
  DK_DIMENSION = 0x01,
  DK_LABEL = 0x02,
  DK_BUILTIN = 0x04,
  DK_PARAMETER = 0x08,
  DK_PROCEDURE = 0x10,
  DK_FIXED = 0x20,
  DK_CHARACTER = 0x40,
};
enum : uint8_t { DA1_EXTERNAL = 0x80, DA1_NO_XREF = 0x40, DA2_STMT_PARAMETER = 0x80 };
// Attribute byte 4: declared ENTRY (a procedure), or EXTERNAL inside a procedure.
enum : uint8_t { DA3_DECLARED = 0x20 };

// Function bits of DICT_REQUEST.
enum : uint8_t {
  DF_LOOKUP_ONLY = 0x80,
  DF_NO_XREF = 0x40,
  DF_SETS = 0x20,
  DF_STAR = 0x10,
  DF_NOT_FOUND = 0x08,
  DF_UPDATE = 0x04,
  DF_ATTRIBUTES = 0x02,
  DF_MARK = 0x01,
};

// Dictionary header (data offsets).
enum : int32_t {
  DH_NEXT_FREE = 0,
  DH_CAPACITY = 4,
  DH_STORAGE_SIZE = 8,
  DH_XREF_TABLE = 12,
  DH_STORAGE_TABLE = 14,
  DH_CHAINS = 20, // 128 x 32-bit, bucket b at DH_CHAINS + (b - 1) * 4
  DH_FIRST_ENTRY = 532,
};

// DICT_ENTRY fields (offsets from the entry).
enum : int32_t {
  DE_NEXT = 0,
  DE_KIND = 4,
  DE_ATTR1 = 5,
  DE_ATTR2 = 6,
  DE_ATTR3 = 7,
  DE_POSITION = 8,
  DE_LOCATION = 10,
  DE_XREF = 14,
  DE_LINK = 18,
  DE_NAME_LENGTH = 28,
  DE_NAME = 29,
};

struct DICT_CONTROL {
  uint8_t flags; // 0x08 dictionary, 0x04 cross reference, 0x02 storage, 0x01
                 // permanent
  int16_t dictionary;
  int16_t xref;
  int16_t storage;
};

struct DICT_REQUEST {
  int32_t entry;
  uint8_t *dictionary;
  int16_t table;
  uint8_t function;
  uint8_t selector;
  uint8_t attributes[4];
  uint8_t builtin;
  uint8_t options;
  int16_t label_location[2];
  int32_t link;
  int32_t previous_parameter;
  int32_t default_block;
  int32_t link_block;
  int16_t values[2];
  int16_t position;
  int16_t default_part16;
  int32_t default_part32;
  int32_t dimension_count;
  int16_t bounds[15][2];
  int32_t name_length;
  int32_t default_length;
  char name[100];
  char default_text[256];
};

void ZAMKUDAL(DICT_CONTROL *control);
void ZAMKUDIC(DICT_REQUEST *request);

// Bucket 1..128 of a name.
int32_t ZAMKUHSH(const char *name, int32_t length);

} // extern "C"

namespace pp::macro {

// Where a variable's status bytes lie: (storage table, offset). An EXTERNAL name of a procedure
// keeps them in the global storage.
std::pair<int16_t, int32_t> variableStorage(int16_t dictionary, int32_t entry);

// Looks NAME up in the dictionary TABLE, adding nothing and no cross reference.
DICT_REQUEST lookUpName(int16_t table, const std::string &name);

// A PARAMETER's default block and link block (dictionary offsets, 0 where it has none).
struct ParameterBlocks {
  int32_t default_block;
  int32_t link_block;
};
ParameterBlocks parameterBlocks(int16_t dictionary, int32_t entry);

// The dimension descriptor of the array at ENTRY: its dimensions, whether the bounds are not
// fixed yet ("*"), and the element numbering (element = sum of subscript x multiplier - first).
struct ArrayShape {
  int32_t count;
  bool star;
  int32_t first;
  int32_t lower[15], upper[15], multiplier[15];
};
ArrayShape arrayShape(int16_t dictionary, int32_t entry);

// The dictionary of the macro being processed (open code: the first pass's).
int16_t currentDictionary();

// Status byte marks of a variable, written from the SCAN and NOSCAN attributes.
enum : uint8_t { VS_INACTIVE = 0x80, VS_NO_RESCAN = 0x20 };

} // namespace pp::macro
