/*
 * Turns a flat 32-bit address into the text of an address column, either as eight hexadecimal
 * digits or in the segmented form that the owner supplies.
 */
#include "model/storage/address_formatter.hpp"

#include "model/storage/unit_formatter.hpp"

#include <cstdio>

std::string Flat_Address_Formatter::format_address(uint32_t address) const {
  char text[16];
  std::snprintf(text, sizeof text, "%8.8X", unsigned(address));
  return text;
}

// Without an owner, or when the owner has no segmented form for this address, the text for an
// unknown address is shown.
std::string Segmented_Address_Formatter::format_address(uint32_t address) const {
  std::optional<std::string> text =
      owner() != nullptr ? owner()->segmented_address(address) : std::nullopt;
  return text ? *text : format_unknown();
}

// Style 3 gives both columns, flat first; an unlisted style leaves both empty. The formatters keep
// using owner, so it must outlive them.
Address_Formatter_Pair make_address_formatters(uint32_t address_style,
                                               Storage_Format_Owner *owner) {
  Address_Formatter_Pair pair;
  if (address_style == 1 || address_style == 3)
    pair.first = std::make_unique<Flat_Address_Formatter>(owner);
  if (address_style == 2)
    pair.first = std::make_unique<Segmented_Address_Formatter>(owner);
  if (address_style == 3)
    pair.second = std::make_unique<Segmented_Address_Formatter>(owner);
  return pair;
}
