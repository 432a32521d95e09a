// The change list of the capability table (list kind 17): the ten FCT words.
#pragma once

#include "codec/epdc_change_list.hpp"

class Engine_Capabilities;

class Capability_Change_List : public EPDC_Change_List {
public:
  explicit Capability_Change_List(EPDC_Stream_Factory *session);
  // The record is listed once however often it is added before a clear.
  void add(Engine_Capabilities *capabilities);
  void write_item(EPDC_Stream &stream, uint32_t index) override;
  uint32_t item_size(uint32_t index) override;
  void clear_items() override;

private:
  Engine_Capabilities *capabilities_ = nullptr;
};
