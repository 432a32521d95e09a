// Private interfaces of record transmission: the shared steps and the
// dispatcher loop the access methods' tables run on.
#pragma once

#include "pli_files.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <type_traits>

namespace pli {

// Condition codes of the transmission condition table that steps record.
namespace transmit_code {
enum : uint8_t {
  kEndfile = 1,
  kTransmitRead = 2,
  kTransmitOther = 3,
  kZeroLength = 4,
  kShorterVariable = 5,
  kLongerVariable = 6,
  kBadKey = 7,
  kSameKey = 8,
  kLowerKey = 9,
  kEmptyKey = 10,
  kKeyNotFound = 11,
  kFileError = 17,
  kOutsideFile = 19,
  kOtherStatus = 20,
  kLocked = 21,
  kDuplicateKey = 22,
  kKeyLength = 33,
  kNoSpace = 36,
  kReposition = 40,
  kIncompleteWrite = 46,
  kNoSpaceSequential = 47,
};
} // namespace transmit_code

PLI_FCB *transmit_fcb(const PLI_STATEMENT_REQUEST *request);
PLI_TRANSMIT_NODE *current_node(PLI_FCB *fcb);
// The next step of the statement (kept in the block).
void set_step(PLI_FCB *fcb, int32_t step);

// Step 1, the option check.
void step_option_check(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
// Step 2; CONSECUTIVE files check REWRITE only.
void step_state_check(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step,
                      bool rewrite_only);
// Step 3; the key operand is copied for the keyed tables.
void step_take_node(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step, bool with_key);
// Step 7: the statement's step by operation code.
void step_choose(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
void step_end(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);

// Operand preparation: node flag 0x80 cleared, then a VARYING operand moved
// past its prefix (SCALARVARYING) or a NUL-terminated one measured (not READ).
void prepare_operand(PLI_FCB *fcb, PLI_TRANSMIT_NODE *node, bool read);
// Stores the length read into the prefix before a VARYING operand's data.
void store_prefix(PLI_RECORD_OPERAND &record, int32_t length);

// READ INTO: the record of `length` bytes moved into the variable with the
// RECORD checks (a shorter record of a FIXED file raises RECORD 22), its
// prefix or NUL set; the bytes moved, or -1 for a negative length.
int32_t move_into_variable(PLI_TRANSMIT_NODE *node, const char *record, int32_t length, bool fixed);

// Step 12 of the keyed tables: at end of file without KEY, ENDFILE without a
// call; otherwise the end-of-file flag is cleared and the READ form chosen.
void step_read_choose_keyed(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);

// Steps the keyed tables share: the state check of every statement, the
// node with its key operand, and the steps that only pass on.
void step_check_keyed(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
void step_node_keyed(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
void step_to_5(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
void step_to_18(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
void step_to_19(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
void step_to_23(PLI_STATEMENT_REQUEST *request, PLI_FCB *fcb, int32_t step);
// KEYTO: n characters of key into the statement's KEYTO target (a VARYING
// one gets its prefix, a NUL-terminated one a NUL; with pad a plain one is
// filled up with blanks).
void store_keyto(PLI_TRANSMIT_NODE *node, const char *key, int32_t n, bool pad);

// What the outside record managers' openers share: a failure with its
// subcode value, an entry of the block's table, and the statement masks and
// record entries of an opened record file (keyfrom: KEYFROM is allowed;
// indexed: WRITE and LOCATE need KEYFROM).
void open_failure(PLI_OPEN_CONTEXT *context, uint8_t subcode, int32_t value = 0,
                  uint32_t detail = 0);
void set_file_entry(PLI_FCB *fcb, int32_t code, PLI_FILE_ENTRY entry);
void install_record_driver(PLI_FCB *fcb, PLI_FILE_ENTRY driver, bool keyfrom, bool indexed);
// Open steps shared by the stream openers: the control length of PRINT
// files and ASA records, and the line size of a stream output file (a
// subcode and false when it cannot be settled).
int32_t control_length(PLI_OPEN_CONTEXT *c, bool print);
bool settle_line_size(PLI_OPEN_CONTEXT *c, int32_t k, bool print, bool unbounded);
// A stream file's line or record buffer (head bytes before the record the
// routine reads or the line's control character), its record routine, a
// second buffer of buffer_size bytes when nonzero, and the title's stream options.
void set_up_stream_file(PLI_OPEN_CONTEXT *c, PLI_STREAM_RECORD_ROUTINE routine, int32_t head,
                        int32_t buffer_size);

// Whether a status is one of a table's row.
template <class T> bool among(T value, std::type_identity_t<std::initializer_list<T>> list) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// The access methods' step tables.
extern const PLI_TRANSMIT_STEP kRegionalSteps[24];
extern const PLI_TRANSMIT_STEP kConsecutiveSteps[24];

// Runs table `table` of pliTransmitSteps for the statement.
void run_transmission(PLI_STATEMENT_REQUEST *request, int table);

} // namespace pli

namespace pli {

// Where the record buffer lies in a record file's I/O area (after the node).
constexpr std::size_t kRecordBufferOffset = (sizeof(PLI_TRANSMIT_NODE) + 15) / 16 * 16;

} // namespace pli
