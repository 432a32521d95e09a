// The tables of an image's debug data that are the program's as a whole, not
// one unit's: how each stretch of code finds its caller's frame (its
// call-frame information), and the names of its functions, by which code
// without debug data is named.
#pragma once

#include "images/file_region.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where a caller's register is found, from the frame of the code called.
struct Call_Frame_Rule {
  enum Kind : uint8_t {
    undefined = 0,        // not known: the caller's value is lost
    same_value = 1,       // the code called keeps it
    at_cfa = 2,           // saved at CFA + offset
    value_cfa = 3,        // CFA + offset is the value
    in_register = 4,      // held in the register REG
    at_expression = 5,    // saved at the address the expression computes
    value_expression = 6, // the expression computes the value
  };
  Kind kind = same_value;
  uint8_t reg = 0;
  int32_t offset = 0;
  const uint8_t *expression = nullptr; // DWARF location operations
  uint16_t length = 0;
};

// One stretch of code: its canonical frame address (CFA) and the rules of
// the caller's EAX to EDI (DWARF registers 0 to 7) and return address (8).
struct Call_Frame_Row {
  static constexpr unsigned columns = 9;
  static constexpr unsigned return_address = 8;
  uint32_t start = 0;
  uint32_t length = 0;
  bool cfa_by_expression = false;
  uint8_t cfa_register = 0;
  int32_t cfa_offset = 0;
  const uint8_t *cfa_expression = nullptr;
  uint16_t cfa_length = 0;
  Call_Frame_Rule rules[columns];
};

class Call_Frame_Table {
public:
  Call_Frame_Table() = default;
  // The table as the twin writes it; rows that break off are left out.
  explicit Call_Frame_Table(std::vector<uint8_t> bytes);
  // The row of the code at ADDRESS; false when no row covers it.
  bool row_at(uint32_t address, Call_Frame_Row &row) const;
  bool empty() const { return rows_.empty(); }

private:
  struct Row_Place {
    uint32_t start, length, offset;
  };
  std::vector<uint8_t> bytes_;
  std::vector<Row_Place> rows_; // by start
};

struct Code_Symbol {
  uint32_t address = 0;
  uint32_t size = 0; // 0 when not known
  std::string name;
};

class Code_Symbol_Table {
public:
  Code_Symbol_Table() = default;
  explicit Code_Symbol_Table(const uint8_t *bytes, uint32_t length);
  // The function that holds ADDRESS, as a debugger names code from its
  // symbol table: of the symbols at the greatest address not above it, the
  // last by name; one whose size ends before the address holds it not.
  const Code_Symbol *symbol_at(uint32_t address) const;
  bool empty() const { return symbols_.empty(); }

private:
  std::vector<Code_Symbol> symbols_; // by address, then name
};

// A call whose called function is known by its address.
struct Call_Target {
  uint32_t return_address = 0; // after the jump, for a tail call
  uint32_t caller = 0;         // the address of the function that makes it
  uint32_t callee = 0;         // the address of the function it calls
  bool tail = false;           // a jump that ends the calling function
};

class Call_Target_Table {
public:
  Call_Target_Table() = default;
  Call_Target_Table(const uint8_t *bytes, uint32_t length);
  // The call that returns to RETURN_ADDRESS, or null.
  const Call_Target *returning_to(uint32_t return_address) const;
  // The tail calls the function at CALLER makes.
  std::vector<const Call_Target *> tail_calls_of(uint32_t caller) const;
  // The functions called by tail calls between the call that returns to
  // RETURN_ADDRESS and the function at CALLEE, innermost first, as a
  // debugger shows their frames: the one chain there is, or what every
  // chain shares at its ends; none for a direct call.
  std::vector<const Call_Target *> tail_chain(uint32_t return_address, uint32_t callee) const;
  bool empty() const { return calls_.empty(); }

private:
  std::vector<Call_Target> calls_;         // by return address
  std::vector<const Call_Target *> tails_; // the tail calls, by caller
};

// The name a debugger shows for a function of the symbol table: a name of
// lower-case letters that ends in "." and digits (gcc's clone numbers,
// "msort_with_tmp.part.0") without that ending.
std::string shown_symbol_name(const std::string &name);

// An image's program tables: where they lie in its debug data, read on first use.
class Program_Tables {
public:
  std::unique_ptr<File_Region> call_frames_region;
  std::unique_ptr<File_Region> code_symbols_region;

  std::unique_ptr<File_Region> call_targets_region;

  const Call_Frame_Table &call_frames();
  const Code_Symbol_Table &code_symbols();
  const Call_Target_Table &call_targets();

private:
  bool frames_read_ = false;
  bool symbols_read_ = false;
  bool targets_read_ = false;
  Call_Frame_Table frames_;
  Code_Symbol_Table symbols_;
  Call_Target_Table targets_;
};
