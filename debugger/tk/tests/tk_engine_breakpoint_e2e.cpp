// The toolkit's breakpoints against the real engine on dbg_basic under
// qemu-i386: an address breakpoint at add (nm gives the address), a run that
// stops there, then disable, enable and clear as the change list shows them.
#include "tk_engine_debuggee.hpp"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

using namespace tk_test;

namespace {

struct Change {
  uint32_t id;
  uint16_t state;
};

// The change list of the last breakpoint reply, without its closing id 0.
std::vector<Change> changes() {
  EXPECT_EQ(dbs_bkpt_get_changed(0), 0);
  std::vector<Change> out;
  uint32_t id = 0;
  uint16_t state = 0;
  while (dbs_bkpt_get_next_changed(0, id, &id, &state) == 0 && id != 0 && out.size() < 16)
    out.push_back({id, state});
  return out;
}

TEST(TkEngineBreakpoints, AnAddressBreakpointAtAddStopsTheRunAndIsDisabledEnabledAndCleared) {
  const std::string elf = std::string(ORX_DEBUGGEE_DIR) + "/dbg_basic";
  const uint32_t add = nm_address(elf, "add");
  ASSERT_NE(add, 0u);
  char address[16];
  std::snprintf(address, sizeof address, "0x%X", add);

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

  bkpt_attributes attributes{};
  attributes.type = 1;
  attributes.text5 = address;
  attributes.enabled = 1;
  attributes.status = 1;
  attributes.match = 1;
  attributes.word2 = 1; // every hit
  attributes.word1 = 1; // from the first
  ASSERT_EQ(dba_bkpt_set(0, token, 0, tk_location{}, attributes), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  std::vector<Change> list = changes();
  ASSERT_EQ(list.size(), 1u);
  const uint32_t id = list[0].id;
  EXPECT_NE(list[0].state & 0x4000, 0) << "new";

  // The cache holds exactly it, of type 1, with its address text.
  ASSERT_EQ(dbs_bkpt_set_list_attributes(0, bkpt_filter{}), 0);
  std::vector<uint32_t> listed;
  for (int turn = 0; turn < 8; ++turn) {
    uint32_t next = 0, owner = 0;
    uint16_t count = 0;
    tk_location *locations = nullptr;
    bkpt_attributes *a = nullptr;
    ASSERT_EQ(dbs_bkpt_get_next(0, 0, &next, &owner, &count, &locations, &a), 0);
    if (next == 0)
      break;
    listed.push_back(next);
    EXPECT_EQ(a->type, 1);
    EXPECT_EQ(a->enabled, 1);
    // The engine's address text of the item.
    ASSERT_NE(a->text6, nullptr);
    EXPECT_EQ(std::strtoul(a->text6, nullptr, 16), add) << a->text6;
  }
  EXPECT_EQ(listed, std::vector<uint32_t>{id});

  // A run stops at add with its id among the stopped ones.
  ASSERT_EQ(dba_step(0, token, thread, 1, 5, 0), 0);
  ASSERT_EQ(completion(token++), 0);
  uint32_t count = 0;
  uint32_t *ids = nullptr;
  ASSERT_EQ(dbs_bkpt_get_stopped_bpids(0, &count, &ids), 0);
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(ids[0], id);

  // Disable and enable change it in place; clear deletes it.
  struct Row {
    const char *what;
    uint16_t (*call)(uint16_t, uint32_t);
    uint16_t set, clear;
  };
  const Row rows[] = {
      {"disable", [](uint16_t t, uint32_t i) { return dba_bkpt_set_enable(0, t, 1, &i, 0); },
       0x0800 | 0x1000, 0x8000},
      {"enable", [](uint16_t t, uint32_t i) { return dba_bkpt_set_enable(0, t, 1, &i, 1); }, 0x0800,
       0x8000 | 0x1000},
      {"clear", [](uint16_t t, uint32_t i) { return dba_bkpt_clear(0, t, 1, &i); }, 0x8000, 0x4000},
  };
  for (const Row &row : rows) {
    ASSERT_EQ(row.call(token, id), 0) << row.what;
    ASSERT_EQ(completion(token++), 0) << row.what;
    list = changes();
    ASSERT_EQ(list.size(), 1u) << row.what;
    EXPECT_EQ(list[0].id, id) << row.what;
    EXPECT_EQ(list[0].state & row.set, row.set) << row.what << " " << list[0].state;
    EXPECT_EQ(list[0].state & row.clear, 0) << row.what << " " << list[0].state;
  }
  uint32_t next = 0, owner = 0;
  uint16_t locations_count = 0;
  tk_location *locations = nullptr;
  bkpt_attributes *a = nullptr;
  ASSERT_EQ(dbs_bkpt_set_list_attributes(0, bkpt_filter{}), 0);
  ASSERT_EQ(dbs_bkpt_get_next(0, 0, &next, &owner, &locations_count, &locations, &a), 0);
  EXPECT_EQ(next, 0u) << "none left";

  ASSERT_EQ(dba_stop(0, token), 0);
  EXPECT_EQ(completion(token++), 0);
}

} // namespace
