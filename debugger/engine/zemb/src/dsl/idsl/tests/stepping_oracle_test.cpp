// The stops a range step plans over real compiler output land on
// instruction starts or on branch targets, as objdump -d prints them, for
// every function of the i386 test program dbg_basic that the decoder reads
// as objdump does (the library's SSE code it does not know is left out).
#include "corpus_support.hpp"
#include "stepping_support.hpp"

#include "cul/cul_list.hpp"
#include "idsl/address_location.hpp"
#include "idsl/instruction_info.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// The function covers the half-open range from address to address + size.
struct Function {
  uint32_t address = 0;
  uint32_t size = 0;
  std::string name;
};

// Runs the command through the shell and gathers its standard output until end of file. The exit
// status isn't looked at, so a command that prints nothing and a pipe that can't be opened both
// give an empty string.
std::string output_of(const std::string &command) {
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
    out.append(buffer, n);
  return out;
}

// FUNC symbols with a size, from readelf -sW, one per address.
std::vector<Function> functions_of(const std::string &path) {
  std::istringstream lines(output_of("readelf -sW '" + path + "'"));
  std::vector<Function> out;
  std::set<uint32_t> seen;
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string number, value, size, type, bind, visibility, index, name;
    // Headings, blank lines and symbols without a name fail the extraction or the type test, so
    // the numbers below are parsed from FUNC rows only.
    if (!(fields >> number >> value >> size >> type >> bind >> visibility >> index >> name) ||
        type != "FUNC")
      continue;
    Function f;
    f.address = uint32_t(std::stoul(value, nullptr, 16));
    // Base 0 accepts a decimal size as well as one with a 0x prefix: 42 and 0x2a both give 42.
    f.size = uint32_t(std::stoul(size, nullptr, 0));
    f.name = name;
    // The size is tested first, so an empty symbol doesn't claim its address. Of several names for
    // one address the first listed is kept.
    if (f.size != 0 && seen.insert(f.address).second)
      out.push_back(f);
  }
  return out;
}

// Whether the decoder finds the same instruction starts as objdump over the
// function.
bool decodes_as_objdump(const Intel_Instruction_Set &decoder, const idsl_test::Text_Section &text,
                        const std::set<uint32_t> &starts, const Function &f) {
  // The function must lie wholly inside the section, which the caller checks first; the difference
  // of the addresses is its offset into the bytes.
  const CUL_Buffer code(text.bytes.data() + (f.address - text.address), f.size);
  const Unsigned_Bits at(f.address);
  CUL_Pointer_List<Instruction_Info> decoded;
  decoder.disassemble_block(decoded, code, &at, 0, 2, 0, nullptr);
  bool same = true;
  for (uint32_t i = 0; i < decoded.count(); ++i) {
    // Each pass takes ownership of one decoded entry, so the loop runs on after a mismatch:
    // leaving early would leak the rest.
    std::unique_ptr<Instruction_Info> one(decoded.at(i));
    if (!one->is_valid() || starts.count(one->address().low_word()) == 0)
      same = false;
  }
  return same;
}

TEST(Stepping_Oracle, PlannedStopsAreInstructionStartsOrBranchTargets) {
  const char *path = std::getenv("DBG_BASIC");
  ASSERT_NE(path, nullptr);
  const idsl_test::Text_Section text = idsl_test::load_text_section(path);
  ASSERT_FALSE(text.bytes.empty());
  const std::set<uint32_t> starts(text.starts.begin(), text.starts.end());
  std::set<uint32_t> allowed = starts;
  // The two vectors run in parallel; a target counts only where its flag is set.
  for (size_t i = 0; i < text.direct_targets.size(); ++i)
    if (text.has_direct_target[i])
      allowed.insert(text.direct_targets[i]);
  const uint32_t text_end = text.address + uint32_t(text.bytes.size());

  Step_Machine machine;
  Step_Process process;
  process.add_section(text.address, uint32_t(text.bytes.size()));
  process.space().put(text.address, text.bytes);
  auto *thread = new Step_Thread(&process, &machine.machine, text.address);
  process.threads().append(thread);
  Patch_Manager &patches = *process.space().patch_manager();

  // Every function from its start; the program's own from every instruction.
  std::vector<std::pair<uint32_t, uint32_t>> steps;
  bool own_seen = false;
  size_t functions = 0, left_out = 0;
  for (const Function &f : functions_of(path)) {
    // Functions outside the section have no bytes here to decode, and they don't count towards the
    // share left out.
    if (f.address < text.address || f.address + f.size > text_end)
      continue;
    ++functions;
    if (!decodes_as_objdump(machine.instructions, text, starts, f)) {
      ++left_out;
      continue;
    }
    steps.emplace_back(f.address, f.address + f.size);
    if (f.name != "add" && f.name != "main")
      continue;
    own_seen = true;
    // The comparison is strict because the function's own start was added above. A function at
    // 0x10 of size 6 with starts 0x10, 0x11 and 0x13 gives the steps 0x10-0x16, 0x11-0x16 and
    // 0x13-0x16.
    for (uint32_t start : text.starts)
      if (start > f.address && start < f.address + f.size)
        steps.emplace_back(start, f.address + f.size);
  }
  ASSERT_TRUE(own_seen);
  // Fewer than a tenth may be left out: of 200 functions 19 pass and 20 fail. With no functions at
  // all this fails too, as 0 is not below 0.
  EXPECT_LT(left_out * 10, functions) << left_out << " of " << functions << " left out";
  ASSERT_GT(steps.size(), 100u);

  size_t stops_seen = 0;
  for (const auto &[start, end] : steps) {
    // The pc is set directly, so the location the thread holds for the old one must be dropped
    // before the next step is planned.
    thread->pc = start;
    thread->invalidate_location();
    process.clear_pending_command();
    Address_Location at(&process.space(), Unsigned_Bits(start));
    Location_Range range(at, Unsigned_Bits(end - start));
    ASSERT_EQ(thread->step_range({&range}, 3, 0, nullptr), 0) << std::hex << start;
    for (const auto &[category, addresses] : planted(patches))
      for (uint32_t address : addresses) {
        ++stops_seen;
        // The section's end is one past its last byte, so it is no instruction start, yet a range
        // reaching that far may have its stop there.
        EXPECT_TRUE(allowed.count(address) != 0 || address == text_end)
            << std::hex << "stop " << address << " (category " << int(category) << ") of the range "
            << start << "-" << end;
      }
  }
  // Without stops the loop above would check nothing and pass; 300 steps need at least 151 stops.
  EXPECT_GT(stops_seen, steps.size() / 2);
}

} // namespace
