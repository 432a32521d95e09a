// Values shown as text: numbers, characters, floating values, enumerations, addresses and
// strings read from the debuggee. Texts live in the formatter's buffers until the next call that
// uses the same buffer.
#pragma once

#include "eval/evaluator_interface.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace orx::cx {

// Result codes: 0 text made; 1 not shown in this representation; 7 the string could not be read;
// 9 an engine service failed; 10 no value; 12 a null string pointer; 20 no bytes for the string;
// 99 no memory or no type entry.
uint16_t formatValue(const unsigned char *value, uint16_t representation, const char **text,
                     DbgTypeId type);
uint16_t formatBuiltin(const unsigned char *value, uint16_t representation, const char **text,
                       DbgTypeId type);
// A string read from the debuggee ends at its zero byte, or after BOUND bytes (an array of
// characters ends with its last element).
uint16_t formatPointer(const unsigned char *value, bool flat, bool local, DbgTypeId target,
                       uint16_t representation, const char **text,
                       size_t bound = static_cast<size_t>(-1));
uint16_t formatString(const unsigned char *value, DbgTypeId target, bool local, const char **text,
                      size_t bound = static_cast<size_t>(-1));
uint16_t stringValue(uint32_t address, const char **text, bool local,
                     size_t bound = static_cast<size_t>(-1));
// The C string literal of the N bytes of TEXT, cut to fit BUFFER_SIZE with its closing quote and
// zero.
std::string quoteString(const char *text, size_t n, size_t bufferSize);
std::string quoteStringMultibyte(const char *text, size_t n, size_t bufferSize);
uint16_t appendEnumName(const unsigned char *value, const void *enumeration, std::string &text);
std::string hexBytes(uint32_t n, const unsigned char *value);
bool validExtended(const unsigned char *value);

} // namespace orx::cx
