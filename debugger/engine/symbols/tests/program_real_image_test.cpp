// The program model over real images: m.c compiled by clang and linked by
// lld-link, its PDB grafted into copies of m.exe as HLL units, loaded into a
// scripted process that the program then adopts.
#include "debuggee_program.hpp"
#include "image_fixture.hpp"
#include "module_debug_model.hpp"
#include "program_debuggee_fakes.hpp"
#include "program_process.hpp"
#include "program_thread.hpp"

#include <filesystem>

namespace {

class Program_Real_Image_Test : public Image_Fixture {
protected:
  void SetUp() override {
    Image_Fixture::SetUp();
    first_ = path("m_hll.exe");
    std::string command = "/usr/bin/python3 " PDB_TO_HLL " '" ORX_PE_DIR "/m.exe' '" ORX_PE_DIR
                          "/m.pdb' '" +
                          first_ + "' '" PEFIX "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    second_ = path("n_hll.exe");
    std::filesystem::copy_file(first_, second_);
  }
  std::string first_, second_;
};

TEST_F(Program_Real_Image_Test, AdoptedProcessGetsItsModulesAndThreads) {
  Scripted_Process process("30");
  process.load(first_, {{1, 0x400000, 0x1000}});
  process.load(second_, {{1, 0x500000, 0x1000}});
  for (const char *name : {"T1", "T2", "T3"})
    process.start_thread(name);
  Debuggee_Program program;
  Program_Process *wrapper = program.adopt_process(&process);
  ASSERT_EQ(program.modules().count(), 2u);
  const std::string names[] = {first_, second_};
  for (uint32_t i = 0; i < 2; ++i) {
    Module_Debug_Model *module = program.modules().at(i);
    EXPECT_EQ(module->image_file()->name().str(), names[i]);
    ASSERT_EQ(module->units().count(), 1u) << names[i];
    EXPECT_EQ(module->attached_count(), size_t{1}) << names[i];
  }
  EXPECT_NE(program.modules().at(0), program.modules().at(1));
  ASSERT_EQ(wrapper->threads().size(), 3u);
  for (uint32_t i = 0; i < 3; ++i)
    EXPECT_EQ(wrapper->threads()[i]->thread(), process.threads().at(i));
  EXPECT_EQ(program.release_process(wrapper), 1);
  EXPECT_EQ(program.modules().count(), 0u);
}

} // namespace
