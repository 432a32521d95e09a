// Between gdb and qemu-i386's stub: the remote protocol passed on as it is,
// except the x87 registers of each register block the stub sends. The stub
// sends them by their physical number (R0 to R7) where gdb takes them as the
// stack (ST(0) the register TOP points at), so that gdb would read a double
// kept in ST(0) from another register; the relay puts them in stack order.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace dbgdiff {

// Where the x87 registers and the FPU status word lie in the register block,
// in bytes, from the stub's target description (its documents by name, the
// first "target.xml"); none when it has no such registers.
struct X87_Layout {
  size_t st0 = 0;
  size_t fstat = 0;
  bool known = false;
};
X87_Layout x87_layout(const std::map<std::string, std::string> &documents);

// The register block of a 'g' reply (hexadecimal text) with its x87
// registers in the order gdb reads them (ST(0) the one TOP points at);
// unchanged when it is too short for the layout.
std::string stack_ordered_registers(const std::string &block, const X87_Layout &layout);

class Stub_Relay {
public:
  // Listens at LISTEN for gdb and passes what it says on to the stub at STUB;
  // false (ERROR said) when the socket cannot be made.
  bool start(const std::string &listen, const std::string &stub, std::string &error);
  // Waits until either side has gone, or gdb never came.
  ~Stub_Relay();

private:
  void relay(int listener, std::string stub);
  std::thread thread_;
  std::atomic<bool> ending_{false};
};

} // namespace dbgdiff
