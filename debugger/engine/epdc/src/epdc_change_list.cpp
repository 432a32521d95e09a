#include "codec/epdc_change_list.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "codec/epdc_stream_factory.hpp"
#include "cul/cul_exception.hpp"

#include <istring.hpp>

EPDC_Change_List::EPDC_Change_List(EPDC_Stream_Factory *session, uint32_t list_kind)
    : session_(session), list_kind_(list_kind) {}

EPDC_Change_List::~EPDC_Change_List() = default;

void EPDC_Change_List::note_change(uint32_t) {}

void EPDC_Change_List::clear_items() {}

uint32_t EPDC_Change_List::packet_size() {
  if (packet_size_ != 0)
    return packet_size_;
  packet_size_ = EPDC_CHANGE_BODY;
  for (uint32_t i = 0; i < item_count_; ++i) {
    uint32_t size = item_size(i);
    packet_size_ += size;
    item_sizes_.append(size);
  }
  return packet_size_;
}

void EPDC_Change_List::clear() {
  clear_items();
  item_count_ = 0;
  item_sizes_ = CUL_U32_List();
  packet_size_ = 0;
}

uint32_t EPDC_Change_List::wire_text_length(const IString &text) const {
  return text_wire_length(text.data(), text.length(), session_->text_encoding());
}

void EPDC_Change_List::make_packets(CUL_Pointer_List<EPDC_Stream> &packets) {
  uint32_t n = item_count_;
  if (packet_size_ == 0)
    item_sizes_.reserve(n);
  uint32_t total = packet_size();
  if (n > 1)
    total += 4 * n;
  if (total <= EPDC_CHANGE_PACKET_THRESHOLD) {
    packets.append(write_packet(0, n, total).release());
    return;
  }
  uint32_t i = 0;
  while (i < n) {
    uint32_t start = i;
    uint32_t running = EPDC_CHANGE_BODY;
    uint32_t items_bytes = 0;
    do {
      uint32_t size = item_sizes_.at(i);
      running += size + 4;
      items_bytes += size;
      ++i;
    } while (running <= EPDC_CHANGE_PACKET_THRESHOLD && i < n);
    uint32_t k = i - start;
    uint32_t length = EPDC_CHANGE_BODY + items_bytes + (k > 1 ? 4 * k : 0);
    packets.append(write_packet(start, i, length).release());
  }
}

std::unique_ptr<EPDC_Stream> EPDC_Change_List::write_packet(uint32_t first, uint32_t end,
                                                            uint32_t length) {
  packet_size(); // the item sizes
  uint32_t k = end - first;
  std::unique_ptr<EPDC_Stream> stream = session_->make_stream(EPDC_PACKET_CHANGE, length, nullptr);
  stream->seek(0);
  stream->put_u32(0);
  stream->put_u32(list_kind_);
  stream->put_u32(length);
  stream->put_u32(item_count_);
  stream->put_u32(k);
  if (k > 1) {
    uint32_t offset = EPDC_CHANGE_BODY + 4 * k;
    for (uint32_t i = end; i-- > first;) {
      stream->put_u32(offset);
      offset += item_sizes_.at(i);
    }
  }
  for (uint32_t i = end; i-- > first;) {
    uint32_t before = stream->position();
    write_item(*stream, i);
    // An item that writes other than its size would shift every later offset.
    if (stream->position() - before != item_sizes_.at(i))
      CUL_THROW(CUL_OPERATION_FAILED);
  }
  return stream;
}
