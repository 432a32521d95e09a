// m.c compiled by clang, its PDB grafted into the image, the image loaded
// into a scripted process whose memory holds the image as mapped; the
// engine builds the module's parts. Requests go through the dispatcher and
// every reply through the packet checker.
#pragma once

#include "codec/epdc_constants.hpp"
#include "epdc/session/epdc_command.hpp"
#include "epdc/session/epdc_dispatcher.hpp"
#include "epdc_checker.hpp"
#include "epdc_request_builder.hpp"
#include "host/engine_host_services.hpp"
#include "image_fixture.hpp"
#include "m_image_oracles.hpp"
#include "model/parts/epdc_module.hpp"
#include "model/parts/epdc_part.hpp"
#include "model/parts/epdc_part_table.hpp"
#include "model/parts/unit_part.hpp"
#include "model/program/epdc_model.hpp"
#include "model/views/part_listing.hpp"
#include "model_fakes.hpp"
#include "program/debuggee_program.hpp"
#include "program/program_process.hpp"
#include "program_debuggee_fakes.hpp"
#include "tool_output.h"
#include "transport/request_queue.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

// HOST is the session's host object; a test may answer its own evaluators.
template <class Host = Engine_Host_Services> class M_Process_Fixture_Of : public Image_Fixture {
protected:
  void SetUp() override {
    Image_Fixture::SetUp();
    image_ = path("m_hll.exe");
    ASSERT_EQ(graft(image_), 0) << image_;
    map_image();
    session_ = std::make_unique<Wire_Session>(&root_, &queue_);
    model_ = session_->create_model();
    process_.space().memory_base = image_base_;
    process_.space().memory = mapped_;
    debuggee_ = program_.adopt_process(&process_);
    ASSERT_NE(debuggee_, nullptr);
    model_->set_process(&program_);
    model_->set_debuggee(debuggee_);
    model_->part_table()->watch_debuggee(debuggee_);
    // The image answers its file name through the host's services, as the
    // images of a real process do.
    process_.load(image_, sections_, session_->os_services());
    model_->part_table()->apply_module_changes();
    for (const std::unique_ptr<EPDC_Module> &module : model_->part_table()->modules())
      for (EPDC_Part *part : module->parts())
        if ((part->flags() & EPDC_Part::has_debug_info) != 0)
          part_ = dynamic_cast<Unit_Part *>(part);
    ASSERT_NE(part_, nullptr);
  }
  void TearDown() override {
    EXPECT_EQ(run_epdc_checker(replies_, test_name(), false, 1), 0);
    model_->set_debuggee(nullptr);
    session_.reset();
    queue_.flush();
    for (uint32_t i = program_.processes().count(); i-- > 0;)
      delete program_.processes().at(i);
    program_.processes() = CUL_Pointer_List<Program_Process>();
    Image_Fixture::TearDown();
  }
  // Writes m.exe with its HLL unit to OUT; 0 when done.
  virtual int graft(const std::string &out) { return m_image::graft_hll(out); }
  std::string test_name() const {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "_" + test->name();
  }
  // The image as the loader maps it, and its sections at their addresses.
  void map_image() {
    m_image::Mapped_Image mapped = m_image::map_image(image_, path(""));
    image_base_ = mapped.base;
    sections_ = std::move(mapped.sections);
    mapped_ = std::move(mapped.bytes);
    ASSERT_FALSE(mapped_.empty());
  }
  std::vector<uint8_t> send(const std::vector<uint8_t> &request) {
    auto stream = session_->make_stream(0, uint32_t(request.size()), request.data());
    EPDC_Command *command = session_->dispatcher()->dispatch(*stream);
    EXPECT_NE(command, nullptr);
    if (command == nullptr)
      return {};
    auto reply = command->build_reply();
    std::vector<uint8_t> bytes(reply->data(), reply->data() + reply->length());
    EXPECT_EQ(epdc_word(bytes, 20), bytes.size());
    replies_.push_back(bytes);
    return bytes;
  }
  // The module unloaded and loaded again SHIFT bytes higher.
  void reload_at(uint32_t shift) {
    ASSERT_EQ(process_.space().modules().count(), 1u);
    process_.unload(process_.space().modules().at(0));
    model_->part_table()->apply_module_changes();
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> moved;
    for (const auto &[number, base, size] : sections_)
      moved.emplace_back(number, base + shift, size);
    process_.space().memory_base = image_base_ + shift;
    process_.load(image_, moved, session_->os_services());
    model_->part_table()->apply_module_changes();
  }
  std::string catalog(uint32_t number) {
    IString text;
    session_->os_services()->message_text(text, number);
    EXPECT_FALSE(text.isEmpty()) << number;
    return text.str();
  }
  uint16_t part_id() const { return uint16_t(part_->identifier()); }
  static uint16_t u16_at(const std::vector<uint8_t> &b, size_t at) {
    return uint16_t(b[at] << 8 | b[at + 1]);
  }
  std::vector<uint32_t> listing_addresses() {
    std::vector<uint32_t> out;
    Part_Listing *listing = part_->loaded_contents();
    for (uint32_t k = 1; k <= listing->line_count(); ++k) {
      uint32_t address = 0;
      EXPECT_TRUE(listing->address_of_line(k, address)) << k;
      out.push_back(address);
    }
    return out;
  }

  Request_Queue queue_;
  Host host_{&queue_};
  Test_Root root_{&host_};
  std::unique_ptr<Wire_Session> session_;
  EPDC_Model *model_ = nullptr;
  Scripted_Process process_{"7"};
  Debuggee_Program program_;
  Program_Process *debuggee_ = nullptr;
  Unit_Part *part_ = nullptr;
  std::string image_;
  uint32_t image_base_ = 0;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> sections_;
  std::vector<uint8_t> mapped_;
  std::vector<std::vector<uint8_t>> replies_;
};

using M_Process_Fixture = M_Process_Fixture_Of<>;
