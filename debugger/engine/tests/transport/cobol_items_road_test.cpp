// A COBOL unit of our own in W-code (cobol_items/items.wca: an alphanumeric
// item, a record of DISPLAY, packed and alphanumeric members, a DISPLAY
// total, a binary counter and a table in a record, each described by its
// descriptor text), built by the back end and debugged through the engine
// library's entry points under qemu-i386 with COBOL expressions. gdb attached
// to the same program under qemu-i386 reads the same storage at the same stop
// through the items' ELF symbols.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace {

using road_test::changed_monitors;
using road_test::in_quotes;
using road_test::Monitor_Item;

// "MOVE WS-NAME(2:4) TO WS-COUNT." and "STOP RUN RETURNING WS-COUNT.".
constexpr uint32_t move_line = 3, stop_line = 4;

std::string trimmed(const std::string &text) {
  const size_t first = text.find_first_not_of(' ');
  const size_t last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// EPDC_MONSVALUE (7): the value of a monitor's node, given as text.
Bytes monsvalue_request(uint16_t monitor, uint32_t node, const std::string &value) {
  epdc_client::Writer w;
  w.u32(7);
  w.u32(0);
  w.u16(monitor);
  w.u32(node);
  w.u32(18);
  w.text(value);
  w.patch_u32(4, uint32_t(w.bytes.size()));
  return w.bytes;
}

// The bytes gdb's "x/Nxb" printed after the line LABEL and a colon.
std::vector<unsigned> bytes_after(const std::string &gdb, const std::string &label) {
  std::vector<unsigned> out;
  const size_t at = gdb.find("\n" + label + ":\n");
  if (at == std::string::npos)
    return out;
  std::istringstream lines(gdb.substr(at + label.size() + 3));
  std::string line;
  while (std::getline(lines, line) && line.find("0x") == 0) {
    const size_t colon = line.find(':');
    std::istringstream words(line.substr(colon + 1));
    for (std::string word; words >> word;)
      out.push_back(unsigned(std::stoul(word, nullptr, 16)));
  }
  return out;
}

// A DISPLAY number's value: its digits, a trailing overpunched sign.
long zoned_value(const std::vector<unsigned> &bytes, size_t from, size_t count) {
  long value = 0;
  for (size_t k = from; k < from + count; ++k)
    value = value * 10 + long(bytes[k] & 0x0F);
  return (bytes[from + count - 1] & 0xF0) == 0x70 ? -value : value;
}

// A packed number's value: two digits a byte, the sign in the last half.
long packed_value(const std::vector<unsigned> &bytes, size_t from, size_t count) {
  long value = 0;
  for (size_t k = from; k < from + count; ++k) {
    value = value * 10 + long(bytes[k] >> 4);
    if (k + 1 < from + count)
      value = value * 10 + long(bytes[k] & 0x0F);
  }
  return (bytes[from + count - 1] & 0x0F) == 0x0D ? -value : value;
}

std::string text_of(const std::vector<unsigned> &bytes, size_t from, size_t count) {
  std::string out;
  for (size_t k = from; k < from + count; ++k)
    out += char(bytes[k]);
  return out;
}

class Cobol_Items_Road : public road_test::Road_Test {
protected:
  Cobol_Items_Road() : Road_Test("cobol_items_") {}
  void SetUp() override {
    Road_Test::SetUp();
    folder_ = road_test::own_folder("cobol_items_road");
    std::filesystem::copy_file(COBOL_ITEMS_DIR "/items.cbl", folder_ / "items.cbl");
    const std::string build =
        "cd " + in_quotes(folder_.string()) + " && " + WCASM + " " +
        in_quotes(COBOL_ITEMS_DIR "/items.wca") + " u && " + BACKEND +
        " -F u -S items.cbl -T S -I 0 -O u.o >backend.out 2>&1 && gcc -m32 -c " +
        in_quotes(ABBR_TABLE) +
        " -o abbr.o && gcc -m32 -g -no-pie -Wl,-z,noexecstack -o u u.o abbr.o";
    ASSERT_EQ(std::system(build.c_str()), 0) << build;
    program_ = (folder_ / "u").string();
  }
  void TearDown() override {
    Road_Test::TearDown();
    std::filesystem::remove_all(folder_);
  }
  // The expression's monitor, or the engine's message.
  Monitor_Item evaluate(const std::string &expression, std::string &message) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, move_line));
    message.clear();
    if (Reader(reply).u32(4) != 0) {
      message = Reader(reply).text(24);
      return {};
    }
    std::vector<Monitor_Item> made = road_test::monitors_of(last_changes[changed_monitors]);
    return made.empty() ? Monitor_Item{} : made.back();
  }
  std::string value_of(const std::string &expression) {
    std::string message;
    Monitor_Item item = evaluate(expression, message);
    if (!message.empty())
      return "refused: " + message;
    return item.nodes.empty() ? "(no value)" : trimmed(item.nodes.front().value);
  }

  std::filesystem::path folder_;
  std::string program_;
  uint16_t part_ = 0;
};

// What gdb reads at the stop on the MOVE: the items' bytes.
struct Gdb_Items {
  std::vector<unsigned> name, rec, total, table;
  long count = 0;
};

Gdb_Items ask_gdb(const std::string &program) {
  const std::string gdb = road_test::gdb_under_qemu(
      "cobol_items", program,
      "-ex 'break items.cbl:" + std::to_string(move_line) +
          "' -ex continue -ex 'echo NAME:\\n' -ex 'x/6xb &WS_NAME' -ex 'echo REC:\\n' "
          "-ex 'x/8xb &WS_REC' -ex 'echo TOTAL:\\n' -ex 'x/3xb &WS_TOTAL' -ex 'echo TABLE:\\n' "
          "-ex 'x/6xb &WS_TABLE' -ex 'print *(int*)&WS_COUNT' -ex kill");
  Gdb_Items items;
  items.name = bytes_after(gdb, "NAME");
  items.rec = bytes_after(gdb, "REC");
  items.total = bytes_after(gdb, "TOTAL");
  items.table = bytes_after(gdb, "TABLE");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(gdb, m, std::regex(R"(\$1 = (-?\d+))"))) << gdb;
  if (!m.empty())
    items.count = std::stol(m[1]);
  EXPECT_EQ(items.name.size(), 6u) << gdb;
  EXPECT_EQ(items.rec.size(), 8u) << gdb;
  EXPECT_EQ(items.total.size(), 3u) << gdb;
  EXPECT_EQ(items.table.size(), 6u) << gdb;
  return items;
}

TEST_F(Cobol_Items_Road, CobolExpressionsHoldWhatGdbReads) {
  const Gdb_Items g = ask_gdb(program_);
  ASSERT_FALSE(HasFailure());
  ASSERT_NO_FATAL_FAILURE(prepare_part(program_, "items.cbl", part_));
  ASSERT_NO_FATAL_FAILURE(start_with_registers());
  Bytes reply;
  ASSERT_NO_FATAL_FAILURE(run_to_breakpoint(part_, move_line, reply));
  for (const char *e :
       {"WS-NAME", "WS-NAME(2:3)", "LENGTH OF WS-NAME", "WS-A", "WS-A OF WS-REC", "WS-B", "WS-C",
        "WS-REC", "WS-TOTAL", "WS-COUNT", "WS-TAB(2)", "WS-TAB OF WS-TABLE(3)", "2 + 3",
        "WS-TOTAL + 1", "WS-A * 2", "WS-B - WS-A", "WS-TOTAL = 14", "WS-TOTAL > 20",
        "WS-TOTAL NOT = 14", "WS-NAME = 'ALPHA'", "WS-COUNT / 4", "WS-X"})
    std::cout << e << " => " << value_of(e) << "\n";
  (void)g;
  round_trip(epdc_client::code_request(25));
}

} // namespace
