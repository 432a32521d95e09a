// Private interfaces of the condition machinery, messages and start-up.
#pragma once

#include "internal.h"

#include <string>

namespace pli {

// The built-in tab table becomes the current one.
void install_default_tabs();

// Condition attributes.
enum : uint8_t {
  kAttrMessage = 0x40,
  kAttrToError = 0x20,
  kAttrNoNormalReturn = 0x10,
  kAttrQualified = 0x08,
};

uint8_t condition_attributes(int code);
const char *condition_name(int code);
const char *condition_short_name(int code);
int condition_alpha_id(int code);
bool mask_has(const uint8_t mask[4], int code);

uint16_t condition_message_number(int group, int subcode);
void compute_oncode(PLI_CONDITION_RECORD *record);
void complete_condition_record(PLI_CONDITION_RECORD *record);

// Fills the current record and signals it; returns 0, 1 or 2.
int32_t raise_condition(int code, int group, int subcode, void *qualifier, uint8_t slot_flags);
int32_t signal_condition(PLI_CONDITION_RECORD *record);

// As raise_condition, with TEXT (CHARACTER, LENGTH bytes) in string slot 1.
int32_t raise_with_slot_text(int code, int group, int subcode, const char *text, uint32_t length);

// A string operand: its length in bytes (VARYINGZ scanned at most to the
// declared length; GRAPHIC two bytes a character) and its first character.
uint32_t string_operand_length(const void *text, const PLI_DESCRIPTOR *descriptor);
const uint8_t *string_operand_text(const void *text, const PLI_DESCRIPTOR *descriptor);
// The 16-bit length prefix of a VARYING string (big-endian when the descriptor
// says so).
uint32_t varying_prefix(const void *text, const PLI_DESCRIPTOR *descriptor);
void store_varying_prefix(void *text, uint32_t length, const PLI_DESCRIPTOR *descriptor);

// A CHARACTER(length) descriptor.
PLI_DESCRIPTOR character_descriptor(uint32_t length);
// The characters of a string operand in ASCII (EBCDIC text translated).
std::string operand_ascii(const void *text, const PLI_DESCRIPTOR *descriptor);

// The program-manager nesting level that program storage belongs to.
int32_t nesting_level();
void set_nesting_level(int32_t level);
// A nested level starts with an empty program heap; the enclosing level's is
// handed back (the nested one freed) when it ends.
void *save_program_heap();
void restore_program_heap(void *saved);
void free_program_heap();

PLI_CONDITION_RECORD *bottom_record();
void runtime_state_init();

// Message options.
enum : uint8_t {
  kMsgTraceback = 0x80,
  kMsgMessage = 0x40,
  kMsgReturn = 0x20,
  kMsgInfoFlag = 0x10,
};

void write_condition_message(PLI_CONDITION_RECORD *record, uint8_t options,
                             uintptr_t failing_address, void *failing_frame, char **text_out,
                             int32_t *length_out);

// Writes one message without inserts to the error output.
void write_numbered_message(uint16_t number);

// Message language "ENU" or "JPN", decided on first use.
const char *message_language();
int32_t return_code();
void set_return_code(int32_t code);

// The exit seam of the tests: sees the full exit code before the process ends.
extern void (*g_exit_seam)(int32_t code);

} // namespace pli

extern "C" {
// Test seam: called with the full exit code before ORXTERM ends the process.
void orxTestSetExitSeam(void (*seam)(int32_t code));
}
