// Condition names, attributes, ONCODE bases and message numbers.
#include "control.h"

namespace pli {

namespace {

// Translates condition codes, groups and subcodes into names, attribute bytes, message numbers and
// ONCODE values. The accessors index one table by condition code and answer 0 or an empty string
// outside 1 to 27. Message numbers come from a search by group and subcode, while compute_oncode
// adds a modifier taken from the subcode to a base chosen by the group and stores the sum in the
// record. The tables are constant, so the record passed to compute_oncode is the only thing
// written.
struct ConditionInfo {
  const char *name;
  const char *short_name;
  // The rank of the full name in alphabetical order: AREA is 1, ATTENTION 2 and ZERODIVIDE 23.
  // CHECK, PENDING and NEWCONDITION have 0, and the unnamed last entry has 24.
  uint8_t alpha_id;
  uint8_t attributes;
};

constexpr ConditionInfo kConditions[28] = {
    {"", "", 0, 0},
    {"ZERODIVIDE", "ZDIV", 23, 0x70},
    {"FIXEDOVERFLOW", "FOFL", 9, 0x60},
    {"SIZE", "SIZE", 15, 0x70},
    {"CONVERSION", "CONV", 4, 0x70},
    {"OVERFLOW", "OFL", 13, 0x70},
    {"UNDERFLOW", "UFL", 22, 0x40},
    {"STRINGSIZE", "STRZ", 18, 0x40},
    {"STRINGRANGE", "STRG", 17, 0x40},
    {"SUBSCRIPTRANGE", "SUBG", 19, 0x70},
    {"AREA", "AREA", 1, 0x60},
    {"ERROR", "ERROR", 7, 0x10},
    {"FINISH", "FINISH", 8, 0x10},
    {"CHECK", "CHECK", 0, 0x08},
    {"CONDITION", "COND", 3, 0x48},
    {"KEY", "KEY", 11, 0x68},
    {"RECORD", "RECORD", 14, 0x68},
    {"UNDEFINEDFILE", "UNDF", 21, 0x68},
    {"ENDFILE", "ENDFILE", 5, 0x68},
    {"TRANSMIT", "TRANSMIT", 20, 0x68},
    {"NAME", "NAME", 12, 0x48},
    {"ENDPAGE", "ENDPAGE", 6, 0x08},
    {"STORAGE", "STORAGE", 16, 0x60},
    {"INVALIDOP", "INVALIDOP", 10, 0x70},
    {"PENDING", "PENDING", 0, 0x08},
    {"ATTENTION", "ATTN", 2, 0x00},
    {"NEWCONDITION", "NEWC", 0, 0x00},
    {"", "", 24, 0x60},
};

// ONCODE bases of the groups 0 to 27.
constexpr int16_t kGroupBase[28] = {0,   0,   320, 310, 340, 600, 300, 330, 150, 350,
                                    520, 360, 9,   4,   510, 500, 50,  20,  80,  70,
                                    40,  10,  90,  450, 290, 100, 400, 0};

// ONCODE bases of the ERROR groups 255, 253, ... 163.
constexpr int16_t kErrorGroupBase[47] = {
    8090, 9000, 3900, 3800, 3000, 3768, 2000, 1500, 1550, 1000, 3,    9000, 9000, 4000, 1000, 9050,
    5000, 9100, 9050, 5050, 4050, 3500, 9200, 9000, 1000, 9250, 4000, 1040, 1100, 1300, 2100, 1600,
    9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000, 9000};

struct MessageRow {
  uint8_t group;
  int16_t subcode; // -1: any subcode of the group
  uint16_t number;
};

constexpr MessageRow kMessages[] = {
    {2, 0, 300},    {2, 32, 301},  {3, 0, 481},    {3, 32, 482},   {4, 0, 341},    {4, 32, 342},
    {5, 0, 600},    {5, -1, 601},  {6, 0, 460},    {6, 32, 461},   {7, 0, 470},    {7, 32, 471},
    {8, 0, 440},    {8, 32, 441},  {8, 33, 442},   {9, 0, 360},    {9, 32, 361},   {10, 0, 420},
    {10, 32, 421},  {11, 0, 380},  {11, 1, 381},   {11, 2, 382},   {12, 0, 280},   {12, 32, 281},
    {13, 0, 365},   {13, 96, 368}, {13, 128, 366}, {13, 160, 367}, {13, 192, 369}, {14, 0, 400},
    {15, 0, 402},   {16, -1, 50},  {17, -1, 20},   {18, -1, 80},   {19, -1, 70},   {20, -1, 40},
    {22, -1, 100},  {21, 32, 101}, {23, 0, 450},   {23, 33, 451},  {24, 0, 290},   {24, 32, 291},
    {26, 0, 405},   {26, 32, 406}, {255, -1, 809}, {253, -1, 900}, {245, 29, 648}, {245, 31, 649},
    {235, 64, 780}, {227, 2, 802}, {225, 0, 914},  {211, 2, 882},  {205, 0, 590},  {199, 1, 111},
    {199, 2, 112},  {199, 3, 113},
};

} // namespace

uint8_t condition_attributes(int code) {
  return code >= 1 && code <= 27 ? kConditions[code].attributes : 0;
}
const char *condition_name(int code) {
  return code >= 1 && code <= 27 ? kConditions[code].name : "";
}
const char *condition_short_name(int code) {
  return code >= 1 && code <= 27 ? kConditions[code].short_name : "";
}
int condition_alpha_id(int code) {
  return code >= 1 && code <= 27 ? kConditions[code].alpha_id : 0;
}

bool mask_has(const uint8_t mask[4], int code) {
  if (code < 0 || code > 31)
    return false;
  // Code 0 is the top bit of the first byte. Code 10 tests bit 0x20 of mask[1].
  return (mask[code / 8] & (0x80 >> (code % 8))) != 0;
}

uint16_t condition_message_number(int group, int subcode) {
  // Exact rows are tried before the -1 rows, so their order in the table does not matter: group 5
  // gives 600 for subcode 0 and 601 for subcode 7. Group 2 has no -1 row, so its subcode 7 gives
  // 0.
  for (const MessageRow &row : kMessages)
    if (row.group == group && row.subcode == subcode)
      return row.number;
  for (const MessageRow &row : kMessages)
    if (row.group == group && row.subcode == -1)
      return row.number;
  return 0;
}

void compute_oncode(PLI_CONDITION_RECORD *r) {
  int group = r->group;
  int subcode = r->subcode;
  if (group == 199 && subcode == 3) {
    r->oncode = 9999;
    return;
  }
  int base = 0;
  // Odd groups count down from 255: group 245 has index (255 - 245) / 2 = 5 and base 3768, and 163
  // reaches the last index, 46. Other groups above 27 keep base 0.
  if (group <= 27)
    base = kGroupBase[group];
  else if (group % 2 == 1 && group >= 163)
    base = kErrorGroupBase[(255 - group) / 2];
  int modifier;
  // CONVERSION keeps seven bits, so subcode 45 in group 5 gives 645 where the five-bit mask would
  // give 613. For AREA in group 11, subcodes 0, 1 and 2 give 362, 361 and 360.
  if (r->code == PLI_CONVERSION)
    modifier = subcode & 0x7F;
  else if (r->code == PLI_AREA)
    modifier = subcode == 0 ? 2 : subcode == 2 ? 0 : 1;
  else
    modifier = subcode & 0x1F;
  // With the five-bit mask subcode 32 adds nothing: group 2 gives 320 for subcodes 0 and 32 alike,
  // though their message numbers are 300 and 301.
  r->oncode = static_cast<int16_t>(base + modifier);
}

} // namespace pli
