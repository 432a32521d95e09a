// The input cursor of stream input: each record read (and the string of GET
// STRING) is turned into its scanning copy, which the item scanner reads.
// Outside quoted strings the copy is in the run time's own code page; the
// contents of quoted strings stay the file's bytes.
#include "orxws20.h"
#include "pli_files.h"
#include "stream.h"

#include <array>
#include <cstring>

namespace {

// What the cursor carries from one record to the next; it lives in the
// look-ahead area just after the room for the copy.
struct ScanState {
  uint8_t saved_state;
  uint8_t last_char;
  uint8_t flags;
  uint8_t flags2;
  uint8_t continuation;
  uint8_t valid; // the copy describes the current record
};

struct Tables {
  std::array<uint8_t, 256> identity{};
  std::array<uint8_t, 256> from_ebcdic{};
  std::array<uint8_t, 65536> to_single{};
  Tables() {
    for (int i = 0; i < 256; ++i)
      identity[i] = static_cast<uint8_t>(i);
    pliEbcdicToAscii(from_ebcdic.data(), identity.data(), 256);
    // The double-byte forms of single-byte characters, by both bytes.
    for (int code = 0x8000; code < 0x10000; ++code)
      to_single[code] = pliDoubleToSingle[code - 0x8000];
  }
};

const Tables &tables() {
  static const Tables t;
  return t;
}

bool ebcdic(const PLI_FCB *fcb) { return (fcb->sharing_flags & 0x40) != 0; }

ScanState *state_of(const PLI_FCB *fcb) { return static_cast<ScanState *>(fcb->node_list); }

} // namespace

namespace pli {

int32_t scan_room(int32_t length) { return length + 3 + static_cast<int32_t>(sizeof(ScanState)); }

void scan_attach(PLI_FCB *fcb, void *area, int32_t length) {
  fcb->io_area = area;
  fcb->node_list = static_cast<char *>(area) + length + 3;
  std::memset(fcb->node_list, 0, sizeof(ScanState));
}

void scan_record(PLI_FCB *fcb) {
  ScanState *state = state_of(fcb);
  if (fcb->io_area == nullptr || state == nullptr)
    return;
  state->valid = 0;
  const int32_t room =
      static_cast<int32_t>(static_cast<char *>(fcb->node_list) - static_cast<char *>(fcb->io_area));
  const int32_t length = fcb->line_word;
  if (length < 0 || length + 1 > room)
    return; // scanned as it is
  const auto *record = static_cast<const uint8_t *>(fcb->current);
  const bool e = ebcdic(fcb);
  const uint8_t apostrophe = e ? 0x7D : '\'';
  const uint8_t double_quote = e ? 0x7F : '"';
  PLI_SCAN_TRANSLATION r{};
  // A record that begins with a double quote is scanned with the double
  // quote as its string delimiter.
  r.quote = length > 0 && record[0] == double_quote ? double_quote : apostrophe;
  r.source = record;
  r.source_length = length;
  r.target = static_cast<uint8_t *>(fcb->io_area);
  r.single_table = e ? tables().from_ebcdic.data() : tables().identity.data();
  r.keep_trailing_blanks = 1;
  r.saved_state = state->saved_state;
  r.last_char = state->last_char;
  r.flags2 = state->flags2;
  r.flags = static_cast<uint8_t>(state->flags & (PLI_SCAN_BINARY_ONLY | PLI_SCAN_HEX_ONLY));
  if (fcb->format_flags & 0x40) {
    // GRAPHIC: double-byte characters are recognised.
    const PLI_DBCS_ENVIRONMENT *dbcs = e ? &pliEbcdicDbcsEnvironment : &pliAsciiDbcsEnvironment;
    r.flags |= PLI_SCAN_DOUBLE_BYTE;
    r.lead_bytes = dbcs->lead_bytes;
    r.double_table = tables().to_single.data();
    r.dbcs_quote = static_cast<uint16_t>(dbcs->single_to_double[2 * r.quote] << 8 |
                                         dbcs->single_to_double[2 * r.quote + 1]);
  }
  pliTranslateScanRecord(&r);
  state->saved_state = r.saved_state;
  state->last_char = r.last_char;
  state->flags = r.flags;
  state->flags2 = r.flags2;
  state->continuation = r.continuation;
  fcb->line_word = r.target_length;
  state->valid = 1;
}

const char *scan_text(const PLI_FCB *fcb) {
  const ScanState *state = state_of(fcb);
  if (fcb->io_area != nullptr && state != nullptr && state->valid)
    return static_cast<const char *>(fcb->io_area);
  return static_cast<const char *>(fcb->current);
}

bool is_quote(const PLI_FCB *fcb, char c) {
  if (ebcdic(fcb) && (static_cast<uint8_t>(c) == 0x7D || static_cast<uint8_t>(c) == 0x7F))
    return true;
  return c == '\'' || c == '"';
}

} // namespace pli
