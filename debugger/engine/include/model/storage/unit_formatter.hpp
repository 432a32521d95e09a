// Text of the units of a storage line (bytes, words, floats, pointers) in
// fixed widths, and parsing of edited text back into unit bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the formatters ask of the storage monitor that owns them.
class Storage_Format_Owner {
public:
  virtual ~Storage_Format_Owner() = default;
  // The selector:offset text of a flat address, when the process gives one.
  virtual std::optional<std::string> segmented_address(uint32_t flat) = 0;
  virtual bool is_dbcs() const = 0;
  // Line position 1 .. count of the lines being reported.
  virtual bool line_ends_in_dbcs(uint32_t position) const = 0;
  virtual bool line_starts_in_dbcs(uint32_t position) const = 0;
  virtual bool is_dbcs_lead_byte(uint8_t byte) const = 0;
};

// 0x40-0x7E and 0x80-0xFC.
bool is_dbcs_second_byte(uint8_t byte);

// One pointer per unit of a line into the monitor's copy of the memory;
// null for a unit that could not be read.
using Unit_List = std::vector<uint8_t *>;

class Unit_Formatter {
public:
  explicit Unit_Formatter(uint32_t width) : width_(width) {}
  Unit_Formatter(const Unit_Formatter &) = delete;
  Unit_Formatter &operator=(const Unit_Formatter &) = delete;
  virtual ~Unit_Formatter() = default;

  uint32_t width() const { return width_; }

  // Exactly width x units characters.
  std::string format_units(const Unit_List &units, Storage_Format_Owner *owner,
                           uint32_t position) const;
  virtual uint32_t units_in_text(std::string_view text) const;
  // 0 when every unit parsed, 1 when any failed; the others still take
  // their new values.
  uint32_t parse_units(const Unit_List &units, std::string_view text) const;

  // Writes exactly width characters.
  virtual void format_unit(char *out, const uint8_t *unit) const = 0;
  virtual void format_unknown(char *out) const;
  // How many following units the text also covered (0 or 1).
  virtual uint32_t format_unit_in_context(char *out, const Unit_List &units,
                                          Storage_Format_Owner *owner, uint32_t position,
                                          uint32_t index) const;
  // 0 on success; 1 on failure, the unit untouched.
  virtual uint32_t parse_unit(uint8_t *unit, const std::string &text) const = 0;

private:
  uint32_t width_;
};

// Bytes of debuggee memory per unit of a display style (0 .. 16); 0 for
// an unknown style.
uint32_t unit_size_of_style(uint32_t display_style);

struct Unit_Formatter_Pair {
  std::unique_ptr<Unit_Formatter> first;
  std::unique_ptr<Unit_Formatter> second;
};

// The formatters of columns 3 and 4 of a display style; none for style 0
// and styles above 16.
Unit_Formatter_Pair make_unit_formatters(uint32_t display_style, char replacement);

// The display byte of an EBCDIC byte, and back.
uint8_t ebcdic_to_display(uint8_t byte);
uint8_t display_to_ebcdic(uint8_t byte);
