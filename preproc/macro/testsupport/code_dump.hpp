// A readable dump of compiled macro code: one line per item, "table offset opcode length" and the
// item's decoded fields. The compiler's and the interpreter's tests compare these lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pp::macro::test {

// The fields of one item after its head, decoded by its opcode. Operands are shown as
// "word:kind" (kind in hexadecimal), results as "->offset", code locations as "@table,offset".
std::string describeItem(const uint8_t *item);

// Every item of the chain of code tables that starts at FIRST_TABLE, in order.
std::vector<std::string> dumpCode(int16_t first_table);

// The code of procedure NUMBER (its directory entry's first code table); none when it has none.
std::vector<std::string> dumpProcedureCode(int32_t number);

} // namespace pp::macro::test
