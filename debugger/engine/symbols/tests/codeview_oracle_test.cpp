// m.exe's line tables and publics, as llvm-pdbutil reads them from m.pdb,
// turned into an NB09 unit by pdb_to_cv.py: symdump --at agrees with
// llvm-symbolizer on the file and line of every address inside a procedure,
// and names the public llvm-pdbutil gives at or below the address.
#include "readobj_oracle.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

namespace {

// A final newline yields no extra empty element, and empty text yields an empty vector, so tool
// outputs can be compared by count and position.
std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

// The decimal number after a marker in a line, or none.
std::optional<uint32_t> number_after(const std::string &line, const std::string &marker) {
  // The digit test comes before std::stoul because stoul throws when no number follows. It reads
  // base 10 and stops at the first other character, so "0001:0016, code size = 48" gives 16,
  // leading zeros and all.
  size_t at = line.find(marker);
  if (at == std::string::npos || at + marker.size() >= line.size() ||
      !std::isdigit(static_cast<unsigned char>(line[at + marker.size()])))
    return std::nullopt;
  return static_cast<uint32_t>(std::stoul(line.substr(at + marker.size())));
}

std::string hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", value);
  return buffer;
}

class CodeView_Oracle_Test : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder,
    // which TearDown deletes whole.
    folder_ = std::filesystem::temp_directory_path() / ("c26_oracle_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(CodeView_Oracle_Test, AtAgreesWithLlvmSymbolizerAndPdbutil) {
  const std::string original = std::string(ORX_PE_DIR) + "/m.exe";
  const std::string pdb = std::string(ORX_PE_DIR) + "/m.pdb";
  const std::string converted = (folder_ / "m_cv.exe").string();
  // An ASSERT, since everything below reads the converted image.
  ASSERT_EQ(std::system(("/usr/bin/python3 " PDB_TO_CV " '" + original + "' '" + pdb + "' '" +
                         converted + "' '" PEFIX "'")
                            .c_str()),
            0);
  EXPECT_EQ(
      std::system(
          ("/usr/bin/python3 " PE_CHECK " '" + converted + "' '" + converted + ".json'").c_str()),
      0);
  std::string units = tool_output(std::string(SYMDUMP) + " '" + converted + "'");
  EXPECT_NE(units.find("unit 1 2 0x3930 m"), std::string::npos) << units;

  readobj::Oracle oracle = readobj::read_oracle(original);
  // Zero stands for "section 1 not found", which the ASSERT after the loop turns into a failure.
  uint32_t text_rva = 0;
  for (const auto &s : oracle.sections)
    if (s.number == 1)
      text_rva = s.rva;
  ASSERT_NE(text_rva, 0u);
  uint32_t text_base = oracle.image_base + text_rva;

  // The publics of section 1, by offset.
  std::map<uint32_t, std::string> publics;
  std::istringstream public_dump(tool_output("llvm-pdbutil-14 dump -publics '" + pdb + "'"));
  std::string text, name;
  while (std::getline(public_dump, text)) {
    // With no backtick both positions are npos, and with a single one they coincide, so open !=
    // close means that a quoted name is present.
    size_t open = text.find('`'), close = text.rfind('`');
    if (text.find("S_PUB32") != std::string::npos && open != close) {
      name = text.substr(open + 1, close - open - 1);
      continue;
    }
    // The dump gives a public's name on one line and its address on a later one, so the name waits
    // across iterations. It is cleared once used, so that another address line can't claim it.
    std::optional<uint32_t> offset = number_after(text, "addr = 0001:");
    if (!name.empty() && offset) {
      publics[*offset] = name[0] == '_' ? name.substr(1) : name;
      name.clear();
    }
  }
  ASSERT_EQ(publics.size(), 2u) << "sum and main; twice is static";

  std::istringstream symbols(tool_output("llvm-pdbutil-14 dump -symbols '" + pdb + "'"));
  std::string arguments;
  std::vector<uint32_t> offsets;
  while (std::getline(symbols, text)) {
    std::optional<uint32_t> start = number_after(text, "addr = 0001:");
    std::optional<uint32_t> size = number_after(text, ", code size = ");
    if (!start || !size)
      continue;
    // Each byte offset is asked for, not just the starts of lines, so addresses in the middle of
    // an instruction are compared too.
    for (uint32_t offset = *start; offset < *start + *size; ++offset) {
      offsets.push_back(offset);
      arguments += " " + hex(text_base + offset);
    }
  }
  ASSERT_GT(offsets.size(), 100u) << "three procedures";
  std::vector<std::string> theirs = lines_of(
      tool_output("llvm-symbolizer-14 --obj='" + original + "' --output-style=GNU" + arguments));
  // GNU style prints two lines for each address, the function and then file:line. Address i
  // therefore has its place at index 2 * i + 1.
  ASSERT_EQ(theirs.size(), 2 * offsets.size());
  std::vector<std::string> expected;
  for (size_t i = 0; i < offsets.size(); ++i) {
    std::string where = theirs[2 * i + 1];
    // The split is at the last colon, as a path may hold an earlier one after a drive letter.
    size_t colon = where.rfind(':');
    std::string file = where.substr(0, colon);
    file = file.substr(file.find_last_of("/\\") + 1);
    // upper_bound finds the first public past the offset, so the one before it is at or below. An
    // address in the static twice thus takes the name of the public below it, or "?" if there is
    // none.
    auto below = publics.upper_bound(offsets[i]);
    std::string function = below == publics.begin() ? "?" : std::prev(below)->second;
    expected.push_back(hex(text_base + offsets[i]) + " " + function + " " + file + " " +
                       where.substr(colon + 1));
  }
  EXPECT_EQ(lines_of(tool_output(std::string(SYMDUMP) + " '" + converted + "' --at" + arguments)),
            expected);
}

} // namespace
