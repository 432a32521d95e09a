// The listing text: number formats, instruction lines, procedures, segments
// and the trailer.
#include "objout/listing.h"

#include "driver/messages.h"
#include "driver/options.h"
#include "objout/object_writer.h"
#include "objout/segment_tables.h"
#include "select/insn.h"
#include "select/linkage.h"
#include "symbols/static_listing.h"
#include "symbols/symbol.h"

#include <map>
#include <set>
#include <vector>

// Turns machine instructions into assembler listing text. For an instruction, lst_code_columns
// supplies the offset and byte columns, which go through lst_write_code_only, and lst_instruction
// supplies the source text beside them. A procedure's first instruction opens its code segment
// when another or none is open, and its last runs lst_procedure_end, which adds the exception
// words, side tables, 16-bit entry and pending static data. The open segment, label numbers and
// external lists are file-wide state that carries over from one procedure to the next.
// lst_write_trailer then closes the segment and declares the leftover externals, and lst_reset
// clears the state for a new listing.
void lst_write_code_only(const std::string &text);
void lst_reset_streams();

std::string lst_temp_directory() { return backend_files.temp_directory; }

namespace {

// Only lst_begin_segment and lst_end_segment change this while listing, so it matches the segment
// and ends lines already written.
int g_segment = -1; // -1 none open, 0 the default code segment
// Numbers for symbols without a name, given in order of first use. An entry has to stay for the
// whole listing, or a label's definition and its jumps would show different numbers.
std::map<const IlSymbol *, int> g_label_numbers;
// Kept in order of first reference, which is also the order of the trailer's declarations.
std::vector<const IlSymbol *> g_externals;
std::set<const IlSymbol *> g_declared; // externals the head declared
bool g_eib_start_listed = false;
// The exception words the emit phase wrote after the procedure's code
// (source language 8): their offset in the procedure and their bytes.
struct NotedWords {
  uint32_t offset = 0;
  // Holds any alignment fill first, then the two 4-byte words.
  std::vector<uint8_t> bytes;
};
NotedWords g_words;

[[noreturn]] void internal() { msg_cannot_generate(); }

// The listing name of code segment `index` (0: the unit's code segment).
std::string code_segment_name(int index) {
  const std::vector<UserSegment> &code = user_code_segments();
  // Index 0 and an index beyond the table both fall back to the default name, the prefix followed
  // by CODE32.
  if (index > 0 && static_cast<size_t>(index) < code.size())
    return code[static_cast<size_t>(index)].name;
  return backend_options.code_segment_prefix + "CODE32";
}

// The code segment a procedure is listed in.
int listing_segment_of(const IlSymbol *p) { return user_code_index(p->segment); }

const char *size_text(int size) {
  switch (size) {
  case 1:
    return "byte ptr ";
  case 2:
    return "word ptr ";
  case 4:
    return "dword ptr ";
  case 6:
    return "fword ptr ";
  case 8:
    return "qword ptr ";
  case 10:
    return "tbyte ptr ";
  default:
    return "";
  }
}

int register_size(uint8_t hw) {
  switch (hw_class(hw)) {
  case 0:
    return 4;
  case 1:
    // A size of 0 makes size_text return an empty string, so these two registers put no size
    // before the operand.
    return hw == 15 || hw == 16 ? 0 : 2;
  case 2:
    return 1;
  case 3:
    return 10;
  default:
    return hw >= HW_SS && hw <= HW_GS ? 2 : 0;
  }
}

// The size text of a memory operand by the instruction's A and B kinds.
std::string operand_size_text(const MachInsn *m) {
  // Rows are the A kind, columns the B kind. An entry says where the size comes from: 0 no text, 1
  // text for movsx and movzx only, 2 the instruction's size, 3 register A, 4 register A or the
  // source size of a widening move, 5 register B, higher values a dword.
  static const uint8_t table[6][17] = {{0, 2, 0, 2, 0, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
                                       {2, 2, 7, 2, 6, 5, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
                                       {0, 7, 0, 7, 0, 5, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7},
                                       {0, 6, 0, 6, 0, 0, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6, 6},
                                       {2, 2, 7, 2, 6, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
                                       {0, 3, 0, 4, 0, 4, 1, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4}};
  // Kinds outside the table are looked up as 0, which keeps the index in range.
  uint8_t a = m->kind1 <= 5 ? m->kind1 : 0;
  uint8_t b = m->kind2 <= 16 ? m->kind2 : 0;
  bool widening = m->op == I_MOVSX || m->op == I_MOVZX;
  int size = 0;
  switch (table[a][b]) {
  case 0:
    return "";
  case 1:
    if (!widening)
      return "";
    size = m->size;
    break;
  case 2:
    size = m->size != 0 ? m->size : 4;
    break;
  case 3:
    size = register_size(m->hw1);
    break;
  case 4:
    // The two sides of a widening move differ in size, so the memory side takes the instruction's
    // size: a movzx from a byte into a 32-bit register has to say byte ptr, not dword ptr.
    size = widening && m->kind2 != K_REG ? m->size : register_size(m->hw1);
    break;
  case 5:
    size = register_size(m->hw2);
    break;
  default:
    size = 4;
  }
  // A widening move without a source size would be ambiguous in the listing, so generation stops
  // here.
  if (size == 0 && widening)
    internal();
  return size_text(size);
}

bool is_code_symbol(const IlSymbol *s) {
  switch (s->storage_class) {
  case 10:
  case 11:
  case 12:
  case 14:
  case 19:
  case 92:
  case 8:
    return true;
  default:
    return false;
  }
}

// The result carries its own sign and can be appended directly to a name or register: 16 gives
// "+010h", -4 gives "-04h", and 0 adds nothing.
std::string displacement(int32_t disp) { return disp == 0 ? "" : lst_format_signed_hex(disp); }

std::string immediate_text(const MachInsn *m) {
  if (m->kind1 == K_IMM) {
    int size = m->size != 0 ? m->size : 4;
    // The value is cut to the operand's width, so that -1 lists as 0ffh for a byte and as
    // 0ffffffffh for a dword. Size 0 counts as a dword.
    uint32_t v = static_cast<uint32_t>(m->imm);
    if (size == 1)
      v &= 0xFF;
    else if (size == 2)
      v &= 0xFFFF;
    return lst_format_hex(v);
  }
  const IlSymbol *s = static_cast<const IlSymbol *>(m->ref1);
  if (s == nullptr)
    return "seg FLAT:DGROUP";
  // Symbols of storage classes 1 and 2 are not named here; the text is the signed displacement
  // alone, empty when that is 0.
  if (s->storage_class == 1 || s->storage_class == 2)
    return displacement(m->imm);
  if (is_code_symbol(s))
    return "offset FLAT: " + lst_symbol_name(s) + displacement(m->imm);
  return "offset FLAT:" + lst_symbol_name(s) + displacement(m->imm);
}

// Sets `named` when the symbol's name is part of the text and leaves it alone otherwise.
// lst_instruction_text uses this to decide whether the name still has to follow as a remark.
std::string memory_text(const MachInsn *m, bool &named) {
  const MemOperand *mem = m->mem;
  const IlSymbol *s = mem != nullptr ? mem->sym : nullptr;
  // The bits are tested in this order and the first one set wins. With none set, no override is
  // shown.
  std::string seg = (m->segment & 0x08)   ? "SS:"
                    : (m->segment & 0x40) ? "FS:"
                    : (m->segment & 0x80) ? "GS:"
                                          : "";
  std::string size = operand_size_text(m);
  int32_t disp = mem != nullptr ? mem->disp : 0;
  uint8_t kind = m->kind2;
  // An address without registers. Without a symbol it is shown unsigned in brackets, so a
  // displacement of -1 reads [0ffffffffh].
  if (kind == K_ABS) {
    if (s == nullptr)
      return seg + size + "[" + lst_format_hex(static_cast<uint32_t>(disp)) + "]";
    named = true;
    if (is_code_symbol(s))
      return seg + "CODE32: " + lst_symbol_name(s) + displacement(disp);
    return seg + size + lst_symbol_name(s) + displacement(disp);
  }
  // The bracket text is built from the parts that the kind's attributes allow. Base ebx, index
  // esi, scale 4 and displacement 16 give [ebx+esi*04h+010h].
  std::string inside = hw_name(m->hw2);
  if (!(operand_kind_attr[kind] & KA_BASE))
    inside.clear();
  if (operand_kind_attr[kind] & KA_INDEX) {
    if (!inside.empty())
      inside += "+";
    inside += hw_name(m->hw_index);
    // This comparison relies on the numbering of the kinds: those from K_BASE_SCALED upwards show
    // a scale.
    if (kind >= K_BASE_SCALED)
      inside += "*" + lst_format_hex(m->scale);
  }
  // Storage classes 1 and 2 keep only registers and displacement in the brackets. `named` then
  // stays false, and the name appears after a semicolon instead.
  bool with_symbol = (operand_kind_attr[kind] & KA_SYMBOL) && s != nullptr &&
                     s->storage_class != 1 && s->storage_class != 2;
  if (with_symbol) {
    named = true;
    if (is_code_symbol(s))
      return seg + size + "[" + inside + "+CODE32:" + lst_symbol_name(s) + displacement(disp) + "]";
    return seg + size + "[" + inside + "+ " + lst_symbol_name(s) + displacement(disp) + "]";
  }
  return seg + size + "[" + inside + displacement(disp) + "]";
}

std::string operand_a(const MachInsn *m) {
  switch (m->kind1) {
  case K_IMM:
  case K_SYMADDR:
    return immediate_text(m);
  case K_REG:
    return hw_name(m->hw1);
  default:
    return "";
  }
}

std::string operand_b(const MachInsn *m, bool &named) {
  switch (m->kind2) {
  case K_NONE:
    return "";
  case K_REG:
    return hw_name(m->hw2);
  case K_LABEL: {
    std::string t;
    if (m->flags_b & MB_SHORT)
      t = "short ";
    if (m->flags_b & MB_FAR)
      t += "far ptr ";
    const IlSymbol *target = m->mem != nullptr ? m->mem->sym : nullptr;
    // A jump or call needs a symbol to print, so a label operand without one stops generation.
    if (target == nullptr)
      internal();
    t += lst_symbol_name(target);
    // The linkage name goes behind a semicolon, so an assembler reads it as a comment.
    if (m->op == I_CALL)
      t += " ; " + std::string(linkage_info(target).name);
    return t;
  }
  // Immediates and symbol addresses are expected as operand A only.
  case K_IMM:
  case K_SYMADDR:
    internal();
  default:
    return memory_text(m, named);
  }
}

// Adds no line end; callers put "\r\n" into the text themselves.
void line(const std::string &text) { lst_write_drain(text.data(), text.size()); }

// Fills the place of the offset and byte columns on rows that have no bytes of their own, so that
// their text lines up with the code rows.
const char *kBlanks34 = "                                  ";

} // namespace

std::string lst_symbol_name(const IlSymbol *s) {
  if (s->name_length != 0)
    return std::string(s->name, s->name_length);
  // The number is computed before the insertion, so the first unnamed symbol becomes @L1. A symbol
  // already in the map keeps its number.
  auto [it, fresh] = g_label_numbers.try_emplace(s, static_cast<int>(g_label_numbers.size() + 1));
  (void)fresh;
  return "@L" + std::to_string(it->second);
}

// Digits are taken from the low end and inserted in front. The loop runs at least once, so 0 gives
// "0h".
std::string lst_format_hex(uint32_t value) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  do {
    s.insert(s.begin(), digits[value & 0xF]);
    value >>= 4;
  } while (value != 0);
  // An assembler number must start with a digit, or 0ffh would read as a name. The zero goes
  // before any nonzero value, so 5 becomes "05h".
  if (s != "0")
    s.insert(s.begin(), '0');
  return s + "h";
}

std::string lst_format_signed_hex(int32_t value) {
  // The negation is done unsigned because the lowest int32_t has no positive counterpart; it comes
  // out as -080000000h.
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  return (value < 0 ? "-" : "+") + lst_format_hex(magnitude);
}

std::string lst_format_hex_fixed(uint32_t value, int size) {
  static const char digits[] = "0123456789abcdef";
  std::string s = "0";
  // Writes two digits a byte, leading zeros kept: 1fh with size 2 gives "0001fh". The size must be
  // at most 4, since a larger one would shift by 32 bits or more.
  for (int i = 2 * size - 1; i >= 0; --i)
    s += digits[(value >> (4 * i)) & 0xF];
  return s + "h";
}

std::string lst_format_db_bytes(const uint8_t *bytes, size_t count, bool all_numeric) {
  std::string t;
  bool quoted = false;
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = bytes[i];
    // The double quote is written as a number because it would end the string. The bytes 41h 42h
    // 0dh 0ah become "AB",0dh,0ah, and with all_numeric set they become 041h,042h,0dh,0ah.
    bool printable = !all_numeric && b >= 32 && b <= 126 && b != '"';
    if (printable) {
      if (!quoted)
        t += t.empty() ? "\"" : ",\"";
      quoted = true;
      t += static_cast<char>(b);
      continue;
    }
    if (quoted)
      t += "\"";
    quoted = false;
    if (!t.empty())
      t += ",";
    t += lst_format_hex(b);
  }
  if (quoted)
    t += "\"";
  return t;
}

namespace {

// An external the code refers to, declared at the end unless the head did.
void note_external(const IlSymbol *s) {
  // A symbol is kept once however often it is referenced, so the trailer declares it once.
  for (const IlSymbol *e : g_externals)
    if (e == s)
      return;
  g_externals.push_back(s);
}

} // namespace

void lst_extrn(const IlSymbol *s) {
  // Sizes other than 2, 4 and 8 are declared as bytes.
  const char *type = s->size == 2   ? ":word"
                     : s->size == 4 ? ":dword"
                     : s->size == 8 ? ":qword"
                                    : ":byte";
  line("\textrn\t" + lst_symbol_name(s) + type + "\r\n");
  // Remembered so that the trailer does not declare the symbol a second time.
  g_declared.insert(s);
}

void lst_extrn_proc(const IlSymbol *s) {
  line("\textrn\t" + lst_symbol_name(s) + ":proc\r\n");
  g_declared.insert(s);
}

namespace {

// Source language 8: the exception words after the code, with their offsets
// and bytes in the code listing.
void list_exception_words(const IlSymbol *p) {
  const ProcExt *e = p->proc();
  if (backend_options.source_language != 8 || e == nullptr || e->exception_item == nullptr)
    return;
  // The last 8 noted bytes are the two words and anything before them is alignment fill. With 11
  // bytes noted at offset 25h, 3 are fill and the words stand at 28h and 2ch. With fewer than 8
  // bytes the lines are listed without columns.
  bool columns = g_words.bytes.size() >= 8;
  auto column = [&](uint32_t offset, const uint8_t *b, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string t;
    for (int i = 7; i >= 0; --i)
      t += digits[(offset >> (4 * i)) & 0xF];
    t += ' ';
    for (size_t i = 0; i < n; ++i) {
      t += digits[b[i] >> 4];
      t += digits[b[i] & 0xF];
      t += ' ';
    }
    // Pads to the width of eight bytes at three characters each. The subtraction is unsigned, so n
    // must not exceed 8.
    t += std::string(24 - 3 * n, ' ');
    lst_write_code_only(t);
  };
  size_t pad = columns ? g_words.bytes.size() - 8 : 0;
  if (columns)
    column(g_words.offset, g_words.bytes.data(), pad);
  line("\talign 04h\r\n");
  const uint8_t *words = g_words.bytes.data() + pad;
  if (columns)
    column(g_words.offset + uint32_t(pad), words, 4);
  line("\tdd " + lst_format_hex(e->exception_flags != 0 ? e->exception_flags : 0xCCBBAAA9u) +
       "\r\n");
  if (columns)
    column(g_words.offset + uint32_t(pad) + 4, words + 4, 4);
  std::string t = "\tdd offset FLAT:" + lst_symbol_name(e->exception_item) + " + " +
                  lst_format_hex(static_cast<uint32_t>(e->exception_offset));
  if (e->exception_flags != 0)
    t += " + 04h; relative offset";
  line(t + "\r\n");
  // Emptied after use, so a later procedure without noted words cannot show these bytes.
  g_words = NotedWords{};
}

// The PL/I exception-table entry of a procedure, in its own segment.
void list_plix_entry(const IlSymbol *p) {
  const ProcExt *e = p->proc();
  std::string segment = backend_options.target == 3 ? ".plix" : "_plix_pet_seg2";
  std::string name = lst_symbol_name(p);
  line(segment + "\tsegment\r\n");
  line("\tdd\toffset FLAT: " + name + "\r\n");
  // Refers to the underscore label that lst_procedure_end writes behind the procedure's code.
  line("\tdd\toffset FLAT: _" + name + "\r\n");
  line("\tdd\t" + lst_format_hex(e != nullptr ? static_cast<uint32_t>(e->exception_word) : 0) +
       "\r\n");
  // The field is 16 bits wide, so only the low half of the size is listed: 12345h becomes 02345h.
  line("\tdw\t" + lst_format_hex(e != nullptr ? e->parm_area_size & 0xFFFF : 0) + "\r\n");
  line("\tdw\t" + lst_format_hex(p->name_length) + "\r\n");
  line("\tdb \t'" + name + "'\r\n");
  line(segment + "\tends\r\n");
}

// The 16-bit entry of a procedure: a procedure of its own in the entry's
// 16-bit segment that jumps to the body.
void list_thunk(const IlSymbol *p) {
  const ProcExt *e = p->proc();
  const IlSymbol *entry = e != nullptr ? e->entry16 : nullptr;
  if (entry == nullptr || object_writer == nullptr || entry->segment <= 0)
    return;
  // Saved first, because lst_end_segment sets g_segment to -1 and the segment has to be reopened
  // afterwards.
  int index = g_segment;
  lst_end_segment();
  uint16_t n = 0;
  const char *text = nullptr;
  object_writer->sectionName(entry->segment, &n, &text);
  std::string segment(text != nullptr ? text : "", n);
  std::string thunk = lst_symbol_name(entry);
  line(segment + "\tsegment\r\n");
  if (entry->storage_class == 10)
    line("\tpublic " + thunk + "\r\n");
  // The far return below, with its 66h prefix in a 16-bit segment, pops a 4-byte offset and then a
  // 4-byte slot for the selector. Pushing ax fills the unused upper half of that slot; without it
  // the stack would be two bytes off.
  line(thunk + " proc\r\n\tpush\tax\r\n\tpush\tseg flat:" +
       code_segment_name(listing_segment_of(p)) + "\r\n");
  line("\tmov\teax, offset flat:" + lst_symbol_name(p) + "\r\n");
  line("\tpush\teax\r\n\tdb\t66h\r\n\tretf\r\n");
  line(thunk + "\tendp\r\n" + segment + "\tends\r\n");
  // If no segment was open before, the procedure's own one is opened.
  lst_begin_segment(index < 0 ? listing_segment_of(p) : index);
}

} // namespace

void lst_procedure_end(const MachInsn *m) {
  const IlSymbol *p = static_cast<const IlSymbol *>(m->ref1);
  // The label must come before the exception words and the endp line, so that it marks the end of
  // the code itself. The table entry written below refers to it.
  if (backend_options.plix_except) {
    lst_write_code_only(kBlanks34);
    line("_" + lst_symbol_name(p) + ":\r\n");
  }
  list_exception_words(p);
  lst_write_code_only(kBlanks34);
  line(lst_symbol_name(p) + "\tendp\r\n");
  if (backend_options.plix_except) {
    // The table entry is a segment of its own, so the code segment is closed around it and then
    // opened again.
    int index = g_segment;
    lst_end_segment();
    list_plix_entry(p);
    lst_begin_segment(index < 0 ? listing_segment_of(p) : index);
  }
  list_thunk(p);
  // Static data made while the procedure was generated follows it.
  if (lst_static_pending()) {
    // The code segment stays closed after the static data; the next I_PROC finds g_segment at -1
    // and opens it again.
    lst_end_segment();
    lst_static_write_pending();
  }
}

// Returns the text without a leading tab or line end. At most one prefix is shown, the first whose
// bit is set.
std::string lst_instruction_text(const MachInsn *m) {
  const InsnInfo &info = insn_table[m->op];
  std::string t;
  if (m->prefix & 0x01)
    t += "rep\t";
  else if (m->prefix & 0x02)
    t += "repe\t";
  else if (m->prefix & 0x04)
    t += "repne\t";
  else if (m->prefix & 0x08)
    t += "lock\t";
  t.append(info.mnemonic, info.mnemonic_len);
  t += "\t";
  bool named = false;
  std::string a = operand_a(m);
  std::string b = operand_b(m, named);
  // The destination is listed first, and `dest` equal to 1 means that it is operand B.
  std::string first = m->dest == 1 ? b : a;
  std::string second = m->dest == 1 ? a : b;
  // With a single operand the other text is empty; moving it forward avoids a leading comma.
  if (first.empty()) {
    first = second;
    second.clear();
  }
  t += first;
  if (!second.empty())
    t += "," + second;
  // A three-operand imul shows its constant even when it is 0, since the operand count would
  // otherwise change. Other instructions show imm2 only when it is nonzero, and a call never does.
  if (m->flags_d & MD_CL_THIRD)
    t += ",cl";
  else if (m->flags_a & MA_THREE_OPERAND && m->op == I_IMUL)
    t += "," + lst_format_hex(static_cast<uint32_t>(m->imm2));
  else if (m->imm2 != 0 && m->op != I_CALL)
    t += "," + lst_format_hex(static_cast<uint32_t>(m->imm2));
  // Names the variable behind an operand that shows only registers and a displacement.
  if (m->mem != nullptr && m->mem->sym != nullptr && !named && m->kind2 != K_LABEL)
    t += ";\t" + lst_symbol_name(m->mem->sym);
  return t;
}

void lst_begin_segment(int index) {
  line(code_segment_name(index) + "\tsegment\r\n");
  // The code's start, named once for the exception-information block.
  if (index == 0 && backend_options.plix_except && !g_eib_start_listed) {
    line("@EIBSTART:\r\n");
    g_eib_start_listed = true;
  }
  g_segment = index;
}

void lst_end_segment() {
  // Makes a repeated call harmless: without an open segment no ends line is written.
  if (g_segment < 0)
    return;
  line(code_segment_name(g_segment) + "\tends\r\n");
  g_segment = -1;
}

// Must be called before the procedure's I_ENDP is listed, as lst_procedure_end uses the bytes.
// They are copied, so the caller's buffer need not outlive the call.
void lst_note_exception_words(uint32_t offset, const uint8_t *bytes, int count) {
  g_words.offset = offset;
  g_words.bytes.assign(bytes, bytes + count);
}

void lst_code_columns(uint32_t offset, int count, const uint8_t *bytes, const MachInsn *m) {
  // Static data listed behind the procedure before closed the code segment:
  // it opens again ahead of this procedure's columns.
  if (m->op == I_PROC) {
    int index = listing_segment_of(static_cast<const IlSymbol *>(m->ref1));
    if (g_segment != index) {
      lst_end_segment();
      lst_begin_segment(index);
    }
  }
  static const char digits[] = "0123456789abcdef";
  auto hex8 = [&](uint32_t v) {
    std::string s;
    for (int i = 7; i >= 0; --i)
      s += digits[(v >> (4 * i)) & 0xF];
    return s;
  };
  if (count == 0) {
    // An aligned label that needed no fill still shows its offset, beside the align line that
    // lst_instruction writes.
    if (m->op == I_LAB && m->imm != 0)
      lst_write_code_only(hex8(offset) + " " + std::string(24, ' '));
    else if (m->op == I_LAB || m->op == I_PROC || m->op == I_ENDP || m->op == I_JMP)
      lst_write_code_only(kBlanks34); // a jmp without bytes: the one over a piece
    return;
  }
  if (m->op == I_ENDP)
    return;
  // For labels and procedures the bytes are the fill in front of them and `offset` lies behind it.
  // Five fill bytes before 20h are therefore listed from 0000001b.
  uint32_t start =
      m->op == I_LAB || m->op == I_PROC ? offset - static_cast<uint32_t>(count) : offset;
  std::string t = hex8(start) + " ";
  int columns = 0;
  // Eight bytes a line: alignment fill before a 16-byte boundary runs longer.
  for (int i = 0; i < count; ++i) {
    // A further row starts with nine blanks, the width of the eight offset digits and their space.
    if (i != 0 && i % 8 == 0) {
      t += "\r\n" + std::string(9, ' ');
      columns = 0;
    }
    t += digits[bytes[i] >> 4];
    t += digits[bytes[i] & 0xF];
    t += ' ';
    columns += 3;
  }
  // Only the last row is padded: ten bytes leave two there, which take 6 characters and get 18
  // blanks. `columns` never exceeds 24, so the unsigned count cannot wrap.
  t += std::string(static_cast<size_t>(24 - columns), ' ');
  lst_write_code_only(t);
}

void lst_instruction(const MachInsn *m) {
  switch (m->op) {
  case I_DB:
  case I_DD:
  case 271:
  case 272:
  case 273: {
    std::string t = std::string("\t") + insn_table[m->op].mnemonic + " \t";
    if (m->kind1 == K_IMM) {
      // The width follows the directive: one byte for I_DB, two for 273 and four for the rest.
      int size = m->op == I_DB ? 1 : m->op == 273 ? 2 : 4;
      t += lst_format_hex_fixed(static_cast<uint32_t>(m->imm), size);
    } else if (m->kind1 == K_SYMADDR) {
      t += immediate_text(m);
    } else {
      internal();
    }
    line(t + "\r\n");
    return;
  }
  case I_DIR:
  case I_EDIR:
  case I_FENCE:
  case I_PLAB:
  case I_BEGEPIL:
  case I_ENDPROL:
    return;
  case I_PARMALIGN:
  case I_PARMCLEANUP:
    // An adjustment of 0 leaves esp as it is and gets no line.
    if (m->imm == 0)
      return;
    line(std::string("\t") + (m->op == I_PARMALIGN ? "sub" : "add") + "\tesp," +
         lst_format_hex(static_cast<uint32_t>(m->imm)) + "\r\n");
    return;
  case I_ENDP:
    lst_procedure_end(m);
    return;
  case I_LAB: {
    const IlSymbol *l = static_cast<const IlSymbol *>(m->ref1);
    // The align line uses up the columns already written for this row, so blanks are needed before
    // the label on the next one.
    if (m->imm != 0) {
      line("\talign " + lst_format_hex(static_cast<uint32_t>(m->imm)) + "\r\n");
      lst_write_code_only(kBlanks34);
    }
    // A label that starts a piece of an own section names the piece's symbol.
    const LabelExt *x = l != nullptr ? l->label() : nullptr;
    if (x != nullptr && x->starts_piece && m->mem != nullptr && m->mem->sym != nullptr) {
      line("\tpublic " + lst_symbol_name(m->mem->sym) + "\r\n");
      lst_write_code_only(kBlanks34);
    }
    line(lst_symbol_name(l) + ":\r\n");
    return;
  }
  case I_PROC: {
    const IlSymbol *p = static_cast<const IlSymbol *>(m->ref1);
    int index = listing_segment_of(p);
    // Normally lst_code_columns has already opened the segment; this check covers a call without
    // it and otherwise does nothing.
    if (g_segment != index) {
      lst_end_segment();
      lst_begin_segment(index);
    }
    line("\r\n");
    if (p->storage_class == 10) {
      lst_write_code_only(kBlanks34);
      line("\tpublic " + lst_symbol_name(p) + "\r\n");
    }
    lst_write_code_only(kBlanks34);
    line(lst_symbol_name(p) + "\tproc ;" + linkage_info(p).name + "\r\n");
    return;
  }
  default:
    break;
  }
  if (insn_is_pseudo(m->op))
    return;
  // Only direct calls to symbols of storage classes 11 and 19 are noted as external procedures;
  // the trailer declares these with :proc.
  if (m->op == I_CALL && m->kind2 == K_LABEL && m->mem != nullptr && m->mem->sym != nullptr &&
      (m->mem->sym->storage_class == 11 || m->mem->sym->storage_class == 19))
    note_external(m->mem->sym);
  // External data that the code part made (run-time items such as
  // "__tls_index") was never in the head's declarations.
  if (m->mem != nullptr && m->mem->sym != nullptr && m->mem->sym->storage_class == 6)
    note_external(m->mem->sym);
  // An external's address can also be an immediate operand, which the check of the memory operand
  // does not see.
  if (m->kind1 == K_SYMADDR && m->ref1 != nullptr &&
      static_cast<const IlSymbol *>(m->ref1)->storage_class == 6)
    note_external(static_cast<const IlSymbol *>(m->ref1));
  line("\t" + lst_instruction_text(m) + "\r\n");
}

void lst_write_trailer() {
  if (backend_options.plix_except) {
    // The end of the code, for the exception-information block.
    if (g_segment != 0) {
      // Both block labels have to be in segment 0. If that segment was never open, opening it here
      // writes @EIBSTART too, so the references below have a target.
      lst_end_segment();
      lst_begin_segment(0);
    }
    line("@EIBEND:\r\n");
  }
  lst_end_segment();
  if (backend_options.plix_except) {
    line("VUX2\tsegment\r\n@EIB\tdd\toffset FLAT:@EIBSTART\r\n\tdd\toffset FLAT:@EIBEND\r\n");
    line("\tdd\t" + lst_format_hex(backend_options.exception_info_value) + "\r\nVUX2\tends\r\n");
  }
  for (const IlSymbol *e : g_externals)
    if (g_declared.count(e) == 0) {
      // Storage class 6 is data and is declared with its size; whatever else was noted came from a
      // call.
      if (e->storage_class == 6)
        lst_extrn(e);
      else
        lst_extrn_proc(e);
    }
  g_externals.clear();
  g_declared.clear();
  lst_free_static_lists();
  // The end line names the program's entry point only when there is one with a name.
  if (entry_proc != nullptr && entry_proc->name_length != 0)
    line("end\t" + lst_symbol_name(entry_proc) + "\r\n");
  else
    line("end\r\n");
  // The text is flushed before the sources are closed, because closing them can end in an I/O
  // failure.
  lst_flush();
  lst_close_sources();
}

// Writes no closing lines for a segment that is still open; it only forgets it.
void lst_reset() {
  g_segment = -1;
  g_eib_start_listed = false;
  g_words = NotedWords{};
  // The map and both lists hold symbol addresses. Left in place, they could match unrelated
  // symbols of the next unit that happen to get the same addresses.
  g_label_numbers.clear();
  g_externals.clear();
  g_declared.clear();
  lst_close_sources();
  lst_reset_streams();
}
