// The toolkit's part records against the real engine on a program gcc builds
// here from two units, one compiled in its own folder by a relative name,
// started under qemu-i386: each loaded part's file name and path name are its unit's,
// as llvm-dwarfdump reads the unit's name and compilation folder (the path
// in the engine's form).
#include "tk_engine_debuggee.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

using namespace tk_test;
namespace fs = std::filesystem;

namespace {

// The quoted value of ATTRIBUTE on LINE of llvm-dwarfdump's output, or "".
std::string quoted(const std::string &line, const std::string &attribute) {
  const size_t at = line.find(attribute);
  if (at == std::string::npos)
    return "";
  const size_t open = line.find('"', at);
  const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// Each compilation unit's source path, its name made absolute by its
// compilation folder, keyed by the name's last component.
std::map<std::string, std::string> unit_paths(const std::string &elf) {
  std::istringstream lines(tool_output("llvm-dwarfdump --debug-info '" + elf + "'"));
  std::map<std::string, std::string> out;
  std::string name, folder;
  bool in_unit = false;
  const auto flush = [&] {
    if (!name.empty()) {
      const fs::path path = fs::path(name).is_absolute() ? fs::path(name) : fs::path(folder) / name;
      out[path.filename().string()] = path.lexically_normal().string();
    }
    name.clear();
    folder.clear();
  };
  for (std::string line; std::getline(lines, line);) {
    if (line.find("DW_TAG_compile_unit") != std::string::npos) {
      flush();
      in_unit = true;
    } else if (line.find("DW_TAG_") != std::string::npos) {
      in_unit = false;
    } else if (in_unit && name.empty() && !quoted(line, "DW_AT_name").empty()) {
      name = quoted(line, "DW_AT_name");
    } else if (in_unit && !quoted(line, "DW_AT_comp_dir").empty()) {
      folder = quoted(line, "DW_AT_comp_dir");
    }
  }
  flush();
  return out;
}

std::string lower(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST(TkEngineParts, ALoadedPartCarriesItsUnitsFileNameAndPathName) {
  const fs::path folder = fs::path(std::getenv("ORX_TEST_TMPDIR")) / "unit_texts";
  fs::remove_all(folder);
  fs::create_directories(folder / "lib");
  std::ofstream(folder / "lib" / "helper.c") << "int helper(int n) { return n * 3; }\n";
  std::ofstream(folder / "main.c") << "int helper(int);\n"
                                      "int main(void) { return helper(2) - 6; }\n";
  const fs::path elf = folder / "two_units";
  const std::string build = "cd '" + (folder / "lib").string() +
                            "' && gcc -m32 -g -O0 -fno-pie -c helper.c -o helper.o && gcc -m32 "
                            "-g -O0 -static -fno-pie -no-pie -Wl,-Ttext-segment=0x08048000 -o '" +
                            elf.string() + "' '" + (folder / "main.c").string() + "' helper.o";
  ASSERT_EQ(std::system(build.c_str()), 0) << build;
  const std::map<std::string, std::string> units = unit_paths(elf.string());
  ASSERT_EQ(units.count("main.c"), 1u);
  ASSERT_EQ(units.count("helper.c"), 1u);
  EXPECT_EQ(units.at("helper.c"), (folder / "lib" / "helper.c").string());

  start_engine(make_window());
  if (HasFatalFailure())
    return;
  uint16_t token = 10;
  ASSERT_EQ(dba_prepare_program(0, token, elf.c_str(), "", "", "", "", "", "", 0, 0), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;

  // The parts with debug data, each loaded by asking for its entries.
  std::map<std::string, uint16_t> parts;
  uint16_t part = 0;
  uint8_t flags = 0;
  uint32_t debug = 0;
  while (dbs_part_get_next_changed(0, part, &part, &flags, &debug) == 0 && part != 0)
    if (debug != 0) {
      char *name = nullptr;
      ASSERT_EQ(dbs_part_name_from_id(0, part, &name), 0);
      parts[lower(fs::path(name).filename().string())] = part;
      std::free(name);
    }
  ASSERT_EQ(parts.count("main.c"), 1u);
  ASSERT_EQ(parts.count("helper.c"), 1u);
  // Before it is loaded a part has no unit texts.
  for (const auto &[file, id] : parts) {
    const char *file_name = nullptr;
    ASSERT_EQ(dbs_part_filename_from_id(0, id, &file_name), 0);
    EXPECT_STREQ(file_name, "") << file;
  }
  // The program under qemu-i386, stopped at its start.
  ASSERT_EQ(dba_start_program(0, token), 0);
  ASSERT_EQ(completion(token), 0) << message(token);
  ++token;
  uint32_t thread = 0;
  uint8_t reason = 0;
  ASSERT_EQ(dbs_why(0, &thread, &reason), 0);
  ASSERT_NE(thread, 0u) << "the stopped thread";
  for (const auto &[file, id] : parts) {
    SCOPED_TRACE(file);
    const char *file_name = nullptr;
    int fetched = 0;
    ASSERT_EQ(dba_entry_get_part_entrys(0, token, id, &fetched), 0);
    ASSERT_EQ(completion(token), 0) << message(token);
    ++token;
    uint16_t changed = 0;
    while (dbs_part_get_next_changed(0, changed, &changed, &flags, &debug) == 0 && changed != 0) {
    }
    ASSERT_EQ(dbs_part_filename_from_id(0, id, &file_name), 0);
    ASSERT_NE(file_name, nullptr);
    EXPECT_EQ(lower(file_name), file);
    char *path_name = nullptr;
    ASSERT_EQ(dbs_part_pathname_from_id(0, id, &path_name), 0);
    ASSERT_NE(path_name, nullptr);
    // The engine names paths in its own form, with backslashes.
    std::string expected = units.at(file);
    std::replace(expected.begin(), expected.end(), '/', '\\');
    EXPECT_EQ(path_name, expected);
    std::free(path_name);
    // The file name finds its part.
    uint16_t count = 0;
    ASSERT_EQ(dbs_part_num_id_from_filename(0, file.c_str(), 0, &count), 0);
    EXPECT_EQ(count, 1);
  }
  ASSERT_EQ(dba_stop(0, token), 0);
  EXPECT_EQ(completion(token), 0) << message(token);
}

} // namespace
