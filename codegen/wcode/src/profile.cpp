// Record layouts of the W-code profile.
#include "wcode/profile.h"

#include <array>
#include <charconv>
#include <string>

namespace wcp {
namespace {

using K = FieldKind;

// A field's position in its array is its identity: field_index answers it and WS entries refer to
// it, so inserting or moving an entry renumbers those behind it. Offsets count from the start of
// the record. Every layout starts at 4, right behind the header, which is all that a form without
// fields, such as plain, consists of.
#define FIELDS(name, ...) const Field name[] = {__VA_ARGS__}
// The -1 says that the field has no partner. It cannot be 0, which is a valid index: that of the
// first field.
#define F(n, o, w, k)                                                                              \
  Field { n, o, w, K::k, -1, false }
// Differs from F in the closing flag alone. It marks immediates, sizes and offsets, and one Symbol
// field, the sym of d68.
#define FS(n, o, w, k)                                                                             \
  Field { n, o, w, K::k, -1, true }
// A text is stored as a four-byte offset, and its length is a separate field. `pair` is the index
// of that length field in the same array, not a byte offset: in f_source the fields are file 0,
// pad 1, namelen 2 and name 3, so name gives 2.
#define WS(n, o, pair)                                                                             \
  Field { n, o, 4, K::WsOffset, pair, false }

// The length may stand behind its offset: block is field 2 and blen field 3. Code walking the
// fields in order must therefore follow the pair index and not assume that the length came first.
FIELDS(f_control, F("sub", 4, 2, Number), F("pad", 6, 2, Number), WS("block", 8, 3),
       F("blen", 12, 4, WsLength));
// The pair of name is 10, as ten fields stand before namelen. The last field ends at 32 + 4 = 36,
// the fixed size kForms gives form 15.
FIELDS(f_declare, F("sym", 4, 4, Symbol), FS("size", 8, 4, Number), F("owner", 12, 4, Symbol),
       F("attr", 16, 4, Number), F("sattr", 20, 4, Number), F("dtype", 24, 1, DataType),
       F("class", 25, 1, Number), F("align", 26, 1, Number), F("seg", 27, 1, Number),
       F("pad", 28, 2, Number), F("namelen", 30, 2, WsLength), WS("name", 32, 10));
// The last field is one byte at 36 while form 16 is 40 bytes long: fixed sizes are multiples of 4,
// and bytes 37 to 39 have no field.
FIELDS(f_type, F("word", 4, 4, Number), F("pad8", 8, 4, Number), F("pad12", 12, 4, Number),
       F("type", 16, 4, Type), F("size", 20, 4, Number), F("flags", 24, 4, Number),
       F("value1", 28, 4, Number), F("value2", 32, 4, Number), F("dtype", 36, 1, DataType));
FIELDS(f_alias, F("index", 4, 4, Number), F("count", 8, 2, Count), F("pad", 10, 2, Number));
// The fields end at byte 25, but the bytes that follow the fixed part start at 28, so a tail has
// to be found through the form's tail offset and not from the end of the last field.
FIELDS(f_initial, F("sym", 4, 4, Symbol), F("length", 8, 4, Number), F("offset", 12, 4, Number),
       F("item", 16, 4, Symbol), F("pad", 20, 4, Number), F("dtype", 24, 1, DataType));
FIELDS(f_constant, F("sym", 4, 4, Symbol), F("length", 8, 4, Number), F("count", 12, 4, Number),
       F("dtype", 16, 1, DataType), F("flag", 17, 1, Number), F("pad", 18, 2, Number));
// Unlike f_constant this layout has no length or count field; the data type is all it says about
// the bytes in its tail.
FIELDS(f_constant_short, F("sym", 4, 4, Symbol), F("dtype", 8, 1, DataType));
FIELDS(f_source, FS("file", 4, 4, Number), F("pad", 8, 2, Number), F("namelen", 10, 2, WsLength),
       WS("name", 12, 2));
FIELDS(f_entry, F("sym", 4, 4, Symbol), F("type", 8, 4, Type), F("alias", 12, 4, Number),
       F("linkage", 16, 1, Number), F("level", 17, 1, Number), F("parms", 18, 2, Number),
       F("pad20", 20, 4, Number), F("pad24", 24, 4, Number), F("ralias", 28, 4, Number));
FIELDS(f_initial_label, F("sym", 4, 4, Symbol));
// The symbol, size, owner, namelen and name lie where f_declare has them, but the attributes do
// not: sattr is at 24 here and at 20 there, dtype at 28 and not 24. The two layouts cannot stand
// in for each other.
FIELDS(f_member, F("sym", 4, 4, Symbol), FS("size", 8, 4, Number), F("owner", 12, 4, Symbol),
       FS("offset", 16, 4, Number), F("alias", 20, 4, Number), F("sattr", 24, 4, Number),
       F("dtype", 28, 1, DataType), F("pad", 29, 1, Number), F("namelen", 30, 2, WsLength),
       WS("name", 32, 8));
FIELDS(f_extname, F("sym", 4, 4, Symbol), F("pad", 8, 2, Number), F("namelen", 10, 2, WsLength),
       WS("name", 12, 2));

// Operator forms.
FIELDS(o2, FS("v1", 4, 4, Number));
FIELDS(o3, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number));
FIELDS(o4, F("dtype", 4, 2, DataType), F("pad", 6, 2, Number));
FIELDS(o5, FS("word", 4, 4, Number), F("byte", 8, 1, Number));
FIELDS(o6, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), F("dtype", 12, 2, DataType),
       F("size", 14, 2, Number));
FIELDS(o7, F("label", 4, 4, Label), F("kind", 8, 2, Number));
// v2 is only two bytes wide, yet the form is 12 bytes long; bytes 10 and 11 have no field.
FIELDS(o8, FS("v1", 4, 4, Number), FS("v2", 8, 2, Number));
FIELDS(o9, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), FS("v3", 12, 4, Number));
FIELDS(o10, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), FS("v3", 12, 4, Number),
       F("attach", 16, 4, Number), FS("size", 20, 4, Number));
// Two texts share this form and their lengths lie in the opposite order: text at 16 takes its
// length from byte 30 (field 7), text2 at 36 from byte 28 (field 6). Exchanging the two indexes
// would give each text the other's length.
FIELDS(o11, F("d4", 4, 4, Number), F("d8", 8, 4, Number), F("d12", 12, 4, Number),
       WS("text", 16, 7), F("d20", 20, 4, Number), F("d24", 24, 4, Number),
       F("text2len", 28, 2, WsLength), F("textlen", 30, 2, WsLength), F("d32", 32, 4, Number),
       WS("text2", 36, 6));
FIELDS(o13, F("sym", 4, 4, Symbol), F("type", 8, 4, Type), FS("offset", 12, 4, Number));
FIELDS(o14, F("sym", 4, 4, Symbol), F("type", 8, 4, Type), FS("offset", 12, 4, Number),
       FS("byte", 16, 1, Number));
FIELDS(o18, F("sym", 4, 4, Symbol));
FIELDS(o19, F("sym", 4, 4, Symbol), FS("byte", 8, 1, Number));
FIELDS(o21, F("callee", 4, 4, Symbol), F("args", 8, 2, Number), F("h10", 10, 2, Number),
       FS("v1", 12, 4, Number));
// Begins exactly as o21 does, so the callee, argument count and v1 are found at the same offsets
// in both call forms; the two symbols at 16 and 20 are the addition.
FIELDS(o46, F("callee", 4, 4, Symbol), F("args", 8, 2, Number), F("h10", 10, 2, Number),
       FS("v1", 12, 4, Number), F("written", 16, 4, Symbol), F("read", 20, 4, Symbol));
FIELDS(o26, F("h4", 4, 2, Number), FS("b6", 6, 1, Number), F("b7", 7, 1, Number));
FIELDS(o30, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), FS("v3", 12, 4, Number),
       F("attach", 16, 4, Number));
FIELDS(o33, F("v1", 4, 2, Number), F("v2", 6, 2, Number));
// The length field is called size here, and textlen, namelen or blen elsewhere, which is why the
// pair is an index and not derived from a name.
FIELDS(o34, F("v1", 4, 2, Number), F("v2", 6, 2, Number), F("pad", 8, 2, Number),
       F("size", 10, 2, WsLength), WS("text", 12, 3));
FIELDS(o35, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), FS("v3", 12, 4, Number),
       F("pad", 16, 2, Number), F("size", 18, 2, WsLength), WS("text", 20, 4));
FIELDS(o36, F("sym", 4, 4, Symbol), FS("offset", 8, 4, Number));
FIELDS(o38, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), FS("v3", 12, 4, Number),
       F("w16", 16, 4, Number), F("pad", 20, 2, Number), F("textlen", 22, 2, WsLength),
       WS("text", 24, 5));
FIELDS(o40, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), FS("v3", 12, 4, Number),
       F("attach", 16, 4, Number), FS("v4", 20, 4, Number), FS("size", 24, 4, Number));
FIELDS(o41, FS("v1", 4, 4, Number), FS("v2", 8, 4, Number), F("pad", 12, 2, Number),
       F("size", 14, 2, WsLength), WS("text", 16, 3));
FIELDS(o42, F("w4", 4, 4, Number), F("w8", 8, 4, Number), F("w12", 12, 4, Number),
       F("w16", 16, 4, Number), F("w20", 20, 4, Number), F("pad", 24, 2, Number),
       F("textlen", 26, 2, WsLength), WS("text", 28, 6));
FIELDS(o43, FS("v1", 4, 4, Number), F("dtype", 8, 1, DataType), FS("v2", 9, 1, Number),
       F("size", 10, 1, Number), F("pad", 11, 1, Number));
// The three halfwords at 16, 18 and 20 follow the order of the three labels at 4, 8 and 12.
FIELDS(o44, F("below", 4, 4, Label), F("equal", 8, 4, Label), F("above", 12, 4, Label),
       F("kbelow", 16, 2, Number), F("kequal", 18, 2, Number), F("kabove", 20, 2, Number),
       F("pad", 22, 2, Number));

// Debug operators. Form 11: word 4 the type number the operator defines (0
// for members), word 8 the type it refers to, name at 16 with its length at
// 30, the class-extension name at 36 with its length at 28 (operators 56, 70,
// 110); the words at 12, 20, 24 and 32 by operator.
#define DESCR(name, w4, w8, w12, w20, w24, w32, text, text2len, text2)                             \
  FIELDS(name, F(w4, 4, 4, Number), F(w8, 8, 4, Number), FS(w12, 12, 4, Number), WS(text, 16, 7),  \
         FS(w20, 20, 4, Number), F(w24, 24, 4, Number), F(text2len, 28, 2, WsLength),              \
         F("namelen", 30, 2, WsLength), FS(w32, 32, 4, Number), WS(text2, 36, 6))
// These layouts differ in field names alone. Offsets, widths, flags and pair indexes all come from
// DESCR, so a change there reaches every operator described this way, while a lookup by name has
// to use the name that belongs to the operator: byte 12 is elemsize for 55 but size for 56.
DESCR(d55, "type", "ref", "elemsize", "low", "attr", "high", "text", "text2len", "text2");
// Used for operators 56, 70 and 110 alike, so a renamed field changes all three.
DESCR(d56, "type", "d8", "size", "exta", "attr", "extb", "name", "extlen", "extname");
DESCR(d57, "type", "ref", "d12", "d20", "attr", "d32", "text", "text2len", "text2");
DESCR(d58, "type", "dtype", "size", "subcode", "attr", "value", "text", "text2len", "text2");
DESCR(d69, "type", "count", "size", "low", "attr", "high", "name", "text2len", "text2");
DESCR(d71, "type", "ref", "d12", "d20", "d24", "d32", "name", "text2len", "text2");
DESCR(d72, "type", "ref", "count", "ref2", "attr", "d32", "text", "text2len", "text2");
DESCR(d101, "d4", "d8", "value", "d20", "d24", "d32", "name", "text2len", "text2");
DESCR(d104, "d4", "ref", "d12", "d20", "attr", "d32", "name", "text2len", "text2");
DESCR(d109, "d4", "ref", "protection", "offset", "attr", "d32", "text", "text2len", "text2");
DESCR(d111, "d4", "d8", "protection", "static", "attr", "d32", "name", "text2len", "text2");
DESCR(d112, "d4", "ref", "protection", "kind", "attr", "value", "name", "text2len", "text2");
DESCR(d113, "d4", "ref", "protection", "d20", "attr", "d32", "text", "text2len", "text2");
DESCR(d114, "d4", "ref", "d12", "d20", "attr", "d32", "name", "text2len", "text2");
DESCR(d115, "type", "ref", "class", "third", "attr", "d32", "text", "text2len", "text2");
#undef DESCR
// Operator 68, a declaration: the storage class at byte 8 is what the scope
// placement reads (1: automatic).
FIELDS(d68, F("type", 4, 4, Number), F("class", 8, 1, Number), F("flags", 9, 1, Number),
       F("backlink", 10, 2, Number), FS("sym", 12, 4, Symbol), WS("name", 16, 9),
       F("classtype", 20, 4, Number), F("d24", 24, 4, Number), F("text2len", 28, 2, WsLength),
       F("namelen", 30, 2, WsLength), F("d32", 32, 4, Number), WS("text2", 36, 8));
// Operator 100 in form 38, member data: attribute bit 30 marks a bit field,
// whose bit offset x 256 + width is the word at 16.
FIELDS(d100, F("ref", 4, 4, Number), F("attr", 8, 4, Number), FS("offset", 12, 4, Number),
       F("bits", 16, 4, Number), F("pad", 20, 2, Number), F("namelen", 22, 2, WsLength),
       WS("name", 24, 5));
FIELDS(d54, FS("phase", 4, 4, Number));
// Gives the three words of o9 other names; d67 does the same for the two words of o3. Offsets and
// widths are unchanged.
FIELDS(d66, FS("key", 4, 4, Number), FS("level", 8, 4, Number), FS("count", 12, 4, Number));
FIELDS(d67, FS("key", 4, 4, Number), FS("level", 8, 4, Number));

// Expands to two initialisers, the array and its number of fields, and so needs the array itself,
// not a pointer to it. The count is cut to eight bits, which limits a layout to 255 fields.
#define N(a) a, static_cast<uint8_t>(sizeof(a) / sizeof(a[0]))
// Ties a layout to one operator; the form number inside `desc` is the second half of the key that
// record_desc compares.
struct DebugLayout {
  uint8_t op;
  FormDesc desc;
};
// Each entry repeats the form number, form name and size that kForms has for the same form, and
// the two have to agree, because record_desc hands out one or the other for records of the same
// shape. Operators 71 and 116 share a layout, as do 57 and 117.
const DebugLayout kDebugLayouts[] = {
    {54, {2, "imm", 8, N(d54), Tail::None, 0, true}},
    {55, {11, "descr", 40, N(d55), Tail::None, 0, true}},
    {56, {11, "descr", 40, N(d56), Tail::None, 0, true}},
    {57, {11, "descr", 40, N(d57), Tail::None, 0, true}},
    {58, {11, "descr", 40, N(d58), Tail::None, 0, true}},
    {66, {9, "imm3", 16, N(d66), Tail::None, 0, true}},
    {67, {3, "imm2", 12, N(d67), Tail::None, 0, true}},
    {68, {11, "descr", 40, N(d68), Tail::None, 0, true}},
    {69, {11, "descr", 40, N(d69), Tail::None, 0, true}},
    {70, {11, "descr", 40, N(d56), Tail::None, 0, true}},
    {71, {11, "descr", 40, N(d71), Tail::None, 0, true}},
    {72, {11, "descr", 40, N(d72), Tail::None, 0, true}},
    {100, {38, "textd", 28, N(d100), Tail::None, 0, true}},
    {101, {11, "descr", 40, N(d101), Tail::None, 0, true}},
    {104, {11, "descr", 40, N(d104), Tail::None, 0, true}},
    {109, {11, "descr", 40, N(d109), Tail::None, 0, true}},
    {110, {11, "descr", 40, N(d56), Tail::None, 0, true}},
    {111, {11, "descr", 40, N(d111), Tail::None, 0, true}},
    {112, {11, "descr", 40, N(d112), Tail::None, 0, true}},
    {113, {11, "descr", 40, N(d113), Tail::None, 0, true}},
    {114, {11, "descr", 40, N(d114), Tail::None, 0, true}},
    {115, {11, "descr", 40, N(d115), Tail::None, 0, true}},
    {116, {11, "descr", 40, N(d71), Tail::None, 0, true}},
    {117, {11, "descr", 40, N(d57), Tail::None, 0, true}},
};

// Columns: form number, name, fixed size, fields with their count, kind and offset of the tail,
// and a flag that is false for the forms laid out by an f_ array and true for the rest. Where
// there is a tail its offset equals the fixed size, as in alias with 12 and 12. Numbers such as
// 20, 28 and 39 have no entry.
const FormDesc kForms[] = {
    {1, "plain", 4, nullptr, 0, Tail::None, 0, true},
    {2, "imm", 8, N(o2), Tail::None, 0, true},
    {3, "imm2", 12, N(o3), Tail::None, 0, true},
    {4, "typed", 8, N(o4), Tail::None, 0, true},
    {5, "convert", 12, N(o5), Tail::None, 0, true},
    {6, "value", 16, N(o6), Tail::None, 0, true},
    {7, "labelref", 12, N(o7), Tail::None, 0, true},
    {8, "jump", 12, N(o8), Tail::None, 0, true},
    {9, "imm3", 16, N(o9), Tail::None, 0, true},
    {10, "imm5", 24, N(o10), Tail::None, 0, true},
    {11, "descr", 40, N(o11), Tail::None, 0, true},
    {12, "control", 16, N(f_control), Tail::None, 0, false},
    {13, "ref", 16, N(o13), Tail::None, 0, true},
    {14, "refb", 20, N(o14), Tail::None, 0, true},
    {15, "declare", 36, N(f_declare), Tail::None, 0, false},
    {16, "type", 40, N(f_type), Tail::None, 0, false},
    {17, "alias", 12, N(f_alias), Tail::Words, 12, false},
    {18, "sym", 8, N(o18), Tail::None, 0, true},
    {19, "symb", 12, N(o19), Tail::None, 0, true},
    {21, "call", 16, N(o21), Tail::None, 0, true},
    {22, "initial", 28, N(f_initial), Tail::Bytes, 28, false},
    {23, "constant", 20, N(f_constant), Tail::Bytes, 20, false},
    {24, "constant_short", 12, N(f_constant_short), Tail::Bytes, 12, false},
    {25, "bare", 4, nullptr, 0, Tail::None, 0, true},
    {26, "hbb", 8, N(o26), Tail::None, 0, true},
    {27, "source", 16, N(f_source), Tail::None, 0, false},
    {29, "entry", 32, N(f_entry), Tail::None, 0, false},
    {30, "imm4", 20, N(o30), Tail::None, 0, true},
    {31, "initial_label", 8, N(f_initial_label), Tail::Bytes, 8, false},
    {32, "member", 36, N(f_member), Tail::None, 0, false},
    {33, "halves", 8, N(o33), Tail::None, 0, true},
    {34, "text", 16, N(o34), Tail::None, 0, true},
    {35, "text3", 24, N(o35), Tail::None, 0, true},
    {36, "symoff", 12, N(o36), Tail::None, 0, true},
    {37, "extname", 16, N(f_extname), Tail::None, 0, false},
    {38, "textd", 28, N(o38), Tail::None, 0, true},
    {40, "imm6", 28, N(o40), Tail::None, 0, true},
    {41, "text2", 20, N(o41), Tail::None, 0, true},
    {42, "descr5", 32, N(o42), Tail::None, 0, true},
    {43, "small", 12, N(o43), Tail::None, 0, true},
    {44, "branch3", 24, N(o44), Tail::None, 0, true},
    {45, "skip", 4, nullptr, 0, Tail::Bytes, 4, true},
    {46, "callx", 24, N(o46), Tail::None, 0, true},
};
#undef N

// Numbers that get no name stay null, for instance 34, and both lookups below test for that. The
// table is evaluated at compile time, so an index above 132 does not compile. Names have to be
// distinct, since opcode_of answers the first match.
constexpr std::array<const char *, 133> make_names() {
  std::array<const char *, 133> n{};
  n[0] = "nop";
  n[1] = "abs";
  n[2] = "neg";
  n[3] = "not";
  n[4] = "subi";
  n[5] = "addi";
  n[6] = "iload";
  n[7] = "dup";
  n[8] = "jf";
  n[9] = "jt";
  n[10] = "jmp";
  n[11] = "parm";
  n[12] = "store";
  n[13] = "add";
  n[14] = "div";
  n[15] = "rem";
  n[16] = "mul";
  n[17] = "sub";
  // Relations read with operand 1 first, as the tree printer lists them: le(x, y) is x <= y,
  // which selection reads as GE of operand 2 against operand 1.
  n[18] = "eq";
  n[19] = "le";
  n[20] = "lt";
  n[21] = "ge";
  n[22] = "gt";
  n[23] = "ne";
  n[24] = "index";
  n[25] = "swap";
  n[26] = "istore";
  n[27] = "const";
  n[28] = "caddr";
  n[29] = "addr";
  n[30] = "load";
  n[31] = "ret";
  n[32] = "mark";
  n[33] = "label";
  n[35] = "exit";
  n[36] = "pseudo";
  n[37] = "line";
  n[38] = "entry2";
  n[39] = "call";
  n[40] = "entry";
  n[41] = "icall";
  n[43] = "end";
  n[44] = "and";
  n[45] = "or";
  n[46] = "xor";
  n[48] = "shl";
  n[49] = "shr";
  n[50] = "lshl";
  n[51] = "lshr";
  n[52] = "eval";
  n[54] = "dbgtypesend";
  n[55] = "dbgarray";
  n[56] = "dbgstruct";
  n[57] = "dbgpointer";
  n[58] = "dbgbasic";
  n[60] = "dbgendagg";
  n[62] = "region";
  n[63] = "label2";
  n[65] = "cvt";
  n[66] = "dbgbegin";
  n[67] = "dbgend";
  n[68] = "dbgdecl";
  n[69] = "dbgenum";
  n[70] = "dbgstruct2";
  n[71] = "dbgtypedef";
  n[72] = "dbgproctype";
  n[73] = "source";
  n[74] = "callop";
  n[77] = "callval";
  n[78] = "jump3";
  n[79] = "divrem";
  n[80] = "ijmp";
  n[84] = "dupn";
  n[86] = "membership";
  n[87] = "aliasset";
  n[88] = "select";
  n[89] = "endselect";
  n[90] = "case";
  n[93] = "asub";
  n[94] = "aadd";
  n[95] = "mod";
  n[96] = "check";
  n[97] = "compl";
  n[98] = "alloca";
  n[100] = "dbgmember";
  n[101] = "dbgenumerator";
  n[102] = "argmark";
  n[103] = "gather";
  n[104] = "dbgparm";
  n[105] = "callinfo";
  n[109] = "dbgbase";
  n[110] = "dbgclass";
  n[111] = "dbgclassmember";
  n[112] = "dbgmemberfn";
  n[113] = "dbgclassdef";
  n[114] = "dbgfriend";
  n[115] = "dbgmemberptr";
  n[116] = "dbgreference";
  n[117] = "dbgmodifier";
  n[118] = "switch";
  n[122] = "pow";
  return n;
}

constexpr auto kNames = make_names();

} // namespace

// Answers null for a form number that is not in the table. The result points into static data and
// is never freed.
const FormDesc *form_desc(uint8_t form) {
  for (const FormDesc &d : kForms)
    if (d.form == form)
      return &d;
  return nullptr;
}

// A debug layout applies only if operator and form both match: operator 100 in form 38 gets d100,
// while the same operator in form 11 falls through to the general o11. Null means that the form
// itself is unknown.
const FormDesc *record_desc(uint8_t op, uint8_t form) {
  for (const DebugLayout &d : kDebugLayouts)
    if (d.op == op && d.desc.form == form)
      return &d.desc;
  return form_desc(form);
}

// The index also serves to compare with a WS field's pair. A name that the layout lacks gives -1,
// so the result must be tested before it is used.
int field_index(const FormDesc &desc, std::string_view name) {
  for (int i = 0; i < desc.field_count; ++i)
    if (name == desc.fields[i].name)
      return i;
  return -1;
}

// The view stays valid for the whole run: it points at a literal or at a string in the static
// array, which is written once and not changed afterwards.
std::string_view opcode_name(uint8_t opcode) {
  static std::array<std::string, 256> generated;
  if (opcode < kNames.size() && kNames[opcode] != nullptr)
    return kNames[opcode];
  // Reached for gaps in the table and for all numbers from 133 up, so 200 becomes "op200". The
  // string is made on first use.
  if (generated[opcode].empty())
    generated[opcode] = "op" + std::to_string(opcode);
  return generated[opcode];
}

// The inverse of opcode_name: it takes table names as well as the generated "op" form, and -1 says
// that the text is neither.
int opcode_of(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] != nullptr && name == kNames[i])
      return static_cast<int>(i);
  if (name.size() > 2 && name.substr(0, 2) == "op") {
    int v = -1;
    auto r = std::from_chars(name.data() + 2, name.data() + name.size(), v);
    // The digits must reach the end of the name and fit a byte: "op200" gives 200, while "op12x",
    // "op300" and "op-1" are refused. A numbered form is accepted even if the operator has a name,
    // so "op39" and "call" both give 39.
    if (r.ec == std::errc() && r.ptr == name.data() + name.size() && v >= 0 && v <= 255)
      return v;
  }
  return -1;
}

} // namespace wcp
