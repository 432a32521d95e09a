/*
 * Builds EPDC requests as big-endian byte vectors and checks the headers of the packets that come
 * back. A request opens with its code word and then, at offset 4, a length word that is normally
 * the size of the whole request. Builders with a fixed layout write that length outright; those
 * that carry text write 0 there and patch in the final size once everything is appended. Offsets
 * to texts count from the start of the request, and 0 marks an absent text. The two checkers parse
 * through Reader and return an empty string on success, otherwise the first problem found.
 */
#include "epdc_client.hpp"

#include <utility>

namespace epdc_client {

// The flag stays set once raised, so a caller can do several reads and test overrun at the end; it
// is mutable because the readers are const.
uint32_t Reader::u32(size_t at) const {
  if (at + 4 > bytes_.size()) {
    overrun = true;
    return 0;
  }
  // The casts come before the shifts because a uint8_t promotes to int, where a top byte of 0x80
  // or more would reach the sign bit at shift 24.
  return uint32_t(bytes_[at]) << 24 | uint32_t(bytes_[at + 1]) << 16 |
         uint32_t(bytes_[at + 2]) << 8 | bytes_[at + 3];
}

uint16_t Reader::u16(size_t at) const {
  if (at + 2 > bytes_.size()) {
    overrun = true;
    return 0;
  }
  return static_cast<uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
}

uint8_t Reader::u8(size_t at) const {
  if (at >= bytes_.size()) {
    overrun = true;
    return 0;
  }
  return bytes_[at];
}

std::string Reader::text(size_t at) const {
  uint16_t n = u16(at);
  // A count that could not be read comes back as 0, and at + 2 is then already past the end, so
  // this one test covers a missing count as well as a text cut short.
  if (at + 2 + n > bytes_.size()) {
    overrun = true;
    return {};
  }
  return std::string(bytes_.begin() + static_cast<long>(at + 2),
                     bytes_.begin() + static_cast<long>(at + 2 + n));
}

// The length word is the caller's, so a test can send one that differs from the 12 bytes written.
Bytes version_request(uint32_t level, uint32_t length_word) {
  Writer w;
  w.u32(66);
  w.u32(length_word);
  w.u32(level);
  return w.bytes;
}

Bytes code_request(uint32_t code) {
  Writer w;
  w.u32(code);
  w.u32(8);
  return w.bytes;
}

Bytes initialize_request(const Initialize &r) {
  Writer w;
  w.u32(29);
  w.u32(0);
  w.u8(r.encoding);
  w.u8(0);
  w.u8(0);
  w.u8(0);
  w.u16(r.language);
  w.u8(r.client_type);
  // The offset words start at 15, after two words, four bytes, a u16 and a byte; with five of them
  // the first text lands at 35.
  const size_t offsets = w.bytes.size();
  for (int i = 0; i < 5; ++i)
    w.u32(0);
  const std::optional<std::string> *texts[] = {&r.code_set, &r.locale, &r.help_base};
  for (int i = 0; i < 3; ++i) {
    // An absent text keeps its 0 offset, while a present but empty one gets an offset and a zero
    // count. The fourth and fifth words stay 0 throughout.
    if (!texts[i]->has_value())
      continue;
    w.patch_u32(offsets + 4 * i, static_cast<uint32_t>(w.bytes.size()));
    w.text(**texts[i]);
  }
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes prepare_request(const std::string &program, const std::string &parameters,
                      const std::string &program_list) {
  Writer w;
  w.u32(30);
  w.u32(0);
  // Texts at 8 (name), 12 (parameters) and 24 (program list); the others,
  // the start block and the six-byte block absent.
  for (int i = 0; i < 10; ++i)
    w.u32(0);
  const std::pair<size_t, const std::string *> texts[] = {
      {8, &program}, {12, &parameters}, {24, &program_list}};
  for (const auto &[at, text] : texts) {
    // The name is written even when empty. With the fixed part ending at 48, a three-letter name
    // has offset 48 and the parameters after it start at 53.
    if (text->empty() && at != 8)
      continue;
    w.patch_u32(at, static_cast<uint32_t>(w.bytes.size()));
    w.text(*text);
  }
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes step_request(const Step &r) {
  Writer w;
  w.u32(2);
  w.u32(30);
  w.u32(r.thread);
  w.u8(r.type);
  w.u8(0);
  w.u16(r.part);
  w.u16(r.view);
  w.u32(r.file);
  w.u32(r.line);
  w.u32(r.word);
  return w.bytes;
}

Bytes word_request(uint32_t code, uint32_t word) {
  Writer w;
  w.u32(code);
  w.u32(12);
  w.u32(word);
  return w.bytes;
}

Bytes part_open_request(uint32_t module, const std::string &name) {
  Writer w;
  w.u32(17);
  w.u32(0);
  w.u32(module);
  w.u32(16);
  w.text(name);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes pfget_request(uint16_t part, uint16_t view, uint32_t index, uint32_t first, uint32_t count) {
  Writer w;
  w.u32(8);
  w.u32(24);
  w.u16(part);
  w.u16(view);
  w.u32(index);
  w.u32(first);
  w.u32(count);
  return w.bytes;
}

Bytes search_request(const Search &r) {
  Writer w;
  w.u32(24);
  w.u32(0);
  w.u16(r.part);
  w.u16(r.view);
  w.u32(r.index);
  w.u32(r.first);
  w.u32(36); // the text follows the fixed fields
  w.u32(r.count);
  w.u32(r.column);
  w.u32(r.exact);
  w.text(r.text);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes getentrys_request(uint16_t part, const std::string &name, uint32_t entry) {
  Writer w;
  w.u32(10);
  w.u32(0);
  w.u16(part);
  w.u32(name.empty() ? 0 : 19);
  w.u32(entry);
  w.u8(0);
  if (!name.empty())
    w.text(name);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes context_convert_request(uint16_t part, uint16_t view, uint32_t index, uint32_t line,
                              uint16_t target) {
  Writer w;
  w.u32(50);
  w.u32(22);
  w.u16(part);
  w.u16(view);
  w.u32(index);
  w.u32(line);
  w.u16(target);
  return w.bytes;
}

Bytes cxtentrys_request(uint16_t part, uint16_t kind, uint32_t number, uint32_t line) {
  Writer w;
  w.u32(211);
  w.u32(20);
  w.u16(part);
  w.u16(kind);
  w.u32(number);
  w.u32(line);
  return w.bytes;
}

Bytes validity_request(uint16_t part, uint32_t number) {
  Writer w;
  w.u32(28);
  w.u32(14);
  w.u16(part);
  w.u32(number);
  return w.bytes;
}

Bytes fe_search_info_request(uint16_t part, uint16_t kind, uint32_t number) {
  Writer w;
  w.u32(227);
  w.u32(16);
  w.u16(part);
  w.u16(kind);
  w.u32(number);
  return w.bytes;
}

Bytes validity_fe_request(const Validity_FE &r) {
  Writer w;
  w.u32(226);
  w.u32(0);
  w.u16(r.part);
  w.u16(r.kind);
  w.u32(r.number);
  w.u32(r.width);
  w.u32(r.first);
  w.u32(r.count);
  const uint32_t path_at = r.path.empty() ? 0 : 38;
  // The name follows the path when there is one: a path of 3 bytes takes 5 with its count, so the
  // name moves from 38 to 43.
  const uint32_t name_at =
      r.name.empty() ? 0 : 38 + (r.path.empty() ? 0 : 2 + static_cast<uint32_t>(r.path.size()));
  w.u32(path_at);
  w.u32(name_at);
  w.u8(r.flags);
  w.u8(0);
  if (!r.path.empty())
    w.text(r.path);
  if (!r.name.empty())
    w.text(r.name);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes breakpoint_set_request(const Breakpoint_Set &r) {
  Writer w;
  w.u32(1);
  w.u32(0);
  w.u16(1); // a new breakpoint
  w.u16(r.type);
  w.u16(r.attributes);
  w.u32(r.every);
  w.u32(r.to);
  w.u32(r.from);
  // Texts 1 to 4 follow the fixed part at 74, then the inner block.
  uint32_t at = 74;
  // The offsets are worked out here and the texts appended below in the same order, skipping the
  // same empty ones; both loops must agree. Texts of 4, 0, 3 and 0 bytes give offsets 74, 0, 80
  // and 0 and leave at on 85, where the inner block begins.
  for (const std::string &text : r.texts) {
    w.u32(text.empty() ? 0 : at);
    if (!text.empty())
      at += 2 + static_cast<uint32_t>(text.size());
  }
  w.u32(r.condition.empty() ? 0 : at);
  w.u32(r.thread);
  w.u32(0); // no breakpoint replaced
  w.u32(r.entry);
  w.u32(0);
  w.u16(r.part);
  w.u16(r.view);
  w.u32(r.file);
  w.u32(r.line);
  for (const std::string &text : r.texts)
    if (!text.empty())
      w.text(text);
  if (!r.condition.empty()) {
    // The block's location and text offsets, two words, the location, the text.
    w.u32(at + 16);
    // These offsets also count from the start of the request, not of the block: four words make 16
    // bytes and the 12-byte location brings the text to 28.
    w.u32(at + 28);
    w.u32(0);
    w.u32(r.thread);
    w.u16(r.part);
    w.u16(r.view);
    w.u32(r.file);
    w.u32(r.line);
    w.text(r.condition);
  }
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

std::string check_reply(const Bytes &reply) {
  Reader r(reply);
  // This test comes first because a 20-byte version reply would fail the 24-byte minimum below.
  if (reply.size() == 20 && r.u32(0) == 66) // the version reply has its own layout
    return r.u32(4) == 20 ? "" : "version reply length word";
  if (reply.size() < 24)
    return "reply shorter than its header";
  if (r.u32(20) != reply.size())
    return "reply length word " + std::to_string(r.u32(20)) + " for " +
           std::to_string(reply.size()) + " bytes";
  uint32_t message = r.u32(12);
  if (message != 0) {
    // A message cannot start inside the 24-byte header, and its two count bytes must fit; the text
    // read then tests the rest through overrun.
    if (message < 24 || message + 2 > reply.size())
      return "message offset outside the reply";
    r.text(message);
    if (r.overrun)
      return "message text runs past the reply";
  }
  return "";
}

std::string check_change_packet(const Bytes &packet) {
  Reader r(packet);
  if (packet.size() < 20)
    return "change packet shorter than its header";
  if (r.u32(0) != 0)
    return "change packet first word not 0";
  if (r.u32(8) != packet.size())
    return "change packet length word";
  uint32_t total = r.u32(12);
  uint32_t count = r.u32(16);
  if (count > total)
    return "more items in the packet than in the list";
  // Only packets of two or more items are taken to have an offset table at 20. With three items it
  // ends at 32, the lowest offset an item may have.
  if (count > 1) {
    if (20 + 4 * count > packet.size())
      return "offset table runs past the packet";
    for (uint32_t i = 0; i < count; ++i) {
      uint32_t at = r.u32(20 + 4 * i);
      if (at < 20 + 4 * count || at >= packet.size())
        return "item offset outside the packet";
    }
  }
  return "";
}

Bytes words_request(uint32_t code, const std::vector<uint32_t> &words) {
  Writer w;
  w.u32(code);
  w.u32(static_cast<uint32_t>(8 + 4 * words.size()));
  for (uint32_t word : words)
    w.u32(word);
  return w.bytes;
}

Bytes breakpoint_set2_request(const Breakpoint_Set2 &r) {
  Writer w;
  w.u32(35);
  w.u32(0);
  w.u16(1); // a new breakpoint
  w.u16(r.type);
  w.u16(r.attributes);
  w.u32(1); // every hit
  w.u32(0); // to: no end
  w.u32(1); // from the first
  // The location text follows the fixed part at 74; the other texts absent.
  w.u32(r.location.empty() ? 0 : 74);
  for (int i = 0; i < 4; ++i)
    w.u32(0);
  w.u32(r.length);
  w.u16(0); // an empty view location
  w.u16(0);
  w.u32(0);
  w.u32(0);
  w.u32(r.thread);
  w.u32(0); // no breakpoint replaced
  w.u32(0); // no second text
  if (!r.location.empty())
    w.text(r.location);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes register_setvalue_request(uint32_t thread, uint32_t row, const std::string &value) {
  Writer w;
  w.u32(57);
  w.u32(0);
  w.u32(thread);
  w.u32(0);
  w.u32(row);
  w.u32(24);
  w.text(value);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes storage_open2_request(int32_t first, int32_t last, const std::string &address) {
  Writer w;
  w.u32(18);
  w.u32(0);
  // Lines may be negative; the cast keeps the two's complement bits, so -1 goes out as 0xFFFFFFFF.
  w.u32(static_cast<uint32_t>(first));
  w.u32(static_cast<uint32_t>(last));
  w.u16(1); // address style
  w.u16(1); // display style: bytes
  w.u32(16);
  w.u32(0x80000000); // enabled
  // The record at 32 is four words, the first two being offsets to the three-word location at 48
  // and the text at 60.
  w.u32(32);         // the expression record
  w.u32(48);         // its view location
  w.u32(60);         // its text
  w.u32(0);
  w.u32(0);
  for (int i = 0; i < 3; ++i)
    w.u32(0);
  w.text(address);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

Bytes storage_update_request(uint16_t id, const std::string &address, const std::string &value) {
  Writer w;
  w.u32(23);
  w.u32(0);
  w.u16(id);
  w.u32(34); // the address text
  w.u32(0);  // line
  w.u32(0);  // unit
  w.u32(1);  // the unit column
  w.u32(0);
  // The value sits behind the address and its two-byte count: for an address of 8 bytes the offset
  // is 44.
  w.u32(static_cast<uint32_t>(34 + 2 + address.size()));
  w.text(address);
  w.text(value);
  w.patch_u32(4, static_cast<uint32_t>(w.bytes.size()));
  return w.bytes;
}

} // namespace epdc_client
