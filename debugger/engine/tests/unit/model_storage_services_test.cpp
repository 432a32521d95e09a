// Storage monitors of a model over a paged test address space: the
// debuggee's snapshots, writes through the address space, the session's
// storage change list and its packets under the item checker.
#include "change_item_fakes.hpp"
#include "codec/epdc_constants.hpp"
#include "codec/epdc_wire_stream.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "idsl/storage_monitor.hpp"
#include "model/program/epdc_model.hpp"
#include "model/storage/memory_storage_monitor.hpp"
#include "model/storage/model_storage_services.hpp"
#include "monitor_fixture.hpp"
#include "paged_address_space.hpp"

#include <gtest/gtest.h>

namespace {

// A model with threads and the expression monitor table, on the wire.
class Model_Storage_Test : public Monitor_Fixture {
protected:
  void SetUp() override {
    Monitor_Fixture::SetUp();
    space.make_readable(1, 2); // 0x1000 - 0x2FFF
    model->set_default_address_space(&space);
  }
  void TearDown() override {
    monitor.reset();
    Monitor_Fixture::TearDown();
  }
  // Opens on BASE without an expression: lines FIRST .. LAST of style 1.
  void open(int32_t first, int32_t last, uint32_t base) {
    monitor = std::make_unique<Memory_Storage_Monitor>(
        1, std::make_unique<Model_Storage_Services>(model));
    open_on(*monitor, first, last, base);
  }
  void open_on(EPDC_Storage &opened, int32_t first, int32_t last, uint32_t base) {
    // Set-range moves an opened monitor to its base.
    std::vector<uint8_t> r(8, 0);
    auto u32 = [&](uint32_t v) {
      for (int s = 24; s >= 0; s -= 8)
        r.push_back(uint8_t(v >> s));
    };
    auto u16 = [&](uint16_t v) {
      r.push_back(uint8_t(v >> 8));
      r.push_back(uint8_t(v));
    };
    u32(uint32_t(first));
    u32(uint32_t(last));
    u16(1);
    u16(1);
    u32(16);
    u32(0x80000000);
    u32(0);
    EPDC_Wire_Stream s(EPDC_PACKET_REQUEST, uint32_t(r.size()), r.data(), EPDC_TEXT_AS_IS);
    s.seek(8);
    IString error;
    ASSERT_EQ(opened.open(s, error), 0u);
    r.assign(8, 0);
    char text[16];
    std::snprintf(text, sizeof text, "%X", unsigned(base));
    // An anchor text moves the base: styles 1/1, 16 units.
    u16(1);
    u16(1);
    u32(16);
    u32(28);
    u32(0);
    u32(0);
    u16(uint16_t(std::strlen(text)));
    r.insert(r.end(), text, text + std::strlen(text));
    EPDC_Wire_Stream a(EPDC_PACKET_REQUEST, uint32_t(r.size()), r.data(), EPDC_TEXT_AS_IS);
    a.seek(8);
    ASSERT_EQ(opened.change_style(a), 0u);
  }
  EPDC_Change_List &storage_list() {
    return *session->dispatcher()->change_list(EPDC_LIST_STORAGE);
  }

  Paged_Address_Space space;
  std::unique_ptr<Memory_Storage_Monitor> monitor;
};

TEST_F(Model_Storage_Test, MonitorReadsTheAddressSpaceAndItsPacketPassesTheChecker) {
  open(-1, 1, 0x1FF0);
  ASSERT_EQ(space.storage_monitor_table()->monitors().size(), 1u);
  EXPECT_EQ(space.storage_monitor_table()->monitors()[0]->start().address().low_word(), 0x1FE0u);
  std::string hex;
  for (uint32_t a = 0x1FF0; a < 0x2000; ++a) {
    char two[3];
    std::snprintf(two, sizeof two, "%2.2X", space.byte_at(a));
    hex += two;
  }
  EXPECT_EQ(monitor->line_text(2, 3).str(), hex);
  EXPECT_EQ(monitor->line_text(2, 1).str(), "00001FF0");
  EXPECT_GE(storage_list().item_count(), 1u);
  one_packet(storage_list(), "storage_open");
}

TEST_F(Model_Storage_Test, AWriteThroughTheAddressSpaceReportsOneLine) {
  open(-1, 1, 0x1FF0);
  storage_list().clear();
  monitor->set_change_flags(0x2000);
  CUL_Buffer one(1, 0x5A);
  ASSERT_EQ(space.write(one, Unsigned_Bits(0x2003u), 1, 0), 1u);
  EXPECT_EQ(storage_list().item_count(), 1u);
  EXPECT_EQ(monitor->first_changed_line(), 2u);
  EXPECT_EQ(monitor->changed_line_count(), 1u);
  EXPECT_EQ(monitor->line_text(1, 3).str().substr(6, 2), "5A");
  one_packet(storage_list(), "storage_one_line");
}

TEST_F(Model_Storage_Test, UpdateWritesIntoTheDebuggee) {
  open(0, 0, 0x1800);
  std::vector<uint8_t> r = {0, 0, 0, 0, 0, 0, 0, 0};
  auto u32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
      r.push_back(uint8_t(v >> s));
  };
  u32(32);
  u32(0);
  u32(2);
  u32(1);
  u32(0);
  u32(38);
  for (const char *t : {"1800", "C0FFEE"}) {
    r.push_back(0);
    r.push_back(uint8_t(std::strlen(t)));
    r.insert(r.end(), t, t + std::strlen(t));
  }
  EPDC_Wire_Stream s(EPDC_PACKET_REQUEST, uint32_t(r.size()), r.data(), EPDC_TEXT_AS_IS);
  s.seek(8);
  EXPECT_EQ(monitor->update(s), 0u);
  EXPECT_EQ(space.byte_at(0x1802), 0xC0);
  EXPECT_EQ(space.byte_at(0x1803), 0xFF);
  EXPECT_EQ(space.byte_at(0x1804), 0xEE);
  EXPECT_EQ(monitor->line_text(1, 3).str().substr(4, 6), "C0FFEE");
}

TEST_F(Model_Storage_Test, ClosingRemovesTheSnapshotAndTheListDestroysTheMonitor) {
  open(0, 1, 0x1800);
  storage_list().clear();
  monitor->mark_closed();
  monitor->stop();
  EXPECT_TRUE(space.storage_monitor_table()->monitors().empty());
  EXPECT_EQ(storage_list().item_count(), 1u);
  ASSERT_TRUE(monitor->deletion_listed());
  dispose_closed_storage(std::move(monitor));
  one_packet(storage_list(), "storage_closed");
  storage_list().clear(); // destroys it; ASan sees a leak or a double free
}

TEST_F(Model_Storage_Test, WithoutAnAddressSpaceNothingIsRead) {
  model->set_default_address_space(nullptr);
  auto m =
      std::make_unique<Memory_Storage_Monitor>(3, std::make_unique<Model_Storage_Services>(model));
  std::vector<uint8_t> r(8, 0);
  for (uint32_t v : {0u, 0u})
    for (int s = 24; s >= 0; s -= 8)
      r.push_back(uint8_t(v >> s));
  r.insert(r.end(), {0, 1, 0, 1, 0, 0, 0, 4, 0x80, 0, 0, 0, 0, 0, 0, 0});
  EPDC_Wire_Stream s(EPDC_PACKET_REQUEST, uint32_t(r.size()), r.data(), EPDC_TEXT_AS_IS);
  s.seek(8);
  IString error;
  EXPECT_EQ(m->open(s, error), 0u);
  EXPECT_EQ(m->line_text(1, 3).str(), "????????");
  EXPECT_EQ(m->unit_attribute(1, 0), 0);
}

} // namespace

namespace {

TEST_F(Model_Storage_Test, AMonitorThatGoesLeavesTheChangeList) {
  open(0, 1, 0x1800);
  EPDC_Change_List &list = *session->dispatcher()->change_list(EPDC_LIST_STORAGE);
  ASSERT_GE(list.item_count(), 1u);
  monitor.reset();
  EXPECT_EQ(list.item_count(), 0u);
  EXPECT_TRUE(space.storage_monitor_table()->monitors().empty());
}

} // namespace

namespace {

// The address expression goes through the model's monitor table: a number
// typed in decimal digits is taken as hexadecimal, without a context.
TEST_F(Model_Storage_Test, AddressExpressionThroughTheMonitorTable) {
  auto m =
      std::make_unique<Memory_Storage_Monitor>(4, std::make_unique<Model_Storage_Services>(model));
  std::vector<uint8_t> r(8, 0);
  auto u32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
      r.push_back(uint8_t(v >> s));
  };
  u32(0);
  u32(0);
  r.insert(r.end(), {0, 1, 0, 1});
  u32(16);
  u32(0xC0000000);
  u32(32);         // the record
  u32(48);         // location
  u32(60);         // text
  u32(0);          // current thread
  u32(0);          // entry
  u32(0x00030001); // part 3, view 1
  u32(2);
  u32(40);
  r.insert(r.end(), {0, 4, '1', '0', '0', '0'});
  EPDC_Wire_Stream s(EPDC_PACKET_REQUEST, uint32_t(r.size()), r.data(), EPDC_TEXT_AS_IS);
  s.seek(8);
  IString error;
  ASSERT_EQ(m->open(s, error), 0u) << error.str();
  EXPECT_EQ(m->base_text().str(), "1000");
  EXPECT_FALSE(m->has_context());
  EXPECT_TRUE(table->storage().empty()); // nothing to follow
  ASSERT_EQ(space.storage_monitor_table()->monitors().size(), 1u);
  EXPECT_EQ(space.storage_monitor_table()->monitors()[0]->start().address().low_word(), 0x1000u);
  char hex[3];
  std::snprintf(hex, sizeof hex, "%2.2X", space.byte_at(0x1000));
  EXPECT_EQ(m->line_text(1, 3).str().substr(0, 2), hex);
  m.reset();
  EXPECT_TRUE(space.storage_monitor_table()->monitors().empty());
}

} // namespace

namespace {

// The debuggee's process goes (its address space and the snapshots with it,
// telling nobody) while a retired model keeps its monitor: told first, the
// model ends the watch, so the model's end touches no freed memory.
TEST_F(Model_Storage_Test, AMonitorOutlivesTheAddressSpaceItsModelWasToldOf) {
  auto doomed = std::make_unique<Paged_Address_Space>();
  doomed->make_readable(1);
  model->set_default_address_space(doomed.get());
  model_fakes().storage = true;
  model_fakes().storage_maker = [](EPDC_Model *owner, uint32_t identifier) {
    return std::make_unique<Memory_Storage_Monitor>(
        identifier, std::make_unique<Model_Storage_Services>(owner));
  };
  EPDC_Storage *opened = model->open_storage();
  ASSERT_NE(opened, nullptr);
  open_on(*opened, 0, 0, 0x1800);
  ASSERT_EQ(doomed->storage_monitor_table()->monitors().size(), 1u);
  model->address_space_ending(&space); // another space: nothing ends
  ASSERT_EQ(doomed->storage_monitor_table()->monitors().size(), 1u);
  model->address_space_ending(doomed.get());
  EXPECT_TRUE(doomed->storage_monitor_table()->monitors().empty());
  EXPECT_EQ(model->default_address_space(), nullptr);
  doomed.reset();
  ASSERT_EQ(model->storage_monitors().size(), 1u);
  // The fixture's teardown destroys the model with the monitor: ASan sees a
  // use after free there when the watch outlived the space.
}

} // namespace
