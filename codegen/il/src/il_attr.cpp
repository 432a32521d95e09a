// The opcode attribute table.
#include "il/il.h"

#include <array>
#include <initializer_list>

namespace {

// Builds one attribute record per IL opcode at compile time and publishes the records as
// il_attr_table. make_table starts from an all-zero array, fills in arity, value, call_class and
// build_class by opcode, then ORs in the IL_ flag bits through mark. Plain assignments overwrite
// earlier ones, so the order of the build_class lines matters, while flag bits accumulate. The
// finished constexpr array is copied element by element into the plain array that the header
// declares, which is indexed directly by opcode.
struct Range {
  int first;
  int last;
};

// Both ends of a range are included, and one opcode can collect bits from several calls: 43 ends
// up with IL_NO_FALLTHROUGH, IL_CLOSES_CALLS and IL_TRANSPARENT. A range reaching past the last
// opcode stops the build, because the table is evaluated as a constant expression.
constexpr void mark(std::array<IlAttr, IL_OPCODE_COUNT> &t, std::initializer_list<Range> ranges,
                    uint32_t bit) {
  for (Range r : ranges)
    for (int op = r.first; op <= r.last; ++op)
      t[op].attributes |= bit;
}

constexpr std::array<IlAttr, IL_OPCODE_COUNT> make_table() {
  // The empty braces zero the array, so an opcode missing from a list below keeps 0 in that field.
  std::array<IlAttr, IL_OPCODE_COUNT> t{};
  // The first element has to spell out Range, since the loop cannot deduce an element type from
  // nested braces alone.
  for (Range r : {Range{0, 9},
                  {12, 12},
                  {41, 41},
                  {52, 53},
                  {65, 65},
                  {77, 77},
                  {80, 80},
                  {82, 82},
                  {84, 84},
                  {88, 88},
                  {97, 98},
                  {102, 102},
                  {118, 118},
                  {131, 131}})
    for (int op = r.first; op <= r.last; ++op)
      t[op].arity = 1;
  for (Range r :
       {Range{13, 26}, {44, 46}, {48, 51}, {74, 74}, {78, 79}, {83, 83}, {93, 96}, {121, 124}})
    for (int op = r.first; op <= r.last; ++op)
      t[op].arity = 2;
  // The one arity above two: a node with room for all four operands takes the heap path in
  // il_new_node.
  t[119].arity = 4;
  for (Range r : {Range{0, 7},
                  {13, 25},
                  {27, 30},
                  {39, 39},
                  {41, 41},
                  {44, 46},
                  {48, 51},
                  {53, 53},
                  {65, 65},
                  {79, 79},
                  {81, 82},
                  {84, 84},
                  {93, 95},
                  {97, 98},
                  {102, 102},
                  {121, 124},
                  {128, 128},
                  {130, 130}})
    for (int op = r.first; op <= r.last; ++op)
      t[op].value = 1;
  t[39].call_class = t[41].call_class = t[74].call_class = 1;

  for (int op : {59, 106, 107, 108})
    t[op].build_class = 21;
  // The range also covers 121 and 122, which the class 5 loop further down overwrites. Moved below
  // that loop, this one would put both back in class 21.
  for (int op = 119; op <= 132; ++op)
    t[op].build_class = 21;
  t[39].build_class = t[41].build_class = 1;
  t[79].build_class = 2;
  t[43].build_class = 3;
  t[17].build_class = 4;
  for (int op : {24, 48, 49, 50, 51, 93, 94, 121, 122})
    t[op].build_class = 5;
  for (int op = 18; op <= 23; ++op)
    t[op].build_class = 6;
  t[3].build_class = 7;
  t[6].build_class = 8;
  t[26].build_class = 9;
  t[77].build_class = 10;
  t[64].build_class = 11;
  t[96].build_class = 12;
  t[105].build_class = 13;
  t[37].build_class = 14;
  t[118].build_class = 15;
  t[78].build_class = 16;
  t[40].build_class = 17;
  t[25].build_class = 18;
  t[7].build_class = t[84].build_class = 19;
  t[103].build_class = 20;

  mark(t, {{33, 33}, {63, 63}, {89, 90}, {129, 129}}, IL_BEGINS_BLOCK);
  mark(t,
       {{10, 10}, {31, 31}, {35, 35}, {43, 43}, {54, 54}, {80, 80}, {88, 88}, {91, 91}, {118, 118}},
       IL_NO_FALLTHROUGH);
  // Holds every IL_NO_FALLTHROUGH opcode, plus the conditional ones (8, 9 and 78) and 89.
  mark(t,
       {{8, 10},
        {31, 31},
        {35, 35},
        {43, 43},
        {54, 54},
        {78, 78},
        {80, 80},
        {88, 89},
        {91, 91},
        {118, 118}},
       IL_CLOSES_CALLS);
  // il_first_real_stmt steps over these. Every IL_DEBUG opcode is in this set too, but not the
  // reverse: 0 and 11 are transparent without being debug.
  mark(t,
       {{0, 0},
        {7, 7},
        {11, 11},
        {25, 25},
        {32, 33},
        {36, 38},
        {42, 43},
        {47, 47},
        {54, 58},
        {60, 64},
        {66, 73},
        {75, 76},
        {89, 90},
        {99, 104},
        {109, 117},
        {125, 125},
        {132, 132}},
       IL_TRANSPARENT);
  // Of the relations only 18 and 23 belong here, the two that il_reverse_relation maps to
  // themselves.
  mark(t, {{13, 13}, {16, 16}, {18, 18}, {23, 23}, {44, 46}}, IL_COMMUTATIVE);
  mark(t, {{13, 13}, {16, 16}, {44, 46}}, IL_ASSOCIATIVE);
  mark(t, {{18, 23}}, IL_RELATIONAL);
  mark(t, {{8, 9}, {78, 78}}, IL_CONDITIONAL);
  mark(t, {{8, 10}, {78, 78}, {80, 80}, {88, 88}, {91, 91}, {118, 118}}, IL_TRANSFERS);
  mark(t, {{54, 58}, {60, 61}, {66, 72}, {100, 101}, {104, 104}, {109, 117}}, IL_DEBUG);
  mark(t, {{8, 10}}, IL_LABEL_OPERAND);
  return t;
}

constexpr auto kTable = make_table();

} // namespace

// The entries must run in opcode order without a gap, as the position is the opcode. A list that
// is too short would still compile and leave zeroed records at the end.
const IlAttr il_attr_table[IL_OPCODE_COUNT] = {
#define E(i) kTable[i]
    E(0),   E(1),   E(2),   E(3),   E(4),   E(5),   E(6),   E(7),   E(8),   E(9),   E(10),  E(11),
    E(12),  E(13),  E(14),  E(15),  E(16),  E(17),  E(18),  E(19),  E(20),  E(21),  E(22),  E(23),
    E(24),  E(25),  E(26),  E(27),  E(28),  E(29),  E(30),  E(31),  E(32),  E(33),  E(34),  E(35),
    E(36),  E(37),  E(38),  E(39),  E(40),  E(41),  E(42),  E(43),  E(44),  E(45),  E(46),  E(47),
    E(48),  E(49),  E(50),  E(51),  E(52),  E(53),  E(54),  E(55),  E(56),  E(57),  E(58),  E(59),
    E(60),  E(61),  E(62),  E(63),  E(64),  E(65),  E(66),  E(67),  E(68),  E(69),  E(70),  E(71),
    E(72),  E(73),  E(74),  E(75),  E(76),  E(77),  E(78),  E(79),  E(80),  E(81),  E(82),  E(83),
    E(84),  E(85),  E(86),  E(87),  E(88),  E(89),  E(90),  E(91),  E(92),  E(93),  E(94),  E(95),
    E(96),  E(97),  E(98),  E(99),  E(100), E(101), E(102), E(103), E(104), E(105), E(106), E(107),
    E(108), E(109), E(110), E(111), E(112), E(113), E(114), E(115), E(116), E(117), E(118), E(119),
    E(120), E(121), E(122), E(123), E(124), E(125), E(126), E(127), E(128), E(129), E(130), E(131),
    E(132),
#undef E
};
