// A debuggee for the stepping tests: byte memory with code sections, a
// process around it and threads whose single steps, runs and freezes are
// recorded; instructions are decoded by the real i386 decoder.
#pragma once

#include "cul/cul_buffer.hpp"
#include "hsl/hsl_machine.hpp"
#include "idsl/address_space.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/module.hpp"
#include "idsl/patch_manager.hpp"
#include "idsl/process.hpp"
#include "idsl/register_context.hpp"
#include "idsl/section.hpp"
#include "idsl/thread.hpp"
#include "program/stack_frame.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class Byte_Space : public Address_Space {
public:
  explicit Byte_Space(Process *process)
      : Address_Space(process, IString("bytes"), CUL_Buffer(1, 0xCC), nullptr) {}
  ~Byte_Space() override;
  void put(uint32_t address, const std::vector<uint8_t> &bytes);
  uint8_t raw_at(uint32_t address) const { return memory_.at(address); }
  Watchpoint_Manager *watchpoint_manager() override { return nullptr; }
  Unsigned_Bits &os_page_size(Unsigned_Bits &out) override { return out = Unsigned_Bits(4096u); }
  // The bytes up to the first one that is not there.
  uint32_t read_raw(CUL_Buffer &buffer, const Unsigned_Bits &address, uint32_t length) override;
  uint32_t write_raw(const CUL_Buffer &buffer, const Unsigned_Bits &address,
                     uint32_t length) override;

private:
  std::map<uint32_t, uint8_t> memory_;
};

// Kernel and no-step classification as the test sets it.
class Flag_Module : public Module {
public:
  Flag_Module(Address_Space *space, uint32_t kernel, uint32_t nostep)
      : Module(space, nullptr, 0, 0), kernel_(kernel), nostep_(nostep) {}
  uint32_t is_kernel() override { return kernel_; }
  uint32_t is_nostep() override { return nostep_; }

private:
  uint32_t kernel_, nostep_;
};

class Step_Process : public Process {
public:
  Step_Process();
  ~Step_Process() override;
  Address_Space *address_space() override { return &space_; }
  uint16_t run() override { return 0; }
  void halt() override {}
  Byte_Space &space() { return space_; }
  // A module with one section of the class (1 code, 2 data) over the bytes.
  Section *add_section(uint32_t base, uint32_t size, uint8_t record_class = 1, uint32_t kernel = 0,
                       uint32_t nostep = 0);

private:
  Byte_Space space_;
};

// The i386 machine without registers: what stepping needs is the decoder.
struct Step_Machine {
  Intel_Instruction_Set instructions;
  HSL_Machine_Description description{"i386", nullptr, 0, nullptr, 0, 0, &instructions};
  HSL_Machine machine{&description};
};

class Step_Thread : public Thread {
public:
  struct Frame {
    uint32_t frame_base = 0;
    uint32_t return_address = 0;
  };
  Step_Thread(Step_Process *process, HSL_Machine *machine, uint32_t pc, const char *name = "1");

  uint16_t freeze() override;
  uint16_t thaw() override;
  void keep_exception() override {}
  void drop_exception() override {}
  uint16_t get_frame(Stack_Frame &frame, uint32_t index) override;
  Unsigned_Bits &stack_pointer(Unsigned_Bits &out) override { return out = Unsigned_Bits(sp); }
  Register_Context *register_context() override { return registers; }
  void refresh_location() override { set_pc_value(Unsigned_Bits(pc)); }
  void continue_execution() override { events.push_back("continue"); }
  uint16_t set_pc_register(const Unsigned_Bits &address) override;
  void single_step(uint8_t mode, const Instruction_Info *instruction) override;
  // pop ebp and leave.
  uint32_t is_frame_instruction(const X86_Instruction &instruction) override;

  uint32_t pc;
  uint32_t sp = 0x0012FF00;
  std::vector<Frame> frames;
  Register_Context *registers = nullptr;
  // "continue", "step MODE ADDRESS" (ADDRESS "none" without an instruction),
  // "freeze", "thaw".
  std::vector<std::string> events;
};

// Addresses of the stops planted per category.
std::map<uint8_t, std::set<uint32_t>> planted(Patch_Manager &manager);
