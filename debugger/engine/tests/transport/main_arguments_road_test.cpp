// main(int argc, char **argv) built with gcc -m32 -g -O0 realigns its stack:
// its parameters lie where the pointer a frame slot holds points. Run with
// arguments under qemu-i386 through the engine library's entry points, it
// stops in main; gdb, attached to the same program run with the same
// arguments, judges the locals monitor and the expressions there.
#include "monitor_packets.hpp"
#include "road_test.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

using epdc_client::Bytes;
using epdc_client::Reader;

namespace main_arguments_road {

using road_test::Monitor_Item;
using road_test::monitors_of;

using road_test::changed_monitors;
constexpr const char *source_name = "blocks.c";
constexpr const char *arguments = "alpha beta";
// "total += again;", in main's innermost block.
constexpr uint32_t stop_line = 33;
// Expressions whose values do not move with the stack's place, which the
// environment of each run shifts.
const char *const expressions[] = {"argc",     "argv[0]",           "argv[1]",     "argv[2]",
                                   "*argv[1]", "argv[argc - 1][1]", "argv[3] == 0"};

struct Gdb_Stop {
  std::map<std::string, std::string> frame;   // info args and info locals: name to value
  std::map<std::string, std::string> printed; // each expression's print
  std::string text;                            // all gdb printed
};

Gdb_Stop ask_gdb(const std::string &program) {
  std::string commands = "-ex 'break " + std::string(source_name) + ":" +
                         std::to_string(stop_line) +
                         "' -ex continue -ex 'echo @@args\\n' -ex 'info args' "
                         "-ex 'echo @@locals\\n' -ex 'info locals'";
  for (const char *expression : expressions)
    commands += std::string(" -ex 'echo @@print\\n' -ex 'print ") + expression + "'";
  commands += " -ex kill";
  const std::string text = road_test::gdb_under_qemu("main_road", program, commands, arguments);
  Gdb_Stop stop;
  stop.text = text;
  std::regex named(R"(^([A-Za-z_]\w*) = (.*)$)");
  std::regex value(R"(^\$\d+ = (.*)$)");
  std::smatch m;
  std::istringstream lines(text);
  std::string section;
  size_t printed = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("@@", 0) == 0) {
      section = line.substr(2);
      continue;
    }
    if ((section == "args" || section == "locals") && std::regex_match(line, m, named))
      stop.frame[m[1]] = m[2];
    else if (section == "print" && std::regex_match(line, m, value) &&
             printed < std::size(expressions))
      stop.printed[expressions[printed++]] = m[1];
  }
  return stop;
}

// A value as a number, a character's code or a string's text, whichever
// form it has in gdb's notation or the engine's: the two are compared so.
std::string comparable(const std::string &shown) {
  std::smatch m;
  static const std::regex string_pointer(R"(^(?:\([^)]*\) )?0x[0-9a-fA-F]+ (".*")$)");
  static const std::regex character(R"(^(-?\d+) '.*'$)");
  static const std::regex quoted(R"(^'(.)'$)");
  if (std::regex_match(shown, m, string_pointer))
    return m[1];
  if (std::regex_match(shown, m, character))
    return m[1];
  if (std::regex_match(shown, m, quoted))
    return std::to_string(static_cast<unsigned char>(m[1].str()[0]));
  char *end = nullptr;
  const double number = std::strtod(shown.c_str(), &end);
  if (!shown.empty() && end != nullptr && *end == '\0') {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
  }
  return shown;
}

class Main_Arguments_Road : public road_test::Program_Copy_Road_Test {
protected:
  Main_Arguments_Road()
      : Program_Copy_Road_Test("main_arguments_", "main_arguments_road",
                               road_test::corpus_program("blocks_O0")) {}
  // Prepared with the arguments, started, stopped at the line in main.
  void stop_in_main() {
    ASSERT_NO_FATAL_FAILURE(prepare_part(program_, source_name, part_, arguments));
    Bytes reply = round_trip(epdc_client::code_request(31));
    ASSERT_EQ(Reader(reply).u32(4), 0u) << Reader(reply).text(Reader(reply).u32(12));
    ASSERT_NO_FATAL_FAILURE(run_to_breakpoint(part_, stop_line, reply));
    ASSERT_NE(Reader(reply).u32(34), 0u) << "stopped at a breakpoint";
  }
  std::string value_of(const std::string &expression) {
    Bytes reply = round_trip(road_test::evalexpr_request(expression, 1, part_, stop_line));
    EXPECT_EQ(Reader(reply).u32(4), 0u) << expression << ": " << Reader(reply).text(24);
    std::vector<Monitor_Item> made = monitors_of(last_changes[changed_monitors]);
    return made.empty() || made.back().nodes.empty() ? "(no value)"
                                                     : made.back().nodes.front().value;
  }
  // The locals monitor of the stopped thread: expression to value.
  std::map<std::string, std::string> locals() {
    Bytes reply = round_trip(epdc_client::word_request(40, 1));
    EXPECT_EQ(Reader(reply).u32(4), 0u);
    return road_test::root_values(last_changes[changed_monitors]);
  }

  uint16_t part_ = 0;
};

TEST_F(Main_Arguments_Road, ArgcArgvAndMainsLocalsAreGdbs) {
  const Gdb_Stop gdb = ask_gdb(program_);
  ASSERT_TRUE(gdb.frame.count("argc") && gdb.frame.count("argv")) << "gdb's info args:\n" << gdb.text;
  ASSERT_EQ(gdb.printed.size(), std::size(expressions)) << "gdb printed each";
  EXPECT_EQ(gdb.frame.at("argc"), "3");
  stop_in_main();

  // The variables of main in scope at the stop are listed, argc and argv
  // among them, as gdb lists them, and no hidden one; each has gdb's value.
  const std::map<std::string, std::string> listed = locals();
  std::set<std::string> names, gdb_names;
  for (const auto &[name, value] : listed)
    names.insert(name);
  for (const auto &[name, value] : gdb.frame)
    gdb_names.insert(name);
  EXPECT_EQ(names, gdb_names);
  EXPECT_EQ(names, (std::set<std::string>{"argc", "argv", "total", "inner", "half", "again"}));
  for (const auto &[name, value] : gdb.frame) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(listed.count(name)) << "listed by the locals monitor";
    if (name == "argv")
      continue; // a stack address: judged below through what it points to
    EXPECT_EQ(comparable(listed.at(name)), comparable(value));
  }
  // argv as listed is where argv[0] is held.
  EXPECT_EQ(value_of("argv"), listed.at("argv"));
  EXPECT_EQ(value_of("&argv[0]"), listed.at("argv"));

  for (const char *expression : expressions) {
    SCOPED_TRACE(expression);
    EXPECT_EQ(comparable(value_of(expression)), comparable(gdb.printed.at(expression)));
  }
  round_trip(epdc_client::code_request(25));
}

} // namespace main_arguments_road
