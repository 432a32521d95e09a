// Parameters that arrive in registers: the table of the procedure being
// optimized and the pass that fills it at each entry.
#pragma once

#include <cstdint>

struct IlBlock;
struct IlSymbol;

struct RegParmEntry {
  IlSymbol *symbol = nullptr;
  int32_t offset = 0; // second value word of the parameter's declaration
  uint8_t register_code = 0;
};

struct RegParmTable {
  RegParmEntry integer[6];
  RegParmEntry floating[8];
  uint16_t mask = 0;  // 0x0001, 0x0008, 0x0004 integer; 0x0100 << k floating
  uint8_t counts = 0; // low nibble integer entries, high nibble floating ones
};

// Valid from the homing pass until the next procedure's optimizer starts.
extern RegParmTable regparm_table;

int regparm_integer_count();
int regparm_floating_count();

// Fills regparm_table from the main entry, records register bindings at every
// entry and stores the arriving values where parameters must live in memory.
void opt_home_register_parms(IlBlock *first);

// Makes the optimizer driver run opt_home_register_parms.
void register_parms_install();
