// The link option block (stored in options files as bytes) and the older
// form that is still read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orxvlopt {

#pragma pack(push, 1)
// Fixes the byte layout of two forms of the link option block, the current one of 5192 bytes and
// an older one of 6200. Blocks are copied and stored as raw bytes, so a member's offset is part of
// the format. Packing to one byte is essential, because odd-sized arrays such as szLibraries put
// later members at odd offsets. The assertions stop the build if an edit moves a member they
// cover.
struct COBOL_OPTIONS {
  uint32_t ulLength;
  char szSignature[42];
  // "XY" once the four geometry members below may be used to place the window.
  char szPosMarker[3];
  char padding1[3];
  int32_t lWidth;
  int32_t lHeight;
  int32_t lX;
  int32_t lY;
  char szOutFile[1024];
  char szMapFile[1024];
  char szLibraries[1025];
  char szDefFile[1024];
  char szLinkOptions[1025];
  // Brings the end from 4165 + 1025 = 5190 up to 5192.
  char padding2[2];
};

// The shorter signature puts lWidth at 12 instead of 52, so an old block cannot be read through
// the current type and has to be mapped.
struct OLD_COBOL_OPTIONS {
  uint32_t ulLength;
  char szSignature[8];
  int32_t lWidth;
  int32_t lHeight;
  int32_t lX;
  int32_t lY;
  char szOutFile[1024];
  char szMapFile[1024];
  char szLibraries[1025];
  char szDefFile[1024];
  // Takes all that remains after offset 4125, which is 2075 bytes and more than the current form's
  // 1025.
  char szLinkOptions[6200 - 4125];
};
#pragma pack(pop)

// Also the length handed to memcpy and realloc and reported to the caller, so it must equal the
// struct's size.
constexpr uint32_t kLinkSize = 5192;
constexpr uint32_t kOldSize = 6200;
static_assert(sizeof(COBOL_OPTIONS) == kLinkSize);
static_assert(offsetof(COBOL_OPTIONS, szPosMarker) == 46 && offsetof(COBOL_OPTIONS, lWidth) == 52);
static_assert(offsetof(COBOL_OPTIONS, szOutFile) == 68 &&
              offsetof(COBOL_OPTIONS, szMapFile) == 1092);
static_assert(offsetof(COBOL_OPTIONS, szLibraries) == 2116 &&
              offsetof(COBOL_OPTIONS, szDefFile) == 3141);
static_assert(offsetof(COBOL_OPTIONS, szLinkOptions) == 4165);
static_assert(sizeof(OLD_COBOL_OPTIONS) == kOldSize);
static_assert(offsetof(OLD_COBOL_OPTIONS, lWidth) == 12 &&
              offsetof(OLD_COBOL_OPTIONS, szOutFile) == 28);
static_assert(offsetof(OLD_COBOL_OPTIONS, szMapFile) == 1052 &&
              offsetof(OLD_COBOL_OPTIONS, szLibraries) == 2076);
static_assert(offsetof(OLD_COBOL_OPTIONS, szDefFile) == 3101 &&
              offsetof(OLD_COBOL_OPTIONS, szLinkOptions) == 4125);

// Declared without a bound, so sizeof cannot be applied to it by files that include this header.
extern const char kSignature[];

} // namespace orxvlopt
