// The toolkit's per-thread caches against the real engine on tk_store under
// qemu-i386: after a stop in main, the thread walker, the call stack, the
// registers and a storage monitor on &x.
#include "tk_engine_debuggee.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace tk_test;

namespace {

// The address of the instruction after main's first call of CALLEE, from objdump.
uint32_t after_first_call(const std::string &file, const std::string &callee) {
  std::istringstream lines(tool_output("objdump -d --no-show-raw-insn '" + file + "'"));
  bool in_main = false, found = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("<main>:") != std::string::npos) {
      in_main = true;
      continue;
    }
    if (!in_main)
      continue;
    if (line.empty())
      break;
    if (found)
      return uint32_t(std::stoul(line, nullptr, 16));
    if (line.find("call") != std::string::npos &&
        line.find("<" + callee + ">") != std::string::npos)
      found = true;
  }
  return 0;
}

// The size nm -S gives SYMBOL of FILE.
uint32_t nm_size(const std::string &file, const std::string &symbol) {
  std::istringstream lines(tool_output("nm -S '" + file + "'"));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string address, size, kind, name;
    words >> address >> size >> kind >> name;
    if (name == symbol)
      return uint32_t(std::stoul(size, nullptr, 16));
  }
  return 0;
}

// The threads the walker lists after the last reply, with their part ids.
std::vector<std::pair<uint32_t, uint16_t>> walk_threads() {
  uint32_t next = 0;
  uint8_t change = 0;
  EXPECT_EQ(dbs_thrd_get_next_changed(0, 0, &next, &change), 0);
  std::vector<std::pair<uint32_t, uint16_t>> out;
  for (uint32_t thread = 0; out.size() < 8; thread = next) {
    if (dbs_thrd_get_next_thread(0, thread, &next) != 0 || next == 0)
      break;
    uint16_t part = 0;
    EXPECT_EQ(dbs_thrd_where_part(0, next, &part), 0);
    out.emplace_back(next, part);
  }
  return out;
}

TEST(TkEngineThreads, AfterAStopInMainTheCachesShowTheThreadItsStackRegistersAndX) {
  const std::string elf = std::string(ORX_DEBUGGEE_DIR) + "/tk_store";
  const uint32_t x = nm_address(elf, "x");
  const uint32_t main_at = nm_address(elf, "main");
  const uint32_t main_size = nm_size(elf, "main");
  const uint32_t stop = after_first_call(elf, "written");
  ASSERT_NE(x, 0u);
  ASSERT_NE(main_size, 0u);
  ASSERT_GT(stop, main_at);
  ASSERT_LT(stop, main_at + main_size);
  char stop_text[16], x_text[16];
  std::snprintf(stop_text, sizeof stop_text, "0x%08X", stop);
  std::snprintf(x_text, sizeof x_text, "0x%08X", x);

  start_engine(make_window());
  if (HasFatalFailure())
    return;
  uint16_t token = 10;
  const std::string program = elf + ".exe";
  ASSERT_EQ(dba_prepare_program(0, token, program.c_str(), "", "", "", "", "", "", 0, 0), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  ASSERT_EQ(dba_start_program(0, token), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  uint32_t thread = 0;
  uint8_t reason = 0;
  ASSERT_EQ(dbs_why(0, &thread, &reason), 0);
  ASSERT_NE(thread, 0u);
  // The stop at the start: the program's one thread, in a part.
  const auto threads = walk_threads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0].first, thread);
  EXPECT_NE(threads[0].second, 0) << "a part id";

  // Run to the instruction after main's first call of written (objdump):
  // x holds 0x11223344 there.
  bkpt_attributes attributes{};
  attributes.type = 1;
  attributes.text5 = stop_text;
  attributes.enabled = 1;
  attributes.status = 1;
  attributes.match = 1;
  attributes.word2 = 1;
  attributes.word1 = 1;
  ASSERT_EQ(dba_bkpt_set(0, token, 0, tk_location{}, attributes), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  ASSERT_EQ(dba_step(0, token, thread, 1, 5, 0), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;

  // The stack: its innermost entry (numbered as many as there are) is main's,
  // at the stop address; the engine names no function of a program without
  // debug information, so its text is the address.
  ASSERT_EQ(dba_stack_open(0, token, thread), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  uint32_t stack_thread = 0, count = 0, first = 0, flags = 0;
  ASSERT_EQ(dbs_stack_entry_change(0, &stack_thread, &count, &first, &flags), 0);
  EXPECT_EQ(stack_thread, thread);
  ASSERT_GE(count, 2u) << "main and its caller";
  uint32_t id = 0, locations = 0;
  uint8_t kind = 0;
  char *texts[10] = {};
  tk_location *where = nullptr;
  ASSERT_EQ(dbs_stack_entry_get(0, thread, count, &id, &kind, texts, &locations, &where), 0);
  ASSERT_NE(texts[0], nullptr);
  EXPECT_EQ(std::to_string(count), texts[0]);
  ASSERT_NE(texts[1], nullptr);
  const uint32_t innermost = uint32_t(std::strtoul(texts[1], nullptr, 16));
  EXPECT_GE(innermost, main_at) << texts[1];
  EXPECT_LT(innermost, main_at + main_size) << texts[1];
  EXPECT_EQ(innermost, stop) << texts[1];

  // The registers: the walker lists the general registers and EIP at the stop.
  ASSERT_EQ(dba_registers_open(0, token, thread, 0), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  std::vector<std::string> names;
  std::string eip;
  for (uint32_t number = 0, group = 0; names.size() < 200;) {
    uint32_t next = 0;
    ASSERT_EQ(dbs_registers_get_next_changed(0, thread, number, &next, &group, &flags), 0);
    if (next == 0)
      break;
    const char *name = nullptr, *value = nullptr;
    uint32_t word = 0;
    ASSERT_EQ(dbs_registers_query_data(0, thread, group, next, &name, &word, &value), 0);
    names.push_back(name != nullptr ? name : "");
    if (names.back() == "EIP" && value != nullptr)
      eip = value;
    number = next;
  }
  for (const char *name : {"EAX", "EBX", "ECX", "EDX", "ESP", "EBP", "ESI", "EDI", "EIP"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  EXPECT_EQ(std::strtoul(eip.c_str(), nullptr, 16), stop) << eip;

  // A storage monitor at &x (nm's address; no evaluator knows x): its first
  // line starts with the bytes main wrote, little-endian.
  ASSERT_EQ(dba_storage_open2(0, token, {0, 1}, 0, 1, 16, 0, 1, x_text, tk_location{}, 0, 0, 0), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  uint16_t storage = 0, storage_flags = 0;
  ASSERT_EQ(dbs_storage_get_next_changed(0, 0, &storage, &storage_flags), 0);
  ASSERT_NE(storage, 0);
  EXPECT_NE(storage_flags & 0x4000, 0) << "new";
  const char *contents = nullptr;
  ASSERT_EQ(dbs_storage_get_line_contents(0, storage, 1, 0, 0, 0, &contents), 0);
  ASSERT_NE(contents, nullptr);
  EXPECT_EQ(std::string(contents).substr(0, 8), "44332211") << contents;

  ASSERT_EQ(dba_stop(0, token), 0);
  EXPECT_EQ(completion(token++), 0);
}

} // namespace
