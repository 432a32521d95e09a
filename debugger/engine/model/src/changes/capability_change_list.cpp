/*
 * Keeps at most one item, the capabilities given last, and writes it as ten 32-bit words.
 */
#include "model/changes/capability_change_list.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_stream.hpp"
#include "epdc/session/engine_capabilities.hpp"

Capability_Change_List::Capability_Change_List(EPDC_Stream_Factory *session)
    : EPDC_Change_List(session, EPDC_LIST_CAPABILITIES) {}

void Capability_Change_List::add(Engine_Capabilities *capabilities) {
  // A further add only replaces the pointer, so the item is counted once.
  if (capabilities_ == nullptr)
    count_item();
  capabilities_ = capabilities;
}

void Capability_Change_List::write_item(EPDC_Stream &stream, uint32_t index) {
  if (index >= item_count() || capabilities_ == nullptr)
    return;
  for (unsigned word = 1; word <= 10; ++word)
    stream.put_u32(capabilities_->fct_word(word));
}

uint32_t Capability_Change_List::item_size(uint32_t index) {
  // Ten words of 4 bytes; this must change together with the loop in write_item().
  return index < item_count() && capabilities_ != nullptr ? 40 : 0;
}

void Capability_Change_List::clear_items() { capabilities_ = nullptr; }
