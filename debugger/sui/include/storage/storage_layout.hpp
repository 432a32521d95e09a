// How a storage view's lines are laid out in columns: the display styles'
// table, the column counts of a view and the texts of one row and of the
// headings. The engine formats every text; this only cuts the contents
// text into columns of fixed width.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class StorageLayoutKind : uint8_t {
  grouped,       // four units per column and a character column
  textOnly,      // one column with the whole contents text
  unitPerColumn, // one unit per column
};

struct StorageStyleInfo {
  int nameText = 0; // resource text of the style's name, 0: none
  int bytesPerUnit = 0;
  int charactersPerUnit = 0; // in the engine's first contents text
  int defaultUnitsPerLine = 0;
  StorageLayoutKind kind = StorageLayoutKind::unitPerColumn;
};

// The engine's display styles 1-21; style 0 or one past 21 is style 17's
// empty entry.
const StorageStyleInfo &storageStyleInfo(uint8_t style);

// The resource texts of the address headings.
inline constexpr int storageAddressHeading1 = 17510, storageAddressHeading2 = 17511;

struct StorageLayout {
  int32_t addressColumns = 1;
  int32_t unitColumns = 0;
  int32_t textColumns = 0;
  int32_t columnCount = 1;
  int32_t unitsPerColumn = 1;

  // Unit 3 has two address columns; a negative count of units is none.
  static StorageLayout of(uint8_t style, uint8_t unit, int32_t unitsPerLine);
};

// The headings in column order; RESOURCE_TEXT gives a resource text by id.
std::vector<std::string> storageHeadings(uint8_t style, uint8_t unit, const StorageLayout &layout,
                                         const std::function<std::string(int)> &resourceText);

// The engine's texts of one line.
struct StorageLineTexts {
  std::string address1, address2, contents1, contents2;
};

// The texts of one row in column order: unit columns are cut out of the
// first contents text by character position and filled with blanks where
// it ends early.
std::vector<std::string> storageRowTexts(uint8_t style, const StorageLayout &layout,
                                         const StorageLineTexts &line);
