// symdump end to end: its lines against llvm-readobj and the pefix fixtures.
#include "pefix.hpp"
#include "readobj_oracle.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace {

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    out.push_back(line);
  return out;
}

std::vector<std::string> with_prefix(const std::vector<std::string> &lines, const char *prefix) {
  std::vector<std::string> out;
  for (const std::string &line : lines)
    if (line.rfind(prefix, 0) == 0)
      out.push_back(line);
  return out;
}

// The lines symdump prints for the image.
std::vector<std::string> symdump_lines(const std::string &image) {
  return lines_of(tool_output(std::string(SYMDUMP) + " '" + image + "'"));
}

// Exit status of pe_check.py reading the image (0 when pefile takes it).
int pe_check(const std::string &image) {
  return std::system(
      ("/usr/bin/python3 " PE_CHECK " '" + image + "' '" + image + ".json'").c_str());
}

std::string hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%x", value);
  return buffer;
}

std::string upper(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

class Symdump_Test : public ::testing::TestWithParam<const char *> {};

TEST_P(Symdump_Test, AgreesWithLlvmReadobj) {
  std::string path = std::string(ORX_PE_DIR) + "/" + GetParam();
  readobj::Oracle oracle = readobj::read_oracle(path);
  ASSERT_FALSE(oracle.sections.empty());
  std::vector<std::string> lines = symdump_lines(path);
  std::vector<std::string> sections;
  const readobj::Oracle_Section *text = nullptr;
  for (const auto &s : oracle.sections) {
    sections.push_back("section " + std::to_string(s.number) + " " + s.name + " " + hex(s.rva) +
                       " " + hex(s.virtual_size != 0 ? s.virtual_size : s.raw_size) + " " +
                       std::to_string(readobj::expected_kind(oracle, s)));
    if (s.name == ".text")
      text = &s;
  }
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(with_prefix(lines, "section "), sections);
  std::vector<std::string> entry{oracle.dll ? "entry none"
                                            : "entry 1 " + hex(oracle.entry - text->rva)};
  EXPECT_EQ(with_prefix(lines, "entry "), entry);
  std::vector<std::string> exports;
  for (auto [name, rva] : oracle.exports)
    exports.push_back("export " + name.substr(0, name.find('@')) + " 1 " + hex(rva - text->rva));
  std::vector<std::string> got = with_prefix(lines, "export ");
  std::sort(exports.begin(), exports.end());
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, exports);
  EXPECT_TRUE(with_prefix(lines, "unit ").empty());
  // The search answers the name in the platform's canonical (upper) case.
  std::vector<std::string> modules = with_prefix(lines, "module ");
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(upper(modules[0]), "MODULE " + upper(GetParam()) + ":1");
}

INSTANTIATE_TEST_SUITE_P(Linked, Symdump_Test, ::testing::Values("a.exe", "d.dll"));

class Symdump_Fixture_Test : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("h20_symdump_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(Symdump_Fixture_Test, UnitsOfAnNb04Directory) {
  pefix::Image image;
  image.sections.push_back({".text", pefix::code, 0, pefix::Bytes(0x40, 0x90)});
  image.sections.push_back({".rdata", pefix::read_only_data, 0, pefix::Bytes(0x10, 0)});
  pefix::add_debug_content(
      image, 1,
      pefix::nb_data("NB04", pefix::Layout::hll,
                     {{0x101, 2, pefix::hll_module(0, 0, 4, {{1, 0, 0x10}}, "second.c", false)},
                      {0x101, 1, pefix::hll_module(0, 0, 6, {{1, 0x10, 0x10}}, "first.c", true)}}));
  std::string path = (folder_ / "units.exe").string();
  ASSERT_TRUE(pefix::write_file(path, pefix::build(image)));
  std::vector<std::string> lines = symdump_lines(path);
  EXPECT_EQ(with_prefix(lines, "unit "),
            (std::vector<std::string>{"unit 1 3 0x6 first.c", "unit 2 3 0x4 second.c"}));
  std::vector<std::string> modules = with_prefix(lines, "module ");
  ASSERT_EQ(modules.size(), 3u);
  EXPECT_EQ(modules[0], "module first.c");
  EXPECT_EQ(modules[1], "module second.c");
  EXPECT_EQ(upper(modules[2]), "MODULE UNITS.EXE:1") << "the rest of .text";
}

// The pefix command writes the image and its manifest; the judge accepts it
// and symdump lists the units the description names, in module-index order.
TEST_F(Symdump_Fixture_Test, PefixCommandAndJudge) {
  std::string description = (folder_ / "units.txt").string();
  std::string text = "section .text 0x60000020 0x40\n"
                     "section .rdata 0x40000040 0x10\n"
                     "entry 0x1004\n"
                     "exports 1 main=0x1004 f@4=0x1000\n"
                     "nb 1 NB04 hll\n"
                     "module 3 third.c 1:0:8\n"
                     "sub 0x104 3 8\n"
                     "module 1 first.c 1:8:8\n";
  ASSERT_TRUE(pefix::write_file(description, pefix::Bytes(text.begin(), text.end())));
  std::string image = (folder_ / "cmd.exe").string();
  ASSERT_EQ(std::system((std::string(PEFIX) + " '" + description + "' '" + image + "'").c_str()),
            0);
  ASSERT_EQ(pe_check(image), 0);
  std::vector<std::string> lines = symdump_lines(image);
  EXPECT_EQ(with_prefix(lines, "unit "),
            (std::vector<std::string>{"unit 1 3 0x4 first.c", "unit 2 3 0x4 third.c"}));
  EXPECT_EQ(with_prefix(lines, "entry "), (std::vector<std::string>{"entry 1 0x4"}));
  EXPECT_EQ(with_prefix(lines, "export "),
            (std::vector<std::string>{"export main 1 0x4", "export f 1 0x0"}));
}

// pefix graft writes an NB04 unit into a copy of the lld-link image at its
// debug directory; pefile still reads the image and symdump lists the unit.
TEST_F(Symdump_Fixture_Test, PefixGraftIntoALinkedImage) {
  std::string original = std::string(ORX_PE_DIR) + "/a.exe";
  readobj::Oracle oracle = readobj::read_oracle(original);
  ASSERT_NE(oracle.debug_rva, 0u);
  uint32_t offset = 0;
  for (const readobj::Oracle_Section &s : oracle.sections)
    if (oracle.debug_rva >= s.rva && oracle.debug_rva < s.rva + s.raw_size)
      offset = oracle.debug_rva - s.rva + s.raw_pointer;
  ASSERT_NE(offset, 0u);
  std::string description = (folder_ / "graft.txt").string();
  std::string text = "nb graft NB04 hll\n"
                     "module 1 grafted.c 1:0:0x10\n"
                     "sub 0x104 1 8\n";
  ASSERT_TRUE(pefix::write_file(description, pefix::Bytes(text.begin(), text.end())));
  std::string image = (folder_ / "grafted.exe").string();
  ASSERT_EQ(std::system((std::string(PEFIX) + " graft '" + original + "' " + hex(offset) + " '" +
                         description + "' '" + image + "'")
                            .c_str()),
            0);
  ASSERT_EQ(pe_check(image), 0);
  std::vector<std::string> lines = symdump_lines(image);
  EXPECT_EQ(with_prefix(lines, "unit "), (std::vector<std::string>{"unit 1 3 0x4 grafted.c"}));
  EXPECT_EQ(with_prefix(lines, "module ").at(0), "module grafted.c");
  EXPECT_EQ(with_prefix(lines, "section ").size(), oracle.sections.size());

  int status = std::system((std::string(PEFIX) + " graft '" + description + "' 0 '" + description +
                            "' '" + image + "' 2>/dev/null")
                               .c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "a text file is no image";
}

TEST_F(Symdump_Fixture_Test, NoImageExitsOne) {
  std::string path = (folder_ / "mz.txt").string();
  ASSERT_TRUE(
      pefix::write_file(path, pefix::Bytes{'M', 'Z', '.', '.', '.', '.', '.', '.', '.', '\n'}));
  int status = std::system((std::string(SYMDUMP) + " '" + path + "' 2>/dev/null").c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

// symdump --at on m.exe with its PDB converted into an HLL unit: every address
// of every procedure prints the function, file and line llvm-symbolizer
// prints for the unpatched image.
TEST_F(Symdump_Fixture_Test, AtAgreesWithLlvmSymbolizer) {
  const std::string original = std::string(ORX_PE_DIR) + "/m.exe";
  const std::string pdb = std::string(ORX_PE_DIR) + "/m.pdb";
  const std::string converted = (folder_ / "m_hll.exe").string();
  ASSERT_EQ(std::system(("/usr/bin/python3 " PDB_TO_HLL " '" + original + "' '" + pdb + "' '" +
                         converted + "' '" PEFIX "'")
                            .c_str()),
            0);
  readobj::Oracle oracle = readobj::read_oracle(original);
  std::vector<uint32_t> text_rvas;
  for (const auto &s : oracle.sections)
    if (s.number == 1)
      text_rvas.push_back(s.rva);
  ASSERT_EQ(text_rvas.size(), 1u);
  std::istringstream symbols(tool_output("llvm-pdbutil-14 dump -symbols '" + pdb + "'"));
  std::regex extent(R"(addr = 0001:(\d+), code size = (\d+))");
  std::string text, arguments;
  std::vector<uint32_t> addresses;
  while (std::getline(symbols, text)) {
    std::smatch m;
    if (!std::regex_search(text, m, extent))
      continue;
    for (uint32_t offset = std::stoul(m[1]), end = offset + std::stoul(m[2]); offset < end;
         ++offset) {
      addresses.push_back(oracle.image_base + text_rvas[0] + offset);
      arguments += " " + hex(addresses.back());
    }
  }
  ASSERT_GT(addresses.size(), 100u) << "three procedures";
  std::vector<std::string> theirs = lines_of(
      tool_output("llvm-symbolizer-14 --obj='" + original + "' --output-style=GNU" + arguments));
  ASSERT_EQ(theirs.size(), 2 * addresses.size());
  std::vector<std::string> expected;
  for (size_t i = 0; i < addresses.size(); ++i) {
    std::string where = theirs[2 * i + 1];
    size_t colon = where.rfind(':');
    std::string file = where.substr(0, colon);
    file = file.substr(file.find_last_of("/\\") + 1);
    expected.push_back(hex(addresses[i]) + " " + theirs[2 * i] + " " + file + " " +
                       where.substr(colon + 1));
  }
  EXPECT_EQ(lines_of(tool_output(std::string(SYMDUMP) + " '" + converted + "' --at" + arguments)),
            expected);
  EXPECT_EQ(lines_of(tool_output(std::string(SYMDUMP) + " '" + converted + "' --at 0x10 16")),
            (std::vector<std::string>{"0x10 ? ? ?", "0x10 ? ? ?"}))
      << "outside every section";
  int status =
      std::system((std::string(SYMDUMP) + " '" + converted + "' --at 2>/dev/null").c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "no address";
}

} // namespace
