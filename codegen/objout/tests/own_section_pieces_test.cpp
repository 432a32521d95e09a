// The pieces of a procedure's own section, from the emit phase's instruction
// list: a label that starts a piece sends the code after it to the section
// of its second symbol, a label that ends the piece takes the code back to
// the procedure's section, where it goes on from where the piece began. The
// procedure's jmp over the piece is not written; the jumps between the
// parts are relocated. The ELF object (readelf, objdump) links with a C
// driver that runs under qemu-i386.
#include "cgtest/support.h"

#include "driver/options.h"
#include "objout/elf_writer.h"
#include "objout/emit.h"
#include "objout/emit_lines.h"
#include "objout/listing.h"
#include "objout/object_writer.h"
#include "objout/omf_writer.h"
#include "select/insn.h"
#include "select/source_lines.h"
#include "symbols/symbol.h"
#include "tool_output.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

class OwnSectionPieces : public ::testing::Test {
protected:
  void SetUp() override {
    cgtest::reset_all();
    backend_options.target = 3;
    backend_options.object_wanted = true;
    dir_ = cgtest::temp_dir() + "/own_section_pieces";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    for (MachInsn *m = proc_head; m != nullptr; m = m->next)
      m->mem = nullptr; // the operands are the test's
    mi_list_free();
    object_writer = nullptr;
    lst_reset();
    cgtest::reset_all();
  }

  IlSymbol *symbol(const char *name, uint8_t storage_class) {
    IlSymbol &s = symbols_.emplace_back();
    s.name = name;
    s.name_length = static_cast<uint16_t>(std::strlen(name));
    s.storage_class = storage_class;
    return &s;
  }
  // A public procedure with a section of its own, or a piece's symbol, in
  // the code segment as the W-code reader places them.
  IlSymbol *own(const char *name, uint8_t storage_class) {
    IlSymbol *s = symbol(name, storage_class);
    s->flags = SYM_COMMUNAL;
    s->segment = 1;
    s->alignment = 4;
    s->ext_kind = EXT_PROC;
    s->ext = &procs_.emplace_back();
    s->proc()->linkage = 31;
    return s;
  }
  IlSymbol *label(const char *name, bool starts = false, bool ends = false) {
    IlSymbol *s = symbol(name, 92);
    LabelExt &l = labels_.emplace_back();
    l.starts_piece = starts;
    l.ends_piece = ends;
    s->ext_kind = EXT_LABEL;
    s->ext = &l;
    return s;
  }
  MemOperand *target(IlSymbol *s) { return &mems_.emplace_back(MemOperand{s, 0, nullptr}); }
  // The instructions from here on belong to source line n.
  static void line(uint32_t n) { cg_note_source_line(0, n, 0, 0); }

  static MachInsn *reg_imm(int16_t op, int32_t value) {
    MachInsn *m = mi_append(op);
    m->kind1 = K_IMM;
    m->imm = value;
    m->kind2 = K_REG;
    m->hw2 = HW_EAX;
    m->dest = 1;
    m->size = 4;
    return m;
  }
  MachInsn *jump(int16_t op, IlSymbol *to) {
    MachInsn *m = mi_append(op);
    m->kind2 = K_LABEL;
    m->mem = target(to);
    return m;
  }
  MachInsn *place(IlSymbol *l, IlSymbol *piece = nullptr) {
    MachInsn *m = mi_append(I_LAB);
    m->ref1 = l;
    if (piece != nullptr)
      m->mem = target(piece);
    return m;
  }

  // pc_f: eax = eax < 0 ? 100 - eax : eax + 1, the negative case in the
  // piece pc_f_cold:
  //   cmp eax, 0; jl cold; add eax, 1; jmp done
  //   cold (starts the piece): neg eax; add eax, 100; jmp done
  //   done (ends the piece): ret
  // With `second`, the negative case goes on in a second piece (pc_f_tail),
  // started inside the first: cold: neg eax; add eax, 100; jmp tail; tail
  // (starts a piece): sub eax, 3; jmp done. The end of a piece started in a
  // piece takes the code back to the procedure's section too.
  void emit_procedure(bool second) {
    IlSymbol *f = own("pc_f", 10);
    IlSymbol *cold = label("cold", true);
    IlSymbol *done = label("done", false, true);
    MachInsn *p = mi_append(I_PROC);
    p->ref1 = f;
    line(11);
    reg_imm(I_CMP, 0)->dest = 0;
    jump(I_JL, cold);
    reg_imm(I_ADD, 1);
    jump(I_JMP, done);
    place(cold, own("pc_f_cold", 14));
    line(12);
    MachInsn *neg = mi_append(I_NEG);
    neg->kind2 = K_REG;
    neg->hw2 = HW_EAX;
    neg->dest = 1;
    neg->size = 4;
    reg_imm(I_ADD, 100);
    if (second) {
      IlSymbol *tail = label("tail", true);
      jump(I_JMP, tail);
      place(tail, own("pc_f_tail", 14));
      reg_imm(I_SUB, 3);
    }
    jump(I_JMP, done);
    place(done);
    line(13);
    mi_append(I_RET);
    mi_append(I_ENDP)->ref1 = f;
  }

  std::string write_object(bool second, const std::string &listing = "") {
    std::string obj = dir_ + (second ? "/two.o" : "/one.o");
    std::unique_ptr<ObjectWriter> w = elf_writer_create(obj.c_str());
    object_writer = w.get();
    emit_into(*w, second, listing);
    w.reset();
    object_writer = nullptr;
    return obj;
  }

  // The same as an OMF object: the procedure and each piece have records
  // of their own.
  std::string write_omf_object(bool second) {
    backend_options.target = 1;
    std::string obj = dir_ + (second ? "/two.obj" : "/one.obj");
    std::filesystem::create_directories(dir_ + "/tmp");
    backend_files.temp_directory = dir_ + "/tmp";
    auto w = std::make_unique<OmfWriter>();
    w->beginObject(obj.c_str());
    for (int32_t section : {1, 2, 4})
      w->openSectionBuffer(section, 300, nullptr);
    object_writer = w.get();
    emit_into(*w, second, "");
    w.reset();
    object_writer = nullptr;
    backend_options.target = 3;
    return obj;
  }

  void emit_into(ObjectWriter &w, bool second, const std::string &listing) {
    if (backend_options.line_numbers) {
      w.declareDebugSections();
      w.declareSourceFile(0, 5, "f.pli");
    }
    if (!listing.empty()) {
      lst_open_primary(listing.c_str());
      lst_select_writers();
    }
    emit_procedure(second);
    // The unit's procedures are known to the writer before any code, as
    // the W-code reader declares them.
    for (IlSymbol &symbol : symbols_)
      if (symbol.ext_kind == EXT_PROC)
        w.declareSymbol(1, &symbol);
    emit_procedure_object();
    if (!listing.empty())
      lst_append_temp_primary();
    emit_finish_unit(w);
    for (MachInsn *m = proc_head; m != nullptr; m = m->next)
      m->mem = nullptr;
    mi_list_free();
  }

  // Links obj with a driver that calls pc_f with eax = x for each x and
  // prints the results.
  std::string run(const std::string &obj) {
    std::string driver = dir_ + "/driver.c";
    std::ofstream(driver)
        << "#include <stdio.h>\n"
           "static int f(int x) {\n"
           "  int r;\n"
           "  __asm__ volatile(\"call pc_f\" : \"=a\"(r) : \"a\"(x) : \"memory\", "
           "\"cc\");\n"
           "  return r;\n"
           "}\n"
           "int main(void) {\n"
           "  printf(\"%d %d %d\\n\", f(5), f(-3), f(0));\n"
           "  return 0;\n"
           "}\n";
    std::string exe = obj + ".exe";
    exe_ = exe;
    int status = 0;
    // The debug information's abbreviations come with the linked program.
    std::string abbreviations;
    if (backend_options.line_numbers)
      abbreviations =
          std::string(" ") + std::getenv("ORX_SOURCE_DIR") + "/codegen/e2e/abbr_table.s";
    std::string out = tool_output("gcc -m32 -no-pie -g -Wl,-z,noexecstack -o " + exe + " " +
                                      driver + " " + obj + abbreviations + " 2>&1",
                                  &status);
    if (status != 0)
      return "link: " + out;
    return tool_output("qemu-i386 " + exe);
  }

  std::string dir_;
  std::string exe_; // the program run() linked
  std::deque<IlSymbol> symbols_;
  std::deque<ProcExt> procs_;
  std::deque<LabelExt> labels_;
  std::deque<MemOperand> mems_;
};

std::string piece_section_hex(const std::string &obj, const std::string &section) {
  std::string bin = obj + section + ".bin";
  tool_output("objcopy -O binary --only-section=" + section + " " + obj + " " + bin);
  std::ifstream in(bin, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string hex;
  for (unsigned char c : bytes) {
    static const char digits[] = "0123456789abcdef";
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

TEST_F(OwnSectionPieces, APieceGoesToItsOwnSectionAndTheCodeAfterItWhereItBegan) {
  std::string obj = write_object(false, dir_ + "/one.cod");
  EXPECT_EQ(tool_output("eu-elflint --gnu-ld " + obj + " 2>&1"), "No errors\n");
  // The procedure: cmp eax, 0; jl (near, relocated); add eax, 1; ret: the
  // jmp over the piece is not there.
  // The relocated fields hold the target's place in its section less 4.
  EXPECT_EQ(piece_section_hex(obj, ".text.pc_f"), "83f8000f8cfcffffff83c001c3");
  // The piece: neg eax; add eax, 100; jmp done (near, relocated: done lies
  // at 12 in the procedure's section).
  EXPECT_EQ(piece_section_hex(obj, ".text.pc_f_cold"), "f7d883c064e908000000");
  std::string relocations = tool_output("readelf -rW " + obj);
  // jl cold: the piece's start - 4; jmp done: done's place (10) - 4.
  EXPECT_NE(relocations.find("Relocation section '.rel.text.pc_f' at offset"), std::string::npos)
      << relocations;
  EXPECT_NE(relocations.find("R_386_PC32             00000000   .text.pc_f_cold"),
            std::string::npos)
      << relocations;
  EXPECT_NE(relocations.find("R_386_PC32             00000000   .text.pc_f\n"), std::string::npos)
      << relocations;
  std::string disassembly = tool_output("objdump -dr " + obj);
  EXPECT_NE(disassembly.find("R_386_PC32\t.text.pc_f_cold"), std::string::npos) << disassembly;
  // The piece's symbol names its section's start.
  std::string symbols = tool_output("readelf -sW " + obj);
  EXPECT_NE(symbols.find("FUNC    LOCAL  DEFAULT    "), std::string::npos) << symbols;
  EXPECT_NE(symbols.find("pc_f_cold"), std::string::npos) << symbols;
  EXPECT_EQ(run(obj), "6 103 1\n");
  // The listing shows the code as the walk met it, the jmp over the piece
  // without bytes, and names the piece's symbol at the label that starts it.
  std::ifstream in(dir_ + "/one.cod", std::ios::binary);
  std::string listing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(listing.find("\tpublic pc_f_cold\r\n"), std::string::npos) << listing;
  size_t jmp = listing.find("\tjmp\t");
  ASSERT_NE(jmp, std::string::npos) << listing;
  EXPECT_EQ(listing.rfind("\r\n", jmp) + 2, jmp - 34) << listing; // 34 blanks, no bytes
}

TEST_F(OwnSectionPieces, APieceStartedInAPieceReturnsToTheProcedure) {
  std::string obj = write_object(true);
  EXPECT_EQ(tool_output("eu-elflint --gnu-ld " + obj + " 2>&1"), "No errors\n");
  EXPECT_EQ(piece_section_hex(obj, ".text.pc_f"), "83f8000f8cfcffffff83c001c3");
  // jmp tail: the second piece's start - 4.
  EXPECT_EQ(piece_section_hex(obj, ".text.pc_f_cold"), "f7d883c064e9fcffffff");
  // jmp done: done's place in the procedure's section (12) - 4.
  EXPECT_EQ(piece_section_hex(obj, ".text.pc_f_tail"), "83e803e908000000");
  EXPECT_EQ(run(obj), "6 100 1\n");
}

// The OMF object of the same procedures: a COMDAT record for the procedure
// and one for each piece, with the bytes and the fixed-up fields of the ELF
// object's sections (omfdump and readelf).
TEST_F(OwnSectionPieces, OmfRecordsHoldTheSectionsOfTheElfObject) {
  for (bool second : {false, true}) {
    std::string elf = write_object(second);
    symbols_.clear();
    procs_.clear();
    labels_.clear();
    mems_.clear();
    std::string omf = write_omf_object(second);
    std::string script = dir_ + "/compare.py";
    std::ofstream(script) << R"(import subprocess, sys
sys.path.insert(0, sys.argv[3])
import omfdump
records = omfdump.decode(open(sys.argv[1], "rb").read())
for name in sys.argv[4:]:
    image, omf_fields = omfdump.comdat_image(records, name)
    text = subprocess.run(["objcopy", "-O", "binary", "--only-section=.text." + name, sys.argv[2],
                           "/dev/stdout"], capture_output=True, check=True).stdout
    fields = []
    inside = False
    for line in subprocess.run(["readelf", "-rW", sys.argv[2]], capture_output=True, text=True,
                               check=True).stdout.splitlines():
        if line.startswith("Relocation section"):
            inside = line.split("'")[1] == ".rel.text." + name
            continue
        f = line.split()
        if inside and len(f) >= 3 and f[2].startswith("R_386_"):
            fields.append((int(f[0], 16), 4))
    def masked(b):
        b = bytearray(b)
        for at, size in fields:
            b[at:at + size] = bytes(size)
        return bytes(b)
    assert sorted(omf_fields) == sorted(fields), (name, omf_fields, fields)
    assert masked(image) == masked(text), (name, image.hex(), text.hex())
print("same")
)";
    std::string names = second ? "pc_f pc_f_cold pc_f_tail" : "pc_f pc_f_cold";
    std::string out =
        tool_output("python3 " + script + " " + omf + " " + elf + " " +
                    std::getenv("ORX_SOURCE_DIR") + "/tools/omfdump " + names + " 2>&1");
    EXPECT_EQ(out, "same\n") << second << "\n"
                             << tool_output("python3 " +
                                            std::string(std::getenv("ORX_SOURCE_DIR")) +
                                            "/tools/omfdump/omfdump.py " + omf);
    symbols_.clear();
    procs_.clear();
    labels_.clear();
    mems_.clear();
  }
}

// With line-number tables each piece has its line range, the procedure's
// goes on after the piece: addr2line of the linked program finds line 12 at
// the piece's start and line 13 at done, in the procedure's section.
TEST_F(OwnSectionPieces, EachPieceHasItsLines) {
  backend_options.line_numbers = true;
  std::string obj = write_object(false);
  EXPECT_EQ(run(obj), "6 103 1\n");
  uint32_t f = nm_address(exe_, "pc_f"), cold = nm_address(exe_, "pc_f_cold");
  ASSERT_NE(f, 0u);
  ASSERT_NE(cold, 0u);
  auto line_at = [&](uint32_t address) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", address);
    std::string out = tool_output("addr2line -e " + exe_ + " " + hex);
    return out.substr(out.rfind(':') + 1);
  };
  EXPECT_EQ(line_at(f), "11\n");
  EXPECT_EQ(line_at(cold), "12\n");
  EXPECT_EQ(line_at(cold + 2), "12\n");
  EXPECT_EQ(line_at(f + 12), "13\n");
}

} // namespace
