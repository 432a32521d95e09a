// Procedures entered from 16-bit code: the 16:16 stack aligned, the 16-bit
// parameters copied to the flat layout, ds and es loaded, the stack switched
// to its flat address, and the far return that removes the 16-bit
// parameters of _Far16_Pascal.
#include "listing_lines.h"
#include "procedure_lines.h"

#include "objout/encode.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The lines of procedure f between its proc and endp lines, f having the
// linkage and the parameters declared in `params` (in W-code order).
std::vector<std::string> procedure_text(int linkage, const std::string &params,
                                        const std::string &parm_records) {
  std::string dir = cgtest::temp_dir() + "/far16_entry_" + std::to_string(linkage);
  std::filesystem::create_directories(dir);
  std::string text = "options lang=4 level=1\n"
                     "type type=&t4 size=4 dtype=5\n"
                     "declare sym=$f class=10 dtype=14 name=\"f\"\n"
                     "declare sym=$y class=4 dtype=5 size=4 align=4 name=\"y\"\n" +
                     params + "entry sym=$f linkage=" + std::to_string(linkage) +
                     " type=&t4\nfile w\nentry/sym sym=$f\n" + parm_records +
                     "load/sym sym=$b\nstore/sym sym=$y\nret/plain\nexit/plain\n";
  wcb::UnitFiles files;
  std::string error;
  EXPECT_TRUE(wcb::assemble(text, files, error)) << error;
  EXPECT_TRUE(wcb::write_files(dir + "/u", files));
  auto r = cgtest::run_program({cgtest::bin_dir() + "/backend", "-F", "u", "-S", "u.pli", "-T", "O",
                                "-I", "0", "-A", "u.asm"},
                               dir);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  std::ifstream in(dir + "/u.asm", std::ios::binary);
  std::vector<std::string> lines;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find("\tendp") != std::string::npos)
      break;
    if (inside)
      lines.push_back(line);
    if (line.find("\tproc") != std::string::npos)
      inside = true;
  }
  return lines;
}

// The part after the copy of the parameters: the same for every procedure.
const std::vector<std::string> kSwitchToFlat = {
    "\tdb \t066h",      "\tpush\tss",
    "\tpush\tbp",       "\tmov\tbp,seg FLAT:DGROUP",
    "\tmov\tds,bp",     "\tmov\tes,bp",
    "\tmov\tax,ss",     "\tshl\teax,010h",
    "\tmov\tax,sp",     "\tcall\tDosSelToFlat ; SelFlat",
    "\tpush\tebp",      "\tpush\teax",
    "\tlss\tesp,[esp]", "\tpush\tebp",
    "\tmov\tebp,esp"};

std::vector<std::string> entry_lines(const std::vector<std::string> &copy,
                                     const std::vector<std::string> &body) {
  std::vector<std::string> all = {"\tand\tesp,0ffffh",  "\tpush\tebp",    "\tpush\tds",
                                  "\tpush\tes",         "\tmov\tebp,esp", "\ttest\tesp,02h",
                                  "\tje\tshort @BLBL0", "\tsub\tsp,02h",  "@BLBL0:"};
  all.insert(all.end(), copy.begin(), copy.end());
  all.insert(all.end(), kSwitchToFlat.begin(), kSwitchToFlat.end());
  all.insert(all.end(), body.begin(), body.end());
  return all;
}

// f(a, b) with a of 2 bytes and b of 4: the 16-bit frame holds them from
// ebp + 16, the flat one from ebp + 8.
TEST(Far16Entry, PascalCopiesByDescendingOffsetAndReturnsFar) {
  const std::string params = "declare sym=$a class=2 dtype=5 size=2 owner=$f name=\"a\"\n"
                             "declare sym=$b class=2 dtype=5 size=4 owner=$f name=\"b\"\n";
  EXPECT_EQ(
      procedure_text(8, params, "parm/sym sym=$a\nparm/sym sym=$b\n"),
      entry_lines(
          {"\tmov\teax,[ebp+010h]", "\tpush\teax", "\tmov\tax,[ebp+014h]", "\tpush\teax"},
          {"\tmov\teax,[ebp+0ch];\tb", "\tmov\tdword ptr y,eax", "\tpop\tebp", "\tretf\t06h"}));
}

// f(a, b, c) of 2, 4 and 2 bytes: the 16-bit frame packs them at 16, 18 and
// 22; the caller removes them, so the return is a plain retf.
TEST(Far16Entry, CdeclPacksWordsAndReturnsFarWithoutCount) {
  const std::string params = "declare sym=$a class=2 dtype=5 size=2 owner=$f name=\"a\"\n"
                             "declare sym=$b class=2 dtype=5 size=4 owner=$f name=\"b\"\n"
                             "declare sym=$c class=2 dtype=5 size=2 owner=$f name=\"c\"\n";
  EXPECT_EQ(procedure_text(7, params, "parm/sym sym=$a\nparm/sym sym=$b\nparm/sym sym=$c\n"),
            entry_lines(
                {"\tmov\tax,[ebp+016h]", "\tpush\teax", "\tmov\teax,[ebp+012h]", "\tpush\teax",
                 "\tmov\tax,[ebp+010h]", "\tpush\teax"},
                {"\tmov\teax,[ebp+0ch];\tb", "\tmov\tdword ptr y,eax", "\tpop\tebp", "\tretf\t"}));
}

// The entry of a _Far16_Pascal procedure with parameters of 2 and 4 bytes,
// built in process and encoded: objdump reads each instruction back at the
// same offset as listed (register, immediate and [reg+disp] operands
// exactly; the relocated ones by mnemonic).
TEST(Far16Entry, EntryEncodesAsListed) {
  cgtest::reset_all();
  mi_list_free();
  ra_reset_procedure();
  IlSymbol *proc = cgtest::declare_procedure("p", 8);
  IlSymbol *previous = nullptr;
  for (int32_t size : {2, 4}) {
    SymDeclaration pd;
    pd.name = "q";
    pd.name_length = 1;
    pd.storage_class = 2;
    pd.data_type = 5;
    pd.size = size;
    IlSymbol *q = sym_declare(pd);
    ASSERT_NE(q->param(), nullptr);
    q->offset = previous == nullptr ? 8 : previous->offset + 4;
    if (previous == nullptr)
      proc->proc()->first_param = q;
    else
      previous->param()->next_param = q;
    previous = q;
  }
  proc->proc()->parm_area_size = 8;
  auto [listed, offsets, bytes] = encode_procedure(proc, true);
  ASSERT_GE(listed.size(), 2u);
  EXPECT_EQ(listed.back(), "retf\t06h");
  std::string dir = cgtest::temp_dir() + "/far16_entry_bytes";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "/code.bin", std::ios::binary) << bytes;
  auto decoded = cgtest::objdump_raw_i386(dir + "/code.bin");
  // objdump shows the prefix byte of db 66h as the push of ss it changes.
  size_t db = 0;
  while (db < listed.size() && listed[db].rfind("db", 0) != 0)
    ++db;
  ASSERT_LT(db + 1, listed.size());
  ASSERT_EQ(listed[db + 1], "push\tss");
  listed[db] = "pushw\tss";
  listed.erase(listed.begin() + static_cast<long>(db) + 1);
  offsets.erase(offsets.begin() + static_cast<long>(db) + 1);
  ASSERT_EQ(decoded.size(), listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(decoded[i].first, offsets[i]) << listed[i];
    std::string text = listed[i];
    std::replace(text.begin(), text.end(), '\t', ' ');
    std::string expected = cgtest::objdump_numbers(text);
    std::string got = decoded[i].second;
    if (text.find("DosSelToFlat") != std::string::npos || text.find("seg ") != std::string::npos ||
        text.find("short") != std::string::npos) {
      EXPECT_EQ(got.substr(0, got.find(' ')), text.substr(0, text.find(' '))) << listed[i];
      continue;
    }
    if (text.rfind("mov", 0) == 0 && text.find('[') != std::string::npos)
      expected = std::regex_replace(expected, std::regex(",\\["),
                                    text.find(" ax,") != std::string::npos ? ",WORD PTR ["
                                                                           : ",DWORD PTR [");
    if (text.rfind("mov ds,", 0) == 0 || text.rfind("mov es,", 0) == 0)
      expected = std::regex_replace(expected, std::regex(",bp$"), ",ebp"); // 8e takes no prefix
    if (text.rfind("lss", 0) == 0)
      expected = "lss esp,FWORD PTR [esp]";
    EXPECT_EQ(got, expected) << listed[i];
  }
}

} // namespace
