// Base of the engine's change lists: sizes the items and cuts them into change packets.
#pragma once

#include "cul/cul_list.hpp"

#include <cstdint>
#include <memory>

class EPDC_Stream;
class EPDC_Stream_Factory;
class IString;

class EPDC_Change_List {
public:
  EPDC_Change_List(EPDC_Stream_Factory *session, uint32_t list_kind);
  EPDC_Change_List(const EPDC_Change_List &) = delete;
  EPDC_Change_List &operator=(const EPDC_Change_List &) = delete;

  // Makes room for COUNT more changed objects; nothing in the base.
  virtual void note_change(uint32_t count);
  // Header and items, without an offset table; computed once per request.
  virtual uint32_t packet_size();
  virtual void clear();
  // Writes item INDEX at the stream's position; nothing for an index at or past the count.
  virtual void write_item(EPDC_Stream &stream, uint32_t index) = 0;
  // Exactly the bytes write_item writes; 0 for an index at or past the count.
  virtual uint32_t item_size(uint32_t index) = 0;
  virtual ~EPDC_Change_List();
  // Releases what the items hold; nothing in the base.
  virtual void clear_items();

  // Bytes the text takes on the wire after its u16 count.
  uint32_t wire_text_length(const IString &text) const;
  // Appends one or more packets holding every item; the caller owns them.
  void make_packets(CUL_Pointer_List<EPDC_Stream> &packets);
  // One packet of items FIRST .. END - 1 (written in descending order).
  std::unique_ptr<EPDC_Stream> write_packet(uint32_t first, uint32_t end, uint32_t length);

  uint32_t list_kind() const { return list_kind_; }
  uint32_t item_count() const { return item_count_; }
  EPDC_Stream_Factory *session() const { return session_; }

protected:
  // Subclasses count each item they record.
  void count_item() { ++item_count_; }
  void uncount_item() { --item_count_; }

private:
  EPDC_Stream_Factory *session_;
  uint32_t list_kind_;
  uint32_t item_count_ = 0;
  uint32_t packet_size_ = 0;
  CUL_U32_List item_sizes_;
};
