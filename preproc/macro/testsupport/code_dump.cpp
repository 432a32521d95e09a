/*
 * Renders compiled macro items as text by walking a chain of code tables. dumpCode frames each
 * item by the length in its head, and describeItem picks the fields to show by opcode. An opcode
 * without a case there goes to builtin, and if that declines it too, the item's bytes are shown in
 * hexadecimal. Fields collects the text in call order, so the order of calls within a case is the
 * order in the dump, and changing a name or an order changes the lines that tests compare.
 */
#include "code_dump.hpp"

#include "macro_code.h"
#include "macro_procedures.h"
#include "macro_storage.h"

#include <cstdio>

namespace pp::macro::test {
namespace {

// Holds a bare pointer to the item and checks no bounds: the item must outlive the object, and
// callers have to keep offsets within it.
class Fields {
public:
  explicit Fields(const uint8_t *item) : item_(item) {}

  const std::string &text() const { return out_; }

  void word(const char *name, int32_t offset) { add(name, std::to_string(get<int32_t>(offset))); }
  void half(const char *name, int32_t offset) { add(name, std::to_string(get<int16_t>(offset))); }
  void byte(const char *name, int32_t offset) { add(name, hex(item_[offset])); }
  void number(const char *name, int32_t value) { add(name, std::to_string(value)); }
  void operand(const char *name, int32_t offset) {
    // An operand is a 4-byte word with its kind in the byte right behind it: word 12 with kind
    // byte 0x0A shows as "12:0A".
    add(name, std::to_string(get<int32_t>(offset)) + ":" + hex(item_[offset + 4]));
  }
  // An empty name makes add leave out the "name=" part, so the value stands alone.
  void result(int32_t offset) { add("", "->" + std::to_string(get<int32_t>(offset))); }
  void location(int32_t offset) {
    // Two adjacent halfwords, table number first: 3 and 40 show as "@3,40".
    add("", "@" + std::to_string(get<int16_t>(offset)) + "," +
                std::to_string(get<int16_t>(offset + 2)));
  }
  // The range excludes TO, so a TO at or below FROM adds nothing.
  void raw(int32_t from, int32_t to) {
    for (int32_t at = from; at < to; ++at)
      add("", hex(item_[at]));
  }
  // Subscripts and a substring after a fixed part, as their flags say; answers the end.
  int32_t extensions(int32_t at, uint8_t flags) {
    // Subscripts lie before the substring, so AT has to move past the count and every operand
    // before substring can read its part. With two subscripts it moves by SUBSCRIPT_COUNT_SIZE + 2
    // * MI_OPERAND; with a count of zero, only by the count field.
    if (flags & AS_SUBSCRIPTS) {
      const int16_t count = get<int16_t>(at);
      add("subscripts", std::to_string(count));
      at += SUBSCRIPT_COUNT_SIZE;
      for (int16_t i = 0; i < count; ++i, at += MI_OPERAND)
        operand("", at);
    }
    if (flags & AS_SUBSTRING)
      at = substring(at);
    return at;
  }
  int32_t substring(int32_t at) {
    // The form bit changes only the label. The second operand sits at the same place either way,
    // and the dump shows it ahead of the start operand.
    add("substring", (item_[at + SB_FORM] & SB_LENGTH) ? "length" : "end");
    operand("", at + SB_SECOND);
    operand("start", at + SB_START);
    return at + SB_SIZE;
  }
  template <class T> T get(int32_t offset) const { return load<T>(item_ + offset); }

private:
  static std::string hex(uint8_t value) {
    // Two digits and the terminating null; a uint8_t never needs more.
    char buffer[3];
    std::snprintf(buffer, sizeof buffer, "%02X", value);
    return buffer;
  }
  void add(const char *name, const std::string &value) {
    // The blank goes in front of each field but the first, so the text has none at either end and
    // describeItem can be joined to other text with a single blank.
    if (!out_.empty())
      out_ += ' ';
    if (*name) {
      out_ += name;
      out_ += '=';
    }
    out_ += value;
  }

  const uint8_t *item_;
  std::string out_;
};

// Answers false without adding anything when it has no case for CODE, which lets describeItem fall
// back to the raw bytes. LENGTH bounds only the counted argument list; the other cases read fixed
// offsets.
bool builtin(uint8_t code, Fields &f, int32_t length) {
  switch (code) {
  case 0xC4:
  case 0xB8:
  case 0xB9:
  case 0xC0:
  case 0xC1:
  case 0xD2:
    f.result(BR_RESULT);
    return true;
  case 0xB3:
  case 0xC6:
  case 0xC5:
  case 0xC2:
  case 0xBF:
  case 0xB2:
  case 0xB7:
  case 0xB6:
  case 0xA4:
  case 0x74:
  case 0xD3:
  case 0xA3:
  case 0xC8:
  case 0xC9:
  case 0xC7:
  case 0xA1:
    f.byte("flags", BS_FLAGS);
    f.result(BS_RESULT);
    if (f.get<uint8_t>(BS_FLAGS) & BS_SUBSTRING_FOLLOWS)
      f.substring(BS_SUBSTRING);
    return true;
  case 0xB5:
  case 0xBA:
  case 0xBB:
  case 0xBE:
  case 0xCA:
    f.result(B1_RESULT);
    f.operand("", B1_ARGUMENT);
    return true;
  case 0xBD:
    f.byte("flags", CH_FLAGS);
    f.result(CH_RESULT);
    f.operand("", CH_VALUE);
    f.operand("width", CH_WIDTH);
    return true;
  case 0xBC:
    f.result(RP_RESULT);
    f.operand("", RP_STRING);
    f.operand("count", RP_COUNT);
    return true;
  case 0xC3:
  case 0xD0:
    f.result(IX_RESULT);
    f.operand("", IX_STRING);
    f.operand("", IX_SECOND);
    f.operand("start", IX_START);
    return true;
  case 0xA2:
    f.result(SU_RESULT);
    f.byte("flags", SU_FLAGS);
    f.operand("", SU_STRING);
    f.operand("start", SU_START);
    f.operand("length", SU_LENGTH);
    return true;
  case 0xD1:
    f.byte("count", TR_COUNT);
    f.result(TR_RESULT);
    // Three arguments are shown whatever the count byte holds.
    for (int32_t i = 0; i < 3; ++i)
      f.operand("", TR_ARGUMENTS + MI_OPERAND * i);
    return true;
  case 0xCB:
  case 0xCC:
  case 0xCD:
    f.result(DM_RESULT);
    f.operand("dimension", DM_DIMENSION);
    f.word("entry", DM_ENTRY);
    return true;
  case 0xCE:
  case 0xCF: {
    f.result(MM_RESULT);
    const int16_t n = f.get<int16_t>(MM_COUNT);
    f.half("n", MM_COUNT);
    // Stops at the count or at the last operand that fits whole in the item, whichever comes
    // first. With n=5 in an item that has room for two operands, the dump shows "n=5" and two
    // operands. A negative count shows none.
    for (int32_t i = 0; i < n && MM_ARGUMENTS + MI_OPERAND * (i + 1) <= length; ++i)
      f.operand("", MM_ARGUMENTS + MI_OPERAND * i);
    return true;
  }
  case 0xD4:
    f.result(MK_RESULT);
    f.word("data", MK_DATA);
    return true;
  case OP_ITEM:
  case OP_ITEMCOUNT:
    f.result(IT_RESULT);
    f.operand("", IT_LIST);
    f.operand("number", IT_NUMBER);
    return true;
  default:
    return false;
  }
}

} // namespace

// The length from the item's head limits the counted word lists, the optional step and the raw
// bytes. Other fields are read on the strength of the opcode alone, so ITEM must point to a
// complete item.
std::string describeItem(const uint8_t *item) {
  Fields f(item);
  const uint8_t opcode = item[MI_OPCODE];
  const int32_t length = f.get<int16_t>(MI_LENGTH);
  switch (opcode) {
  case OP_JUMP_TRUE:
  case OP_JUMP_FALSE:
    f.operand("", JC_CONDITION);
    f.location(JC_TABLE);
    break;
  case OP_GOTO:
    f.byte("flags", GO_FLAGS);
    // The resolved flag decides how the bytes are read: as a code location when set, as a label
    // word when not.
    if (item[GO_FLAGS] & GO_RESOLVED)
      f.location(GO_TABLE);
    else
      f.word("label", GO_LABEL);
    break;
  case OP_EQ:
  case OP_LT:
  case OP_GT:
  case OP_NE:
  case OP_LE:
  case OP_GE:
  case OP_CONCATENATE:
  case OP_ADD:
  case OP_SUBTRACT:
  case OP_MULTIPLY:
  case OP_DIVIDE:
  case OP_REMAINDER:
    f.operand("", BI_LEFT);
    f.operand("", BI_RIGHT);
    f.result(BI_RESULT);
    // The opcode does not tell whether a step is there; only an item long enough to hold one has
    // it.
    if (length >= BI_STEP_SIZE)
      f.operand("step", BI_STEP);
    break;
  case OP_NOT:
  case OP_NEGATE:
    f.result(UN_RESULT);
    f.operand("", UN_OPERAND);
    break;
  case OP_OR:
  case OP_AND:
    f.result(LG_RESULT);
    f.operand("", LG_LEFT);
    f.operand("", LG_RIGHT);
    break;
  case OP_TO_CHARACTER:
  case OP_TO_FIXED:
    f.operand("", CV_OPERAND);
    f.result(CV_RESULT);
    break;
  case OP_COPY:
    f.operand("", CP_SOURCE);
    f.operand("->", CP_TARGET);
    break;
  case OP_ASSIGN:
    f.operand("", AS_SOURCE);
    f.word("entry", AS_TARGET);
    f.byte("flags", AS_FLAGS);
    f.extensions(AS_SIZE, item[AS_FLAGS]);
    break;
  case OP_FETCH:
    f.result(FE_RESULT);
    f.byte("kind", FE_KIND);
    f.word("entry", FE_ENTRY);
    f.byte("flags", FE_FLAGS);
    // The end offset that extensions answers is not needed, as nothing is shown after them.
    f.extensions(FE_SIZE, item[FE_FLAGS]);
    break;
  case OP_PARAMETER_INIT:
  case OP_MACLIST:
  case OP_PARAMETER:
    f.word("entry", PA_ENTRY);
    f.byte("kind", PA_KIND);
    f.result(PA_RESULT);
    f.byte("flags", PA_FLAGS);
    if (opcode != OP_PARAMETER_INIT)
      f.extensions(PA_SIZE, item[PA_KIND]);
    break;
  case OP_PROCEDURE: {
    f.byte("flags", PL_FLAGS);
    const int16_t n = f.get<int16_t>(PL_COUNT);
    f.half("n", PL_COUNT);
    // Same bound as for counted operands, with 4-byte words: n=3 and a length of PL_OFFSETS + 8
    // show two words.
    for (int32_t i = 0; i < n && PL_OFFSETS + 4 * (i + 1) <= length; ++i)
      f.word("", PL_OFFSETS + 4 * i);
    break;
  }
  case OP_SCAN:
  case OP_RESCAN:
  case OP_NOSCAN: {
    // The count is a single byte here, so it goes through number; half would take in the byte
    // behind it as well.
    const int32_t n = item[SC_COUNT];
    f.number("n", n);
    for (int32_t i = 0; i < n && SC_ENTRIES + 4 * (i + 1) <= length; ++i)
      f.word("", SC_ENTRIES + 4 * i);
    break;
  }
  case OP_RETURN:
    f.operand("", RT_VALUE);
    f.operand("code", RT_CODE);
    break;
  case OP_LINE_MARKER:
    f.word("source", MI_SOURCE);
    f.word("statement", LM_STATEMENT);
    break;
  case OP_NOTE:
    f.operand("", NT_TEXT);
    f.operand("code", NT_CODE);
    break;
  case OP_ANSWER_COLUMN:
  case OP_ANSWER_SKIP:
  case OP_ANSWER_MSGLEVEL:
  case OP_ANSWER_MESSAGE:
  case OP_ANSWER_TEXT:
    f.operand("", AN_VALUE);
    break;
  case OP_ANSWER_MARGINS:
    f.operand("", AN_LEFT);
    f.operand("", AN_RIGHT);
    break;
  case OP_ANSWER_OPTIONS:
    f.byte("flags", AN_FLAGS);
    break;
  case OP_PROCREF: {
    f.result(PR_RESULT);
    const int16_t count = f.get<int16_t>(PR_COUNT);
    const int32_t n = item[PR_NAME_LENGTH];
    // The name has no terminator to rely on; its length byte says how many bytes to take.
    std::string name(reinterpret_cast<const char *>(item + PR_NAME), static_cast<size_t>(n));
    f.half("count", PR_COUNT);
    // The operands start behind the variable-length name, and the name is put between the fixed
    // fields and them. A second Fields keeps their text apart; as it starts empty, the joining
    // blank has to be added by hand, and only when there are operands.
    Fields tail(item);
    for (int32_t i = 0; i < count; ++i)
      tail.operand("", PR_FIXED_PART + n + MI_OPERAND * i);
    return f.text() + " name=" + name + (tail.text().empty() ? "" : " " + tail.text());
  }
  // These items show no fields, so their dump line ends with the length.
  case OP_OR_SKIP:
  case OP_AND_SKIP:
  case OP_BLOCKANSWER:
  case OP_ANSWER_LINE:
  case OP_ANSWER:
  case OP_ANSWER_END:
  case OP_END:
    break;
  default:
    // An opcode that neither switch handles still appears in the dump, as the bytes from MI_HEAD
    // up to its length.
    if (!builtin(opcode, f, length))
      f.raw(MI_HEAD, length);
    break;
  }
  return f.text();
}

// Table number 0 ends the chain, so a FIRST_TABLE of 0 gives an empty result.
std::vector<std::string> dumpCode(int16_t first_table) {
  std::vector<std::string> lines;
  for (int16_t table = first_table; table != 0;) {
    // The used value is compared with offsets counted from the table's start, not from its first
    // item. A table whose used value is TT_ITEMS adds no lines.
    const int16_t used = load<int16_t>(ZAMKUTR(table, TT_USED));
    for (int32_t offset = TT_ITEMS; offset < used;) {
      const uint8_t *item = ZAMKUTR(table, offset);
      const int16_t length = load<int16_t>(item + MI_LENGTH);
      std::string line = std::to_string(table) + " " + std::to_string(offset) + " " +
                         std::to_string(item[MI_OPCODE]) + " " + std::to_string(length);
      const std::string fields = describeItem(item);
      if (!fields.empty())
        line += " " + fields;
      // Stored before the length is tested, so that a broken item is itself visible in the dump.
      lines.push_back(line);
      if (length <= 0)
        break; // a broken item: nothing after it can be framed
      offset += length;
    }
    // Reached after a broken item too: only the rest of that table is given up, and the walk goes
    // on with the next one.
    table = load<int16_t>(ZAMKUTR(table, TT_NEXT));
  }
  return lines;
}

std::vector<std::string> dumpProcedureCode(int32_t number) {
  return dumpCode(load<int16_t>(procedureEntry(number) + PT_FIRST_CODE_TABLE));
}

} // namespace pp::macro::test
