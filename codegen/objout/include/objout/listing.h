// Assembler and code listings: streams, number formats and instruction lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct MachInsn;
struct IlSymbol;

// The name a symbol is listed with (internal labels get a made-up one).
std::string lst_symbol_name(const IlSymbol *symbol);

// Number formats of the listing.
std::string lst_format_hex(uint32_t value);
std::string lst_format_signed_hex(int32_t value);
std::string lst_format_hex_fixed(uint32_t value, int size);
// The operand of a db line: printable runs quoted, other bytes (every byte
// when all_numeric) as hexadecimal constants, separated by commas.
std::string lst_format_db_bytes(const uint8_t *bytes, size_t count, bool all_numeric);

// Streams: the code listing (-C) is primary, the assembler listing (-A)
// secondary.
void lst_open_primary(const char *name);
void lst_open_secondary(const char *name);
void lst_select_writers();
// Moves the code part of each open listing into its temporary file and opens
// the default code segment.
void lst_move_code_to_temp();
void lst_append_temp_primary();
void lst_append_temp_secondary();
void lst_remove_temp_primary();
void lst_remove_temp_secondary();
// True while a listing stream is open.
bool lst_active();
// The names of the temporary files (tests).
std::string lst_temp_name(bool primary);

// Writing operations (to every selected stream).
void lst_write(const char *text, size_t length);
void lst_write_drain(const char *text, size_t length);
void lst_write_hex(uint32_t value);
void lst_flush();
void lst_write_long(const char *text, size_t length);
inline void lst_write(const std::string &text) { lst_write(text.data(), text.size()); }

// The code listing's offset and byte columns for one instruction.
void lst_code_columns(uint32_t offset, int count, const uint8_t *bytes, const MachInsn *insn);
// The source line of an instruction that starts a new line item, as a
// comment, read from the source file the W-code names.
void lst_source_lines(const MachInsn *insn);
// Closes the source files the listing opened and forgets them.
void lst_close_sources();
// The listing lines of one instruction.
void lst_instruction(const MachInsn *insn);
// The text of an instruction line (without the leading tab and line end).
std::string lst_instruction_text(const MachInsn *insn);
void lst_begin_segment(int index);
// The lines at the end of a procedure (endp): its exception-table entry, its
// exception words, its 16-bit entry and the static data made meanwhile.
void lst_procedure_end(const MachInsn *endp);
// The exception words the emit phase wrote at `offset` of the procedure
// (padding first), for the code listing's columns of the next endp.
void lst_note_exception_words(uint32_t offset, const uint8_t *bytes, int count);
// External declarations; the trailer declares no name twice.
void lst_extrn(const IlSymbol *symbol);
void lst_extrn_proc(const IlSymbol *symbol);
void lst_end_segment();
void lst_write_trailer();
// Forgets the listing state (tests).
void lst_reset();
