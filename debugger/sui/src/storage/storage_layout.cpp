// The display styles' table and the column layout of a storage view.
#include "storage/storage_layout.hpp"

#include <array>

namespace {

using K = StorageLayoutKind;

// Styles 20 and 21 have no unit size from the engine: they are shown like
// the four- and eight-byte styles of the same units per line.
const std::array<StorageStyleInfo, 22> styles = {{
    {0, 0, 0, 0, K::unitPerColumn},      {17520, 1, 2, 16, K::grouped},
    {17521, 1, 1, 16, K::textOnly},      {17522, 2, 6, 8, K::unitPerColumn},
    {17523, 2, 5, 8, K::unitPerColumn},  {17524, 2, 4, 8, K::unitPerColumn},
    {17525, 4, 11, 4, K::unitPerColumn}, {17526, 4, 10, 4, K::unitPerColumn},
    {17527, 4, 8, 4, K::unitPerColumn},  {17528, 4, 16, 4, K::unitPerColumn},
    {17529, 8, 24, 2, K::unitPerColumn}, {17530, 16, 28, 1, K::unitPerColumn},
    {17531, 2, 4, 8, K::unitPerColumn},  {17532, 4, 9, 4, K::unitPerColumn},
    {17533, 4, 8, 4, K::unitPerColumn},  {17534, 1, 2, 16, K::grouped},
    {17535, 1, 1, 16, K::textOnly},      {0, 0, 0, 0, K::unitPerColumn},
    {17536, 1, 2, 16, K::grouped},       {17537, 1, 1, 16, K::textOnly},
    {17538, 4, 16, 4, K::unitPerColumn}, {17538, 8, 24, 2, K::unitPerColumn},
}};

// The table's entry 17 has no name, sizes or units, so it can stand in for a style that does not
// exist.
constexpr uint8_t emptyStyle = 17;

} // namespace

// Style 0 and those from 22 up get the empty entry, so the index stays within the table and
// callers need not check the style first.
const StorageStyleInfo &storageStyleInfo(uint8_t style) {
  return styles[style >= 1 && style < styles.size() ? style : emptyStyle];
}

// Counts the columns in the order they are shown: addresses, units, text. Style 1 with 16 units
// and one address column gives 1 + 4 + 1 = 6; a text-only style with one address column gives 2. A
// negative unit count is treated as 0.
StorageLayout StorageLayout::of(uint8_t style, uint8_t unit, int32_t unitsPerLine) {
  StorageLayout layout;
  layout.addressColumns = unit == 3 ? 2 : 1;
  const int32_t units = unitsPerLine > 0 ? unitsPerLine : 0;
  switch (storageStyleInfo(style).kind) {
  case K::grouped:
    // Rounded up, so a short last group still has its column: 10 units give 3 columns.
    layout.unitColumns = (units + 3) / 4;
    layout.unitsPerColumn = 4;
    layout.textColumns = 1;
    break;
  case K::textOnly:
    layout.textColumns = 1;
    break;
  case K::unitPerColumn:
    layout.unitColumns = units;
    break;
  }
  layout.columnCount = layout.addressColumns + layout.unitColumns + layout.textColumns;
  return layout;
}

// Gives one heading for each column of the layout, in the same order. Unit columns are headed by
// their byte offset in the line: style 1 has 1 byte times 4 units per column, so 0, 4, 8, 12.
std::vector<std::string> storageHeadings(uint8_t style, uint8_t unit, const StorageLayout &layout,
                                         const std::function<std::string(int)> &resourceText) {
  const StorageStyleInfo &info = storageStyleInfo(style);
  std::vector<std::string> headings;
  headings.reserve(static_cast<size_t>(layout.columnCount));
  if (layout.addressColumns == 2) {
    headings.push_back(resourceText(storageAddressHeading1));
    headings.push_back(resourceText(storageAddressHeading2));
  } else {
    // A single address column takes the second heading for unit 2 and the first for any other
    // unit.
    headings.push_back(resourceText(unit == 2 ? storageAddressHeading2 : storageAddressHeading1));
  }
  const int step = info.bytesPerUnit * layout.unitsPerColumn;
  for (int32_t j = 0; j < layout.unitColumns; ++j)
    headings.push_back(std::to_string(static_cast<long long>(j) * step));
  for (int32_t j = 0; j < layout.textColumns; ++j)
    headings.push_back(info.nameText != 0 ? resourceText(info.nameText) : std::string());
  return headings;
}

// Cuts the engine's line into cells in column order, as the container stores them by index.
// Text-only contents stay whole.
std::vector<std::string> storageRowTexts(uint8_t style, const StorageLayout &layout,
                                         const StorageLineTexts &line) {
  const StorageStyleInfo &info = storageStyleInfo(style);
  std::vector<std::string> texts;
  texts.reserve(static_cast<size_t>(layout.columnCount));
  texts.push_back(line.address1);
  if (layout.addressColumns == 2)
    texts.push_back(line.address2);
  if (info.kind == K::textOnly) {
    texts.push_back(line.contents1);
    return texts;
  }
  // Style 1 has 2 characters times 4 units, so 8 per cell, and 32 characters of contents fill four
  // cells.
  const size_t width =
      static_cast<size_t>(info.charactersPerUnit) * static_cast<size_t>(layout.unitsPerColumn);
  const std::string &x = line.contents1;
  size_t p = 0;
  for (int32_t j = 0; j < layout.unitColumns; ++j, p += width) {
    // substr throws for a start beyond the end, so cells after short contents begin as empty
    // strings.
    std::string cell = p < x.size() ? x.substr(p, width) : std::string();
    // Short cells are padded to full width with blanks, which followedAddress later strips.
    cell.resize(width, ' ');
    texts.push_back(std::move(cell));
  }
  if (info.kind == K::grouped)
    texts.push_back(line.contents2);
  return texts;
}
