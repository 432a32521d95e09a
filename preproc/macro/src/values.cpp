// ZAMKUCTC, ZAMKUCTT, ZAMKUCTV, ZAMKUF2C and ZAMKUC2F: CHARACTER moves and
// typed conversion.
#include "macro_activation.h"
#include "macro_char_storage.h"
#include "macro_numbers.h"
#include "macro_procedures.h"
#include "macro_storage.h"
#include "macro_text.h"
#include "macro_values.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>

using namespace pp::macro;

namespace {

// Moves character strings between addresses, variables and string tables, and converts between
// FIXED and CHARACTER. A MOVE_REQUEST names source and target: sourceLength checks and measures
// the source, readSource delivers it in pieces, and ZAMKUCTC, ZAMKUCTT or ZAMKUCTV stores the
// pieces in the pass chain, a string chain or own table, or a variable. Pieces are needed because
// a value may be spread over segments or tables. ZAMKUF2C and ZAMKUC2F build on these moves;
// depending on their mode they convert at once or emit an instruction that converts later.
MACRO_RUN_STATE &run() { return *currentRun(); }

// A packed word has the table in its low half and the offset in its high half: table 5 at offset 4
// is 0x00040005. The unsigned shift keeps offsets above 32767 positive.
int16_t tableOf(int32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
int32_t offsetOf(int32_t word) { return static_cast<int32_t>(static_cast<uint32_t>(word) >> 16); }
int32_t pack(int16_t table, int32_t offset) {
  return static_cast<int32_t>(static_cast<uint16_t>(table) | (static_cast<uint32_t>(offset) << 16));
}

int16_t storage(bool is_static) {
  return is_static ? run().static_storage : run().activation_storage;
}

// A substring (position p, length n) inside a value of length m, checked in 64
// bits.
bool inside(int64_t p, int64_t n, int64_t m) {
  // With m = 5, position 4 and length 2 end at 5 and pass, while length 3 ends at 6 and fails.
  // Position 6 fails even with length 0, and so does each position in an empty value.
  return p >= 1 && n >= 0 && p <= m && p + n - 1 <= m;
}

// Visits the characters of a value's segments from index `from`, n of them.
template <class Visit>
void walkValue(bool is_static, int32_t owner, int64_t from, int64_t n, Visit visit) {
  const uint8_t *cv = ZAMKUTR(storage(is_static), owner);
  int16_t t = load<int16_t>(cv + CV_TABLE);
  // Offsets and sizes are read as unsigned 16-bit words, so values above 32767 stay positive.
  int32_t b = static_cast<uint16_t>(load<int16_t>(cv + CV_OFFSET));
  while (t != 0 && n > 0) {
    const int32_t held = static_cast<uint16_t>(load<int16_t>(ZAMKUTR(t, b + BK_SIZE))) - BK_HEAD;
    // Here from counts from the start of the current segment. With segments of 10 and 20
    // characters, from 12 and n 5, the first is skipped, leaving 2, and the second delivers 5
    // characters from index 2.
    if (from < held) {
      const auto k = static_cast<int32_t>(std::min<int64_t>(held - from, n));
      visit(ZAMKUTR(t, b + BK_HEAD + static_cast<int32_t>(from)), k);
      n -= k;
      from = 0;
    } else {
      from -= held;
    }
    const uint8_t *head = ZAMKUTR(t, b);
    // The last segment ends the walk even if n is not used up, so fewer than n characters can be
    // visited.
    if (head[BK_FLAGS] & BK_LAST)
      break;
    const int16_t lt = load<int16_t>(head + BK_LINK_TABLE);
    b = static_cast<uint16_t>(load<int16_t>(head + BK_LINK_OFFSET));
    // A link table of 0 means that the next segment lies in the same table, at the new offset.
    if (lt != 0)
      t = lt;
  }
}

// Reads a string-table chain from (t, at): continues at offset 4 of the next
// table.
struct ChainReader {
  int16_t t;
  int32_t at;
  // Table and offset stay where a read ends, so the next read on the same reader continues there.
  // Reading with an empty visitor is therefore a way to skip.
  template <class Visit> void read(int64_t n, Visit visit) {
    while (n > 0 && t != 0) {
      const int32_t used = load<int16_t>(ZAMKUTR(t, ST_USED));
      // This also covers a string whose recorded start is the very end of a full table, as
      // StringChain::place can return.
      if (at >= used) {
        t = load<int16_t>(ZAMKUTR(t, ST_NEXT));
        at = ST_TEXT;
        continue;
      }
      const auto k = static_cast<int32_t>(std::min<int64_t>(used - at, n));
      visit(ZAMKUTR(t, at), k);
      at += k;
      n -= k;
    }
  }
};

int32_t passPrefix(int32_t word) {
  if (tableOf(word) == 0)
    return 0;
  uint8_t bytes[4];
  size_t got = 0;
  // The four length bytes are collected piece by piece, as the reader may deliver them from more
  // than one table.
  ChainReader{tableOf(word), offsetOf(word)}.read(4, [&](const uint8_t *p, int32_t k) {
    std::memcpy(bytes + got, p, static_cast<size_t>(k));
    got += static_cast<size_t>(k);
  });
  return load<int32_t>(bytes);
}

// The source's characters from index `from`, n of them.
template <class Visit>
void readSource(const MOVE_REQUEST &r, int64_t from, int64_t n, Visit visit) {
  if (n <= 0)
    return;
  // MO_ADDRESS is tested before the source kind, here and in sourceLength, so a plain address
  // overrides it.
  if (r.options & MO_ADDRESS) {
    visit(r.source_address + from, static_cast<int32_t>(n));
  } else if (r.source_kind & MS_VARIABLE) {
    walkValue(r.source_kind & MS_IN_STATIC, r.source, from, n, visit);
  } else if (r.source_kind & MS_AREA) {
    visit(ZAMKUTR(tableOf(r.source), offsetOf(r.source)) + from, static_cast<int32_t>(n));
  } else {
    ChainReader reader{tableOf(r.source), offsetOf(r.source)};
    // A pass string begins with its 4-byte length, which is not part of the text and must be
    // skipped first.
    if (r.source_kind & MS_PASS)
      reader.read(4, [](const uint8_t *, int32_t) {});
    reader.read(from, [](const uint8_t *, int32_t) {});
    reader.read(n, visit);
  }
}

// The source's length (and checks a source substring): -1 after 8708.
int64_t sourceLength(const MOVE_REQUEST &r) {
  if (r.options & MO_ADDRESS)
    return r.source_length;
  if (r.source_kind & MS_VARIABLE) {
    const int32_t m = load<int32_t>(ZAMKUTR(storage(r.source_kind & MS_IN_STATIC), r.source));
    // Position 0 stands for the whole value; the request's own source_length then plays no part.
    if (r.source_position == 0)
      return m;
    if (!inside(r.source_position, r.source_length, m)) {
      report(8708);
      return -1;
    }
    return r.source_length;
  }
  // A pass string carries its length in front, so source_length is ignored for it.
  if (r.source_kind & MS_PASS)
    return passPrefix(r.source);
  return r.source_length;
}

int64_t sourceStart(const MOVE_REQUEST &r) {
  // Turns the 1-based position into an index from 0. Whole values and other source kinds start at
  // 0.
  return (r.source_kind & MS_VARIABLE) && r.source_position > 0 ? r.source_position - 1 : 0;
}

// Writes into a string-table chain at the used offsets, moving on when a table
// is full.
void chainWrite(int16_t &t, const uint8_t *bytes, int32_t n) {
  // The tables must be linked before this is called: ZAMKUCTC appends enough of them for the whole
  // string. Because t is a reference, the next call goes on in the table where this one stopped.
  while (n > 0) {
    int32_t used = load<int16_t>(ZAMKUTR(t, ST_USED));
    if (used >= ST_DATA_SIZE) {
      t = load<int16_t>(ZAMKUTR(t, ST_NEXT));
      continue;
    }
    const int32_t k = std::min(ST_DATA_SIZE - used, n);
    std::memcpy(ZAMKUTR(t, used), bytes, static_cast<size_t>(k));
    store<int16_t>(ZAMKUTR(t, ST_USED), static_cast<int16_t>(used + k));
    bytes += k;
    n -= k;
  }
}

uint8_t *passRecord() {
  return ZAMKUTR(run().pass_table, (run().current_pass - 1) * PT_ENTRY_SIZE);
}

// Appends to the end of the pass's chain; the first table made also becomes the chain's start.
int16_t newPassTable() {
  int32_t size = ST_DATA_SIZE;
  const int16_t t = ZAMKUALB(&size, 0, KIND_STR);
  store<int16_t>(ZAMKUTR(t, ST_NEXT), 0);
  store<int16_t>(ZAMKUTR(t, ST_USED), ST_TEXT);
  const int16_t current = load<int16_t>(passRecord() + PT_CHAIN_CURRENT);
  if (current == 0)
    store<int16_t>(passRecord() + PT_CHAIN_FIRST, t);
  else
    store<int16_t>(ZAMKUTR(current, ST_NEXT), t);
  store<int16_t>(passRecord() + PT_CHAIN_CURRENT, t);
  return t;
}

// The activation's or the global string chain: tables of varying sizes holding
// bare characters, a string continuing at offset 4 of the next table.
class StringChain {
public:
  explicit StringChain(bool global) : global_(global) {
    if (!global && run().activation == 0)
      throw std::logic_error("ZAMKUCTT: no current activation for its string chain");
  }

  // Where a string of length characters starts; tables are appended until the
  // room adds up to it.
  std::pair<int16_t, int32_t> place(int64_t length) {
    const int16_t old = current();
    int64_t room = old != 0 ? capacity(old) - used(old) : 0;
    const bool was_empty = first() == 0;
    int16_t first_new = 0;
    // An empty chain grows by tables of 4084. Otherwise the first table added is 8180 and those
    // after it 16372, so longer strings need fewer tables.
    for (int added = 0; room < length; ++added) {
      const int32_t size = was_empty ? 4084 : added == 0 ? 8180 : 16372;
      const int16_t t = append(size);
      if (first_new == 0)
        first_new = t;
      room += capacity(t) - ST_TEXT;
    }
    // The string starts in the old table even if that has no room left; write() and ChainReader
    // both step over a full table to the next one.
    if (old != 0)
      return {old, used(old)};
    return {first_new, ST_TEXT};
  }

  // Writes at the used offsets from table t on, moving to the next table when
  // one is full.
  static void write(int16_t &t, const uint8_t *bytes, int32_t n) {
    // t moves on with the writing, so callers pass a copy when they still need the table where the
    // string starts.
    while (n > 0 && t != 0) {
      const int32_t at = used(t);
      const int32_t room = capacity(t) - at;
      if (room <= 0) {
        t = load<int16_t>(ZAMKUTR(t, ST_NEXT));
        continue;
      }
      const int32_t k = std::min(room, n);
      std::memcpy(ZAMKUTR(t, at), bytes, static_cast<size_t>(k));
      store<int16_t>(ZAMKUTR(t, ST_USED), static_cast<int16_t>(at + k));
      bytes += k;
      n -= k;
    }
  }

private:
  static int32_t capacity(int16_t t) {
    // The used offset is a 16-bit word.
    return std::min<int32_t>(tableEntry(t).size - BLOCK_HEADER, INT16_MAX);
  }
  static int32_t used(int16_t t) { return load<int16_t>(ZAMKUTR(t, ST_USED)); }

  int16_t append(int32_t size) {
    const int16_t t = ZAMKUALB(&size, 0, KIND_STR);
    store<int16_t>(ZAMKUTR(t, ST_NEXT), 0);
    store<int16_t>(ZAMKUTR(t, ST_USED), ST_TEXT);
    // The link has to be stored before setCurrent(), as current() must still name the previous
    // table.
    if (current() == 0)
      setFirst(t);
    else
      store<int16_t>(ZAMKUTR(current(), ST_NEXT), t);
    setCurrent(t);
    return t;
  }

  // First and current tables: global state, or the activation record's fields.
  int16_t first() const {
    return global_ ? run().global_string_first
                   : load<int16_t>(ZAMKUTR(run().activation, AR_STRING_FIRST));
  }
  int16_t current() const {
    return global_ ? run().global_string_current
                   : load<int16_t>(ZAMKUTR(run().activation, AR_STRING_CURRENT));
  }
  void setFirst(int16_t t) const {
    if (global_)
      run().global_string_first = t;
    else
      store<int16_t>(ZAMKUTR(run().activation, AR_STRING_FIRST), t);
  }
  void setCurrent(int16_t t) const {
    if (global_)
      run().global_string_current = t;
    else
      store<int16_t>(ZAMKUTR(run().activation, AR_STRING_CURRENT), t);
  }

  bool global_;
};

// Writes n characters of a producer into a value's segments from index `from`.
template <class Fill>
void writeValue(bool is_static, int32_t owner, int64_t from, int64_t n, Fill fill) {
  int64_t done = 0;
  // Uses the read walk for writing too, hence the cast. The fill gets done, the characters written
  // so far in this call, to find its place in the source.
  walkValue(is_static, owner, from, n, [&](const uint8_t *p, int32_t k) {
    fill(const_cast<uint8_t *>(p), done, k);
    done += k;
  });
}

// FIXED to its CHARACTER form: 8 wide in FIXED DECIMAL mode, else the bare
// number.
int32_t fixedText(int32_t value, char *out) {
  MACRO_RUN_STATE &r = run();
  char field[24];
  r.cv_value = value;
  r.cv_field = field;
  // Both widths fit the 24-byte field. In the 8-wide form the leading blanks stay and count
  // towards the length; in the other they are cut off, so 42 becomes two characters.
  r.cv_width = r.fixed_decimal && r.language_mode == 0 ? 8 : 16;
  r.cv_zero_fill = 0;
  ZAMKCVD();
  std::string_view text(field, static_cast<size_t>(r.cv_width));
  if (!(r.fixed_decimal && r.language_mode == 0))
    text.remove_prefix(text.find_first_not_of(' '));
  std::memcpy(out, text.data(), text.size());
  return static_cast<int32_t>(text.size());
}

// The request is zeroed first, so target position 0 replaces the whole value and the target is
// looked up in the activation's storage, not the static one. The text is copied in the call, so a
// local buffer will do.
void assignAddress(int32_t temporary, const char *text, int32_t length) {
  MOVE_REQUEST move{};
  move.options = MO_ADDRESS;
  move.source_address = reinterpret_cast<const uint8_t *>(text);
  move.source_length = length;
  move.target = temporary;
  ZAMKUCTV(&move);
}

int32_t newTemporary() {
  int32_t offset = 0;
  ZAMKUTMP(1, &offset);
  return offset;
}

// Builds a 16-byte instruction: opcode at 0, source reference at 3, operand word at 7, operand
// flags at 11 and result at 12. ZAMKUTXT adds the length and writes it out.
void emitConversion(uint8_t opcode, const VALUE_DESCRIPTOR &source, int32_t result) {
  uint8_t *item = run().item_buffer;
  item[0] = opcode;
  store<int32_t>(item + 3, run().source_reference);
  store<int32_t>(item + 7, source.word);
  item[11] = source.flags;
  store<int32_t>(item + 12, result);
  ZAMKUTXT(16);
}

uint8_t *automatic(int32_t offset) { return ZAMKUTR(run().activation_storage, offset); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Scans a CHARACTER text as a FIXED literal.
bool scanFixed(const char *text, int32_t length, int32_t &value) {
  std::string_view t(text, static_cast<size_t>(std::max(length, 0)));
  size_t i = 0;
  while (i < t.size() && t[i] == ' ')
    ++i;
  const bool minus = i < t.size() && t[i] == '-';
  const bool sign = i < t.size() && (t[i] == '-' || t[i] == '+');
  if (sign)
    ++i;
  bool zero = false;
  // Leading zeros are dropped and do not count towards the 40 characters allowed below, but zero
  // remembers them for the hexadecimal test.
  while (i < t.size() && t[i] == '0') {
    zero = true;
    ++i;
  }
  size_t j = i;
  // Stopping at 40 keeps the digits within field. A longer number leaves nonblank characters
  // behind and is refused by the next test.
  while (j < t.size() && t[j] != ' ' && j - i < 40)
    ++j;
  if (t.substr(j).find_first_not_of(' ') != std::string_view::npos)
    return false;
  std::string_view digits = t.substr(i, j - i);
  // Nothing is left for "000" or for a blank or empty text, and these count as 0.
  if (digits.empty())
    digits = "0";
  char last = digits.back();
  if (last >= 'a' && last <= 'z')
    last = static_cast<char>(last - 'a' + 'A');
  const std::string_view before = digits.substr(0, digits.size() - 1);
  bool ok;
  if (last == 'X')
    ok = ((zero && !sign) || (!before.empty() && isDigit(before.front()))) &&
         std::all_of(before.begin(), before.end(), isHex);
  else if (last == 'K' || last == 'M' || last == 'G')
    ok = std::all_of(before.begin(), before.end(), isDigit);
  else
    ok = std::all_of(digits.begin(), digits.end(), isDigit);
  if (!ok)
    return false;
  MACRO_RUN_STATE &r = run();
  char field[40];
  std::memcpy(field, digits.data(), digits.size());
  r.cv_field = field;
  r.cv_width = static_cast<int16_t>(digits.size());
  // Cleared first so that an error seen afterwards comes from this conversion. The sign was
  // scanned off above and is applied to the result.
  r.cv_error = 0;
  ZAMKCVB();
  if (r.cv_error)
    return false;
  value = minus ? -r.cv_value : r.cv_value;
  return true;
}

} // namespace

extern "C" {

void ZAMKUCTC(MOVE_REQUEST *request) {
  MOVE_REQUEST &r = *request;
  const int64_t length = sourceLength(r);
  if (length < 0)
    return;
  // The text is stored behind a 4-byte length, which passPrefix reads back.
  const int64_t need = length + 4;
  int16_t t = load<int16_t>(passRecord() + PT_CHAIN_CURRENT);
  int32_t free = t ? ST_DATA_SIZE - load<int16_t>(ZAMKUTR(t, ST_USED)) : 0;
  // More than 4 bytes must be free, so the length prefix is not split between tables.
  if (t == 0 || free <= 4) {
    t = newPassTable();
    free = ST_DATA_SIZE - ST_TEXT;
  }
  // A string that does not fit in the current table starts in a new one and runs on through as
  // many as it needs. The remainder of the current table stays unused.
  if (need > free) {
    int16_t first = 0;
    int64_t room = 0;
    while (room < need) {
      const int16_t made = newPassTable();
      if (!first)
        first = made;
      room += ST_DATA_SIZE - ST_TEXT;
    }
    t = first;
  }
  // The start is recorded before writing, since chainWrite moves both t and the used offset.
  r.target = pack(t, load<int16_t>(ZAMKUTR(t, ST_USED)));
  uint8_t prefix[4];
  store<int32_t>(prefix, static_cast<int32_t>(length));
  chainWrite(t, prefix, 4);
  readSource(r, sourceStart(r), length, [&](const uint8_t *p, int32_t k) { chainWrite(t, p, k); });
}

void ZAMKUCTT(MOVE_REQUEST *request) {
  MOVE_REQUEST &r = *request;
  const int64_t length = sourceLength(r);
  // For an empty source the request is left as it came, so a caller that zeroed it sees count 0
  // and no target table.
  if (length <= 0)
    return;
  if (!(r.options & MO_OWN_TABLE)) {
    StringChain chain(r.options & MO_GLOBAL_CHAIN);
    // Room for the whole string is linked before the first character is written.
    const auto [t, at] = chain.place(length);
    r.target = pack(t, at);
    r.target_length = static_cast<int32_t>(length);
    r.count = static_cast<int32_t>(length);
    // write() advances this copy, while r.target keeps the start.
    int16_t writing = t;
    readSource(r, sourceStart(r), length,
               [&](const uint8_t *p, int32_t k) { StringChain::write(writing, p, k); });
    return;
  }
  uint8_t *out = r.target_address;
  // A target address given by the caller must have room for the whole text. Otherwise a table is
  // allocated and its number returned in target; freeing it is up to the caller, as ZAMKUC2F does.
  if (!out) {
    int32_t size = static_cast<int32_t>(length);
    const int16_t t = ZAMKUALB(&size, 0, KIND_STR);
    r.target = pack(t, 0);
    out = ZAMKUTR(t, 0);
  }
  r.target_length = static_cast<int32_t>(length);
  r.count = static_cast<int32_t>(length);
  readSource(r, sourceStart(r), length, [&](const uint8_t *p, int32_t k) {
    std::memcpy(out, p, static_cast<size_t>(k));
    out += k;
  });
}

void ZAMKUCTV(MOVE_REQUEST *request) {
  MOVE_REQUEST &r = *request;
  const bool is_static = r.options & MO_TARGET_STATIC;
  const int32_t m = load<int32_t>(ZAMKUTR(storage(is_static), r.target));
  const int64_t p = r.target_position;
  const int64_t n = r.target_length;
  // An empty target has no characters to check against, so it accepts just position 1 with a
  // length of 0 or more, and is allocated at that length further down.
  if (p != 0 && (m > 0 ? !inside(p, n, m) : (p != 1 || n < 0))) {
    report(8708);
    return;
  }
  const int64_t length = sourceLength(r);
  if (length < 0)
    return;
  if (m == 0 && p == 0 && length == 0)
    return;
  const int64_t start = sourceStart(r);
  VS_REQUEST vs{0, r.target, static_cast<uint8_t>(is_static ? 0x80 : 0)};
  // Position 0 replaces the whole value: old segments are released, the length is set to 0, and
  // new segments are requested for the new length. An empty source stops after the second step,
  // leaving an empty value.
  if (p == 0) {
    if (load<int16_t>(ZAMKUTR(storage(is_static), r.target + CV_TABLE)) != 0)
      ZAMKUDVS(&vs);
    store<int32_t>(ZAMKUTR(storage(is_static), r.target), 0);
    if (length == 0)
      return;
    vs = {static_cast<int32_t>(length), r.target, vs.flags};
    ZAMKUAVS(&vs);
    int64_t written = 0;
    readSource(r, start, length, [&](const uint8_t *src, int32_t k) {
      // Source pieces and target segments need not match in size. written counts across source
      // pieces, done within one of them, and each call finds its place again from the target's
      // start.
      writeValue(is_static, r.target, written, k, [&](uint8_t *dst, int64_t done, int32_t c) {
        std::memcpy(dst, src + done, static_cast<size_t>(c));
      });
      written += k;
    });
    return;
  }
  if (m == 0) {
    if (n == 0)
      return;
    vs = {static_cast<int32_t>(n), r.target, vs.flags};
    ZAMKUAVS(&vs);
  }
  // A substring keeps its length, so a longer source is cut and a shorter one filled up with
  // blanks. At position 3 with length 4, "AB" goes to indexes 2 and 3, and blanks to 4 and 5.
  const int64_t copied = std::min(length, n);
  int64_t written = 0;
  readSource(r, start, copied, [&](const uint8_t *src, int32_t k) {
    writeValue(is_static, r.target, p - 1 + written, k, [&](uint8_t *dst, int64_t done, int32_t c) {
      std::memcpy(dst, src + done, static_cast<size_t>(c));
    });
    written += k;
  });
  writeValue(is_static, r.target, p - 1 + copied, n - copied, [](uint8_t *dst, int64_t, int32_t c) {
    std::memset(dst, ' ', static_cast<size_t>(c));
  });
}

// Mode 0 stores the text of source->word in a new temporary at once. Mode 1 works for the
// compiler: a constant is converted now and any other operand gets an instruction. Other modes
// convert a stored value into the existing target, returning 1 if the source was unset.
int32_t ZAMKUF2C(const VALUE_DESCRIPTOR *source, VALUE_DESCRIPTOR *target, int32_t mode) {
  char text[24];
  if (mode == 0) {
    const int32_t n = fixedText(source->word, text);
    const int32_t temporary = newTemporary();
    *target = {temporary, static_cast<uint8_t>(VD_CHARACTER | VD_TEMPORARY)};
    assignAddress(temporary, text, n);
    return 0;
  }
  if (mode == 1) {
    if (source->flags & VD_IMMEDIATE) {
      const int32_t n = fixedText(source->word, text);
      MOVE_REQUEST move{};
      move.options = MO_ADDRESS;
      move.source_address = reinterpret_cast<const uint8_t *>(text);
      move.source_length = n;
      // The converted constant goes into the pass chain, and its packed place becomes the new
      // immediate operand.
      ZAMKUCTC(&move);
      *target = {move.target, static_cast<uint8_t>(VD_CHARACTER | VD_IMMEDIATE)};
      return 0;
    }
    // The operand's slot gets statement lifetime, so it can be reused after the statement ends.
    if (source->flags & VD_TEMPORARY) {
      int32_t offset = source->word;
      ZAMKUTMP(2, &offset);
    }
    // Copied before target is written, so source and target may be the same descriptor.
    const VALUE_DESCRIPTOR operand = *source;
    *target = {newTemporary(), static_cast<uint8_t>(VD_CHARACTER | VD_TEMPORARY)};
    emitConversion(0x96, operand, target->word);
    return 0;
  }
  // This stands for an immediate operand; the flags below replace it with a stored value. A
  // temporary holds its FIXED value 8 bytes in and its unset mark 2 bytes before its offset.
  int32_t value = source->word;
  bool unset = false;
  if (source->flags & VD_TEMPORARY) {
    value = load<int32_t>(automatic(source->word + 8));
    unset = *automatic(source->word - 2) & UNSET_MARK;
  } else if (source->flags & VD_AUTOMATIC) {
    value = load<int32_t>(automatic(source->word));
  } else if (source->flags & VD_STATIC) {
    value = load<int32_t>(ZAMKUTR(run().static_storage, source->word));
  }
  const int32_t n = fixedText(value, text);
  assignAddress(target->word, text, n);
  // The mark is set after the text is stored, and the other bits of the status byte are preserved.
  uint8_t *status = automatic(target->word - 2);
  *status = static_cast<uint8_t>((*status & ~UNSET_MARK) | (unset ? UNSET_MARK : 0));
  return unset ? 1 : 0;
}

int32_t ZAMKUC2F(const VALUE_DESCRIPTOR *source, VALUE_DESCRIPTOR *target, int32_t mode) {
  // Constants skip this branch and are converted right away, even in mode 1.
  if (mode == 1 && !(source->flags & VD_IMMEDIATE)) {
    if (source->flags & VD_TEMPORARY) {
      int32_t offset = source->word;
      ZAMKUTMP(2, &offset);
    }
    const VALUE_DESCRIPTOR operand = *source;
    *target = {newTemporary(), static_cast<uint8_t>(VD_FIXED | VD_TEMPORARY)};
    emitConversion(0x97, operand, target->word);
    return 0;
  }
  bool unset = false;
  MOVE_REQUEST move{};
  // A table of its own gives the text in one piece, which scanFixed needs; a value's segments may
  // be scattered.
  move.options = MO_OWN_TABLE;
  move.source = source->word;
  if (source->flags & VD_IMMEDIATE) {
    move.source_kind = MS_PASS;
  } else {
    move.source_kind = MS_VARIABLE | ((source->flags & VD_STATIC) ? MS_IN_STATIC : 0);
    if (source->flags & VD_TEMPORARY)
      unset = *automatic(source->word - 2) & UNSET_MARK;
  }
  ZAMKUCTT(&move);
  // An empty source leaves count at 0 and no table to free. Its text is then "", which scans as 0
  // and is no failure.
  const int16_t own = move.count > 0 ? tableOf(move.target) : 0;
  const char *text = own ? reinterpret_cast<const char *>(ZAMKUTR(own, 0)) : "";
  int32_t value = 0;
  // An unset operand fails without being scanned.
  bool failed = unset || !scanFixed(text, move.count, value);
  if (failed) {
    value = 0;
    // Must come before the table is released, because text points into it.
    report(8658, text, move.count);
  }
  if (own)
    ZAMKUFLB(own);
  // Mode 2 fills an existing temporary: a failure stores 0 and sets the unset mark, a success
  // clears it.
  if (mode == 2) {
    store<int32_t>(automatic(target->word + 8), value);
    uint8_t *status = automatic(target->word - 2);
    *status = static_cast<uint8_t>((*status & ~UNSET_MARK) | (failed ? UNSET_MARK : 0));
    return failed ? 1 : 0;
  }
  // Outside mode 2 a failure hands the source descriptor back unconverted, and the return value of
  // 1 tells the caller.
  if (failed)
    *target = *source;
  else
    *target = {value, static_cast<uint8_t>(VD_FIXED | VD_IMMEDIATE)};
  return failed ? 1 : 0;
}

} // extern "C"
