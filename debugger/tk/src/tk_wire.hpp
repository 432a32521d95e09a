// Bounded big-endian access to EPDC packets. Every read outside the bytes
// received sets the failure flag and answers 0; no struct is ever cast.
#pragma once

#include "orxdunf1.h"
#include "tk_private.hpp"

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class Wire_Reader {
public:
  Wire_Reader(const uint8_t *bytes, uint32_t length) : bytes_(bytes), length_(length) {}

  bool fits(uint64_t offset, uint64_t size) const { return offset + size <= length_; }
  bool ok() const { return ok_; }
  uint32_t length() const { return length_; }

  uint8_t u8(uint32_t offset) {
    if (!check(offset, 1))
      return 0;
    return bytes_[offset];
  }
  uint16_t u16(uint32_t offset) {
    if (!check(offset, 2))
      return 0;
    uint16_t v;
    std::memcpy(&v, bytes_ + offset, 2);
    return byte_reverse2(v);
  }
  uint32_t u32(uint32_t offset) {
    if (!check(offset, 4))
      return 0;
    uint32_t v;
    std::memcpy(&v, bytes_ + offset, 4);
    return byte_reverse4(v);
  }
  // The counted text at OFFSET; empty for offset 0. Failure when it does not
  // fit.
  std::optional<std::string_view> text(uint32_t offset) {
    if (offset == 0)
      return std::string_view();
    const uint16_t size = u16(offset);
    if (!ok_ || !check(uint64_t(offset) + 2, size))
      return std::nullopt;
    return std::string_view(reinterpret_cast<const char *>(bytes_) + offset + 2, size);
  }
  // Marks the reader failed (a check the caller made itself).
  void fail() { ok_ = false; }

private:
  bool check(uint64_t offset, uint64_t size) {
    if (!ok_ || !fits(offset, size)) {
      ok_ = false;
      return false;
    }
    return true;
  }
  const uint8_t *bytes_;
  uint32_t length_;
  bool ok_ = true;
};

// A request under construction: zero-filled at its computed total.
class Wire_Writer {
public:
  Wire_Writer(uint32_t code, uint32_t total) : bytes_(total < 8 ? 8 : total, 0) {
    put_u32(0, code);
    put_u32(4, total);
  }
  void put_u8(uint32_t offset, uint8_t v) {
    if (offset < bytes_.size())
      bytes_[offset] = v;
  }
  void put_u16(uint32_t offset, uint16_t v) {
    v = byte_reverse2(v);
    if (offset + 2 <= bytes_.size())
      std::memcpy(bytes_.data() + offset, &v, 2);
  }
  void put_u32(uint32_t offset, uint32_t v) {
    v = byte_reverse4(v);
    if (offset + 4 <= bytes_.size())
      std::memcpy(bytes_.data() + offset, &v, 4);
  }
  // Writes TEXT as a counted text at POSITION; answers its offset (0 for an
  // empty text, which is not written) and advances POSITION.
  uint32_t put_counted_text(uint32_t &position, std::string_view text) {
    if (text.empty())
      return 0;
    const uint32_t at = position;
    if (uint64_t(at) + 2 + text.size() > bytes_.size() || text.size() > 0xFFFF)
      return 0;
    put_u16(at, static_cast<uint16_t>(text.size()));
    std::memcpy(bytes_.data() + at + 2, text.data(), text.size());
    position += 2 + static_cast<uint32_t>(text.size());
    return at;
  }
  const uint8_t *data() const { return bytes_.data(); }
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }

private:
  std::vector<uint8_t> bytes_;
};

// Shared pieces of every builder and decoder (tkrmprcs.cpp).
char *copy_text(std::string_view text);
// An owned NUL-terminated copy of the counted text at OFFSET (null for 0).
// False when the text does not fit (the reader is failed) or memory ran out.
bool get_counted_text(Wire_Reader &reply, uint32_t offset, char **out);
dbp *lookup_dbp(tk_connection *&context);
// The reply's standard header steps: changed information (when KEEP_CHANGED),
// status byte, message text and the mapped return code (traced, not
// returned). False with RC the traced code when the header does not fit.
bool standard_reply(tk_connection *context, dbp *data, Wire_Reader &reply, bool keep_changed,
                    uint16_t &mapped, uint16_t &rc, const char *step);
// A copy of the reply's bytes, as many as its length word gives.
uint8_t *copy_reply(Wire_Reader &reply, uint32_t &length);
// The reply received last.
Wire_Reader last_reply();
// Sends REQUEST and receives its reply; the dbp, or the traced code.
uint16_t exchange(tk_connection *&context, const Wire_Writer &request, const char *step,
                  dbp *&data);
// remote_send only: 20 when it fails.
uint16_t send_no_reply(const void *request, uint32_t length, tk_connection *context);

// Decodes one item of a change packet at offset AT; 0 or a code.
using Change_Item_Fn = std::function<uint16_t(Wire_Reader &packet, uint32_t at)>;
// Takes the queued packets of KIND in order, item by item, and frees them. A
// count or an offset past the packet, or an item read past it, gives a
// traced 21: what was taken in stays and the rest of the list is dropped
// (KEEP_REST: the packets after the failing one stay queued).
uint16_t take_change_items(tk_connection *context, uint32_t kind, const Change_Item_Fn &item,
                           const char *step, bool keep_rest = false);

// Shared steps of the program replies (tk_execution.cpp).
// The six 16-bit words from 24 as the program time stamp, least significant first.
void read_time_stamp(Wire_Reader &reply, uint32_t (&words)[3]);
// Replaces TEXT by a copy of the counted text at OFFSET (none for 0); 0, 1 or 21.
uint16_t replace_text(Wire_Reader &reply, uint32_t offset, char *&text);
// Fetches the change packets the dbp's changed information announces.
uint16_t fetch_changes(tk_connection *context, dbp *data, const char *step);
// Notification message, target and target kind of the prepare and attach requests.
void fill_notification(const tk_connection *context, uint32_t (&notify)[3]);

// Sends REQUEST, takes the reply's standard steps without the changed
// information and keeps a copy of its reply as the held reply (also of a
// failing one unless KEEP_FAILED is false); the mapped code (tk_details.cpp).
uint16_t remote_details_get(tk_connection *context, const Wire_Writer &request, const char *step,
                            bool keep_failed = true);
