// The scanning copy of a stream input record. The item scanner works on this
// copy: text outside quoted strings is in the run time's own code page, the
// contents of quoted strings are the file's bytes unchanged.
#include "pli_files.h"

#include <algorithm>

namespace {

// Copies one input record into its scanning form with a small state machine. run picks the
// starting state from the request, then step_single or step_double consumes bytes and returns the
// next state until PLI_SCAN_DONE; decide chooses the state at the start of a record and after a
// closing quote. A string or character cut off by the end of the record leaves its state in
// saved_state, so the caller must hand saved_state, last_char and the flags back with the next
// record.
class ScanCopy {
public:
  explicit ScanCopy(PLI_SCAN_TRANSLATION *r) : r_(r) {}

  int run() {
    // The flag describes this record only; end_in_string or tail sets it again when needed.
    r_->flags2 &= ~PLI_SCAN2_IN_STRING;
    int state = r_->saved_state != 0 ? int{r_->saved_state} : int{PLI_SCAN_DECIDE};
    r_->saved_state = 0;
    const bool dbcs = (r_->flags & PLI_SCAN_DOUBLE_BYTE) != 0;
    // A doubled quote split between two records: the string goes on.
    if (!dbcs && state == PLI_SCAN_DECIDE && len() > 0 && r_->last_char == r_->quote &&
        src(0) == r_->quote) {
      // Example: one record ends with 'it' and the next begins with 's'. The two quotes meet
      // across the boundary, so scanning goes on inside the string.
      put(src(pos_++));
      state = PLI_SCAN_QUOTED;
    }
    while (state != PLI_SCAN_DONE)
      state = dbcs ? step_double(state) : step_single(state);
    // An empty copy leaves last_char as it was, so the test for a split doubled quote still sees
    // the last byte copied earlier.
    if (out_ > 0)
      r_->last_char = r_->target[out_ - 1];
    // The blank after the copy is not counted in target_length, so the target needs one byte more
    // than the copy.
    r_->target[out_] = ' ';
    r_->target_length = std::max(out_, 0);
    r_->saved_state = static_cast<uint8_t>(resume_);
    return resume_;
  }

private:
  int len() const { return std::max(r_->source_length, 0); }
  uint8_t src(int i) const { return r_->source[i]; }
  void put(uint8_t c) { r_->target[out_++] = c; }
  uint8_t translate(uint8_t c) const {
    return (r_->flags & PLI_SCAN_VERBATIM) ? c : r_->single_table[c];
  }
  bool lead(uint8_t c) const { return r_->lead_bytes != nullptr && r_->lead_bytes[c] != 0; }
  // Reads two bytes; callers must know that a second one is left, which tail ensures in the loops
  // below.
  uint16_t pair() const { return static_cast<uint16_t>(src(pos_) << 8 | src(pos_ + 1)); }

  // Graphic strings note whether they hold only hexadecimal or only binary digits.
  void digits(uint8_t c) {
    // The flags are only cleared here, so the caller sets them at the start. 1A leaves
    // PLI_SCAN_HEX_ONLY set, while G clears both.
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex)
      r_->flags &= ~(PLI_SCAN_HEX_ONLY | PLI_SCAN_BINARY_ONLY);
    else if (c != '0' && c != '1')
      r_->flags &= ~PLI_SCAN_BINARY_ONLY;
  }

  int decide(int quoted) {
    if (pos_ >= len())
      return PLI_SCAN_DONE;
    if (r_->flags & PLI_SCAN_VERBATIM) {
      // The clamp keeps a negative or too large copy_length within the rest of the record.
      const int n = std::clamp(r_->copy_length, 0, len() - pos_);
      std::copy_n(r_->source + pos_, n, r_->target + out_);
      out_ += n;
      pos_ += n;
      return PLI_SCAN_DONE;
    }
    if (r_->flags2 & PLI_SCAN2_GRAPHIC)
      return PLI_SCAN_GRAPHIC_STRING;
    if (src(pos_) == r_->quote) {
      put(src(pos_++));
      return quoted;
    }
    return PLI_SCAN_OUTSIDE;
  }

  int step_single(int state) {
    switch (state) {
    case PLI_SCAN_DECIDE:
    case PLI_SCAN_COPY:
      return decide(PLI_SCAN_QUOTED);
    case PLI_SCAN_OUTSIDE:
      while (pos_ < len()) {
        const uint8_t c = src(pos_++);
        // The quote is compared before translation because r_->quote is in the file's code page,
        // and it is copied untranslated.
        if (c == r_->quote) {
          put(c);
          return PLI_SCAN_QUOTED;
        }
        put(r_->single_table[c]);
      }
      return PLI_SCAN_DONE;
    case PLI_SCAN_QUOTED:
    case PLI_SCAN_QUOTED_DBCS:
      while (pos_ < len()) {
        const uint8_t c = src(pos_++);
        put(c);
        // Whether this quote closes the string depends on the next byte. In 'a''b' decide finds
        // another quote at once and returns to the quoted state.
        if (c == r_->quote)
          return PLI_SCAN_DECIDE;
      }
      return end_in_string(PLI_SCAN_QUOTED);
    case PLI_SCAN_ALL:
      while (pos_ < len())
        put(r_->single_table[src(pos_++)]);
      return PLI_SCAN_DONE;
    case PLI_SCAN_GRAPHIC_STRING:
      while (pos_ < len()) {
        const uint8_t c = src(pos_++);
        // Quotes skip the digit test, so the delimiters do not clear the hexadecimal and binary
        // flags.
        if (c == r_->quote) {
          put(c);
          continue;
        }
        const uint8_t t = translate(c);
        digits(t);
        put(t);
      }
      return PLI_SCAN_DONE;
    default:
      return PLI_SCAN_DONE;
    }
  }

  int end_in_string(int state) {
    resume_ = state;
    r_->flags2 |= PLI_SCAN2_IN_STRING;
    return PLI_SCAN_DONE;
  }

  // The last byte of a record: half of a double-byte character waits for the
  // next record; a final blank goes unless the file keeps trailing blanks.
  // Returns true when the record is finished.
  bool tail(int state) {
    if (len() - pos_ != 1)
      return false;
    const uint8_t c = src(pos_);
    if (lead(c)) {
      // The lone first byte is not copied; the flag and the saved state tell the next record's
      // scan about it.
      r_->continuation |= PLI_SCAN_CONT_SPLIT_CHAR;
      resume_ = state;
      pos_ = len();
      return true;
    }
    if (!r_->keep_trailing_blanks && r_->single_table[c] == ' ') {
      r_->flags2 |= PLI_SCAN2_IN_STRING;
      pos_ = len();
      return true;
    }
    return false;
  }

  void copy_pair() {
    put(src(pos_));
    put(src(pos_ + 1));
    pos_ += 2;
  }

  int step_double(int state) {
    switch (state) {
    case PLI_SCAN_DECIDE:
    case PLI_SCAN_COPY:
      return decide(PLI_SCAN_QUOTED_DBCS);
    case PLI_SCAN_OUTSIDE:
    case PLI_SCAN_ALL:
      while (pos_ < len() && !tail(state)) {
        const uint8_t c = src(pos_);
        if (lead(c)) {
          // Zero in the table means the pair has no single-byte form, and both bytes are then
          // copied.
          const uint8_t single = r_->double_table != nullptr ? r_->double_table[pair()] : 0;
          if (single != 0) {
            put(single);
            pos_ += 2;
          } else {
            copy_pair();
          }
          continue;
        }
        ++pos_;
        if (c == r_->quote && state == PLI_SCAN_OUTSIDE) {
          put(c);
          return PLI_SCAN_QUOTED_DBCS;
        }
        put(r_->single_table[c]);
      }
      return PLI_SCAN_DONE;
    case PLI_SCAN_QUOTED:
    case PLI_SCAN_QUOTED_DBCS:
      if (pos_ < len() && src(pos_) == r_->quote) {
        put(src(pos_++));
        return PLI_SCAN_DECIDE;
      }
      while (pos_ < len()) {
        if (tail(PLI_SCAN_QUOTED_DBCS))
          return end_in_string(PLI_SCAN_QUOTED_DBCS);
        const uint8_t c = src(pos_);
        if (lead(c)) {
          // Moving the pair as a unit keeps a second byte that equals the quote from ending the
          // string.
          copy_pair();
          continue;
        }
        put(c);
        ++pos_;
        if (c == r_->quote)
          return PLI_SCAN_DECIDE;
      }
      return end_in_string(PLI_SCAN_QUOTED_DBCS);
    case PLI_SCAN_GRAPHIC_STRING:
      while (pos_ < len() && !tail(state)) {
        const uint8_t c = src(pos_);
        if (lead(c)) {
          // A double-byte quote becomes the single-byte one and leaves the digit flags alone;
          // other pairs clear them.
          if (pair() == r_->dbcs_quote) {
            put(r_->quote);
            pos_ += 2;
          } else {
            r_->flags &= ~(PLI_SCAN_HEX_ONLY | PLI_SCAN_BINARY_ONLY);
            copy_pair();
          }
          continue;
        }
        ++pos_;
        const uint8_t t = translate(c);
        digits(t);
        put(t);
      }
      return PLI_SCAN_DONE;
    default:
      return PLI_SCAN_DONE;
    }
  }

  PLI_SCAN_TRANSLATION *r_;
  int pos_ = 0;
  // No step writes more bytes than it consumes, so out_ never passes pos_ and a target of
  // source_length + 1 bytes is enough.
  int out_ = 0;
  // Zero lets the next record start in PLI_SCAN_DECIDE.
  int resume_ = 0;
};

} // namespace

extern "C" int pliTranslateScanRecord(PLI_SCAN_TRANSLATION *request) {
  return ScanCopy(request).run();
}
