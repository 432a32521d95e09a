// m.c compiled by clang, its PDB grafted into the image, the image loaded
// into a scripted process whose memory holds the image as mapped; the
// engine builds the module's parts. Requests go through the dispatcher and
// every reply through the packet checker.
#pragma once

#include "debuggee_program.hpp"
#include "engine_host_services.hpp"
#include "epdc_checker.hpp"
#include "epdc_command.hpp"
#include "epdc_constants.hpp"
#include "epdc_dispatcher.hpp"
#include "epdc_model.hpp"
#include "epdc_module.hpp"
#include "epdc_part.hpp"
#include "epdc_part_table.hpp"
#include "epdc_request_builder.hpp"
#include "image_fixture.hpp"
#include "model_fakes.hpp"
#include "part_listing.hpp"
#include "program_debuggee_fakes.hpp"
#include "program_process.hpp"
#include "request_queue.hpp"
#include "tool_output.h"
#include "unit_part.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <tuple>

namespace m_image {

inline const std::string pe_dir = ORX_PE_DIR;
inline const std::string source_file = SOURCE_DIR "/m.c";

inline std::vector<std::string> file_lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string text; std::getline(in, text);)
    out.push_back(text);
  return out;
}

// llvm-pdbutil's line table: line -> its addresses.
inline std::map<uint32_t, std::vector<uint32_t>> pdb_lines() {
  std::istringstream in(tool_output("llvm-pdbutil-14 dump -l '" + pe_dir + "/m.pdb'"));
  std::map<uint32_t, std::vector<uint32_t>> rows;
  std::regex row(R"((\d+) ([0-9A-F]{8}) !)");
  for (std::string text; std::getline(in, text);)
    for (std::sregex_iterator m(text.begin(), text.end(), row), end; m != end; ++m)
      rows[uint32_t(std::stoul((*m)[1]))].push_back(uint32_t(std::stoul((*m)[2], nullptr, 16)));
  return rows;
}

struct Procedure {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// llvm-pdbutil's procedures with their section offset and code size.
inline std::vector<Procedure> pdb_procedures() {
  std::istringstream in(
      tool_output("llvm-pdbutil-14 dump -symbols '" + m_image::pe_dir + "/m.pdb'"));
  std::vector<Procedure> out;
  std::regex proc(R"(S_[GL]PROC32 \[size = \d+\] `([^`]*)`)");
  std::regex where(R"(addr = \d+:(\d+), code size = (\d+))");
  std::smatch m;
  for (std::string text; std::getline(in, text);) {
    if (std::regex_search(text, m, proc))
      out.push_back({m[1], 0, 0});
    else if (!out.empty() && out.back().size == 0 && std::regex_search(text, m, where)) {
      out.back().offset = uint32_t(std::stoul(m[1]));
      out.back().size = uint32_t(std::stoul(m[2]));
    }
  }
  return out;
}

// objdump's instruction addresses of the image's code.
inline std::vector<uint32_t> objdump_addresses(const std::string &image) {
  std::istringstream in(tool_output("objdump -d '" + image + "'"));
  std::vector<uint32_t> out;
  std::regex insn(R"(^\s+([0-9a-f]+):\t)");
  std::smatch m;
  for (std::string text; std::getline(in, text);)
    if (std::regex_search(text, m, insn))
      out.push_back(uint32_t(std::stoul(m[1], nullptr, 16)));
  return out;
}

} // namespace m_image

class M_Process_Fixture : public Image_Fixture {
protected:
  void SetUp() override {
    Image_Fixture::SetUp();
    image_ = path("m_hll.exe");
    std::string command = "/usr/bin/python3 " PDB_TO_HLL " '" + m_image::pe_dir + "/m.exe' '" +
                          m_image::pe_dir + "/m.pdb' '" + image_ + "' '" PEFIX "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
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
    process_.load(image_, sections_);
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
  std::string test_name() const {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string(test->test_suite_name()) + "_" + test->name();
  }
  // The image as the loader maps it, and its sections at their addresses.
  void map_image() {
    const std::string mapped = path("m.mapped");
    std::string script = "import pefile,sys\n"
                         "pe=pefile.PE(sys.argv[1])\n"
                         "open(sys.argv[2],'wb').write(pe.get_memory_mapped_image())\n"
                         "print(pe.OPTIONAL_HEADER.ImageBase)\n"
                         "for s in pe.sections: print(s.VirtualAddress, s.Misc_VirtualSize)\n";
    std::ofstream(path("map.py")) << script;
    std::istringstream in(
        tool_output("/usr/bin/python3 '" + path("map.py") + "' '" + image_ + "' '" + mapped + "'"));
    in >> image_base_;
    uint32_t rva = 0, size = 0, number = 1;
    while (in >> rva >> size)
      sections_.emplace_back(number++, image_base_ + rva, size);
    std::ifstream bytes(mapped, std::ios::binary);
    mapped_.assign(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>());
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
  Engine_Host_Services host_{&queue_};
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
