// m.c compiled by clang and linked into m.exe with its PDB: the grafted
// image, the image as the loader maps it, and what sed, llvm-pdbutil and
// objdump say about it. Needs ORX_PE_DIR, SOURCE_DIR, PDB_TO_HLL and PEFIX.
#pragma once

#include "tool_output.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace m_image {

inline const std::string pe_dir = ORX_PE_DIR;
inline const std::string source_file = SOURCE_DIR "/m.c";

inline std::vector<std::string> file_lines(const std::string &path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string text; std::getline(in, text);)
    out.push_back(text);
  return out;
}

// Writes m.exe with m.pdb's lines and procedures as HLL debug data to OUT;
// the status of the conversion (0: done).
inline int graft_hll(const std::string &out) {
  const std::string command = "/usr/bin/python3 " PDB_TO_HLL " '" + pe_dir + "/m.exe' '" + pe_dir +
                              "/m.pdb' '" + out + "' '" PEFIX "'";
  return std::system(command.c_str());
}

// An image as the loader maps it: its base, its sections (number, address,
// size) and its bytes from the base on.
struct Mapped_Image {
  uint32_t base = 0;
  uint32_t entry = 0;
  std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> sections;
  std::vector<uint8_t> bytes;

  uint32_t section_address(uint32_t number) const {
    for (const auto &[n, address, size] : sections)
      if (n == number)
        return address;
    return 0;
  }
};

// pefile's get_memory_mapped_image of IMAGE; WORK_DIR takes the script and
// the mapped bytes.
inline Mapped_Image map_image(const std::string &image, const std::string &work_dir) {
  const std::string script_file = work_dir + "/map.py";
  const std::string mapped = work_dir + "/m.mapped";
  std::ofstream(script_file)
      << "import pefile,sys\n"
         "pe=pefile.PE(sys.argv[1])\n"
         "open(sys.argv[2],'wb').write(pe.get_memory_mapped_image())\n"
         "print(pe.OPTIONAL_HEADER.ImageBase,"
         " pe.OPTIONAL_HEADER.AddressOfEntryPoint)\n"
         "for s in pe.sections: print(s.VirtualAddress, s.Misc_VirtualSize)\n";
  std::istringstream in(
      tool_output("/usr/bin/python3 '" + script_file + "' '" + image + "' '" + mapped + "'"));
  Mapped_Image out;
  uint32_t entry = 0;
  in >> out.base >> entry;
  out.entry = out.base + entry;
  uint32_t rva = 0, size = 0, number = 1;
  while (in >> rva >> size)
    out.sections.emplace_back(number++, out.base + rva, size);
  std::ifstream bytes(mapped, std::ios::binary);
  out.bytes.assign(std::istreambuf_iterator<char>(bytes), std::istreambuf_iterator<char>());
  return out;
}

// llvm-pdbutil's line table: line -> its addresses.
inline std::map<uint32_t, std::vector<uint32_t>> pdb_lines() {
  std::istringstream in(tool_output("llvm-pdbutil-14 dump -l '" + pe_dir + "/m.pdb'"));
  std::map<uint32_t, std::vector<uint32_t>> rows;
  std::regex row(R"((\d+) ([0-9A-F]{8}) !)");
  for (std::string text; std::getline(in, text);)
    for (std::sregex_iterator m(text.begin(), text.end(), row), end; m != end; ++m)
      rows[uint32_t(std::stoul((*m)[1]))].push_back(uint32_t(std::stoul((*m)[2], nullptr, 16)));
  return rows;
}

struct Procedure {
  std::string name;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// llvm-pdbutil's procedures with their section offset and code size.
inline std::vector<Procedure> pdb_procedures() {
  std::istringstream in(tool_output("llvm-pdbutil-14 dump -symbols '" + pe_dir + "/m.pdb'"));
  std::vector<Procedure> out;
  std::regex proc(R"(S_[GL]PROC32 \[size = \d+\] `([^`]*)`)");
  std::regex where(R"(addr = \d+:(\d+), code size = (\d+))");
  std::smatch m;
  for (std::string text; std::getline(in, text);) {
    if (std::regex_search(text, m, proc))
      out.push_back({m[1], 0, 0});
    else if (!out.empty() && out.back().size == 0 && std::regex_search(text, m, where)) {
      out.back().offset = uint32_t(std::stoul(m[1]));
      out.back().size = uint32_t(std::stoul(m[2]));
    }
  }
  return out;
}

// objdump's instruction addresses of the image's code.
inline std::vector<uint32_t> objdump_addresses(const std::string &image) {
  std::istringstream in(tool_output("objdump -d '" + image + "'"));
  std::vector<uint32_t> out;
  std::regex insn(R"(^\s+([0-9a-f]+):\t)");
  std::smatch m;
  for (std::string text; std::getline(in, text);)
    if (std::regex_search(text, m, insn))
      out.push_back(uint32_t(std::stoul(m[1], nullptr, 16)));
  return out;
}

} // namespace m_image
