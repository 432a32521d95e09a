#include "epdc_client.hpp"

#include <utility>

namespace epdc_client {

uint32_t Reader::u32(size_t at) const {
  if (at + 4 > bytes_.size()) {
    overrun = true;
    return 0;
  }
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
  if (at + 2 + n > bytes_.size()) {
    overrun = true;
    return {};
  }
  return std::string(bytes_.begin() + static_cast<long>(at + 2),
                     bytes_.begin() + static_cast<long>(at + 2 + n));
}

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
  const size_t offsets = w.bytes.size();
  for (int i = 0; i < 5; ++i)
    w.u32(0);
  const std::optional<std::string> *texts[] = {&r.code_set, &r.locale,
                                               &r.help_base};
  for (int i = 0; i < 3; ++i) {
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

std::string check_reply(const Bytes &reply) {
  Reader r(reply);
  if (reply.size() == 20 &&
      r.u32(0) == 66) // the version reply has its own layout
    return r.u32(4) == 20 ? "" : "version reply length word";
  if (reply.size() < 24)
    return "reply shorter than its header";
  if (r.u32(20) != reply.size())
    return "reply length word " + std::to_string(r.u32(20)) + " for " +
           std::to_string(reply.size()) + " bytes";
  uint32_t message = r.u32(12);
  if (message != 0) {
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

} // namespace epdc_client
