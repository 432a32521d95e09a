// ppError: formats a preprocessor message's inserts and reports it.
#include "pp/pp_messages.h"

#include <cstdio>
#include <cstdlib>

namespace orx::pp {
namespace {

// Turns a preprocessor message number and its arguments into a diagnostic and hands it to the
// reporter's sink. The number indexes this table, whose row gives the outgoing message number, the
// types of up to two arguments, the slot for each and a mark. ppError formats the arguments into
// four slots, lets rows with mark 1 adjust them in a second switch, and copies slots 1 to 3 to the
// inserts. Slot 0 is therefore where an argument goes that is accepted but not shown. Rows are
// found by position, so their order must match the numbers callers pass.
const PpMessageEntry kTable[kPpMessageCount] = {
    {-1, {3, 3}, {0, 0}, 3},   // 0
    {3115, {0, 0}, {0, 0}, 0}, // 1
    {3132, {1, 0}, {0, 0}, 0}, // 2
    {3147, {1, 0}, {0, 0}, 1}, // 3
    {3216, {0, 0}, {0, 0}, 0}, // 4
    {3642, {1, 5}, {1, 2}, 0}, // 5
    {-1, {1, 0}, {0, 0}, 3},   // 6
    {3192, {1, 1}, {1, 0}, 0}, // 7
    {3643, {1, 5}, {1, 2}, 0}, // 8
    {-1, {1, 0}, {0, 0}, 3},   // 9
    {3157, {1, 0}, {0, 0}, 0}, // 10
    {-1, {1, 0}, {0, 0}, 3},   // 11
    {3023, {1, 1}, {0, 1}, 0}, // 12
    {3032, {0, 0}, {0, 0}, 1}, // 13
    {3032, {0, 0}, {0, 0}, 1}, // 14
    {3229, {0, 0}, {0, 0}, 0}, // 15
    {3496, {1, 1}, {1, 2}, 0}, // 16
    {3644, {0, 0}, {0, 0}, 0}, // 17
    {3032, {0, 0}, {0, 0}, 1}, // 18
    {3312, {0, 0}, {0, 0}, 0}, // 19
    {3145, {1, 5}, {1, 2}, 0}, // 20
    {3190, {0, 0}, {0, 0}, 0}, // 21
    {3045, {1, 1}, {0, 2}, 1}, // 22
    {3021, {1, 1}, {0, 1}, 0}, // 23
    {3014, {1, 0}, {1, 0}, 0}, // 24
    {3011, {6, 0}, {0, 0}, 1}, // 25
    {-1, {0, 0}, {0, 0}, 3},   // 26
    {3008, {3, 3}, {1, 0}, 0}, // 27
    {3009, {2, 3}, {1, 0}, 0}, // 28
    {3660, {2, 0}, {1, 0}, 0}, // 29
    {3661, {2, 0}, {1, 0}, 0}, // 30
    {3662, {2, 0}, {1, 0}, 0}, // 31
    {3663, {2, 0}, {1, 0}, 0}, // 32
    {3310, {1, 0}, {0, 0}, 0}, // 33
    {3217, {1, 0}, {1, 0}, 0}, // 34
    {3217, {1, 0}, {1, 0}, 0}, // 35
    {3638, {0, 0}, {0, 0}, 0}, // 36
    {3104, {1, 0}, {1, 0}, 1}, // 37
    {3189, {1, 0}, {0, 0}, 0}, // 38
    {3186, {1, 0}, {0, 0}, 0}, // 39
    {3268, {1, 0}, {0, 0}, 0}, // 40
    {3214, {1, 0}, {0, 0}, 0}, // 41
    {3218, {1, 0}, {0, 0}, 0}, // 42
    {3268, {1, 0}, {0, 0}, 0}, // 43
    {3218, {1, 0}, {0, 0}, 0}, // 44
    {3045, {1, 1}, {0, 2}, 1}, // 45
    {3495, {4, 0}, {1, 0}, 0}, // 46
    {3338, {2, 0}, {0, 0}, 0}, // 47
    {3260, {1, 0}, {0, 0}, 0}, // 48
    {3260, {1, 0}, {0, 0}, 0}, // 49
    {3645, {2, 0}, {1, 0}, 0}, // 50
    {3028, {1, 0}, {0, 0}, 0}, // 51
    {3646, {2, 0}, {1, 0}, 0}, // 52
    {3256, {2, 6}, {1, 2}, 1}, // 53
    {3028, {1, 0}, {0, 0}, 0}, // 54
    {3008, {1, 0}, {1, 0}, 0}, // 55
    {3755, {1, 0}, {1, 0}, 0}, // 56
    {3385, {1, 1}, {1, 2}, 0}, // 57
    {3045, {1, 0}, {0, 0}, 1}, // 58
    {3309, {1, 0}, {0, 0}, 0}, // 59
    {3096, {3, 6}, {2, 1}, 0}, // 60
    {3146, {1, 0}, {0, 0}, 0}, // 61
    {3647, {4, 2}, {1, 2}, 0}, // 62
    {3648, {4, 0}, {1, 0}, 0}, // 63
    {3029, {1, 0}, {1, 0}, 0}, // 64
    {3021, {1, 0}, {1, 0}, 0}, // 65
    {3029, {1, 0}, {1, 0}, 1}, // 66
    {3021, {1, 0}, {1, 0}, 0}, // 67
    {3142, {1, 0}, {1, 0}, 0}, // 68
    {3142, {1, 0}, {1, 0}, 0}, // 69
    {3045, {1, 1}, {0, 2}, 1}, // 70
    {3772, {1, 0}, {1, 0}, 0}, // 71
    {3649, {1, 0}, {1, 0}, 0}, // 72
    {-1, {1, 0}, {1, 0}, 3},   // 73
    {3650, {0, 0}, {0, 0}, 0}, // 74
    {3651, {1, 0}, {1, 0}, 0}, // 75
    {3378, {1, 7}, {1, 2}, 0}, // 76
    {3652, {1, 6}, {1, 2}, 0}, // 77
    {3030, {1, 0}, {1, 0}, 1}, // 78
    {3088, {3, 4}, {0, 0}, 0}, // 79
    {3787, {0, 0}, {0, 0}, 0}, // 80
    {3361, {6, 0}, {1, 0}, 0}, // 81
    {-1, {1, 0}, {1, 0}, 3},   // 82
    {3491, {2, 0}, {1, 0}, 0}, // 83
    {3498, {2, 0}, {1, 0}, 0}, // 84
    {3664, {0, 0}, {0, 0}, 0}, // 85
    {3665, {1, 0}, {1, 0}, 0}, // 86
    {3666, {0, 0}, {0, 0}, 0}, // 87
    {3667, {0, 0}, {0, 0}, 0}, // 88
    {-1, {3, 0}, {0, 0}, 3},   // 89
    {3492, {2, 3}, {1, 0}, 0}, // 90
    {3499, {2, 3}, {1, 0}, 0}, // 91
    {3668, {0, 0}, {0, 0}, 0}, // 92
    {3500, {2, 0}, {1, 0}, 0}, // 93
    {3669, {2, 0}, {1, 0}, 0}, // 94
    {3670, {1, 0}, {1, 0}, 0}, // 95
    {3671, {2, 0}, {1, 0}, 0}, // 96
    {3493, {2, 0}, {1, 0}, 0}, // 97
    {3501, {2, 0}, {1, 0}, 0}, // 98
    {3494, {2, 3}, {1, 0}, 0}, // 99
    {3672, {2, 2}, {1, 2}, 0}, // 100
    {3653, {1, 0}, {1, 0}, 0}, // 101
    {3654, {1, 0}, {1, 0}, 0}, // 102
    {3086, {1, 0}, {1, 0}, 0}, // 103
    {3650, {0, 0}, {0, 0}, 0}, // 104
    {3655, {0, 0}, {0, 0}, 0}, // 105
    {3188, {1, 1}, {0, 0}, 0}, // 106
    {3014, {1, 0}, {1, 0}, 0}, // 107
    {3656, {1, 0}, {0, 0}, 0}, // 108
    {3657, {1, 0}, {0, 0}, 0}, // 109
    {3658, {1, 0}, {1, 0}, 0}, // 110
    {3027, {1, 0}, {1, 0}, 0}, // 111
    {3659, {1, 0}, {1, 0}, 0}, // 112
    {3264, {0, 0}, {0, 0}, 0}, // 113
    {3028, {0, 0}, {0, 0}, 0}, // 114
    {3519, {0, 0}, {0, 0}, 0}, // 115
    {3518, {0, 0}, {0, 0}, 0}, // 116
    {-1, {0, 0}, {0, 0}, 3},   // 117
    {3043, {0, 0}, {0, 0}, 0}, // 118
    {3640, {2, 6}, {1, 2}, 0}, // 119: nesting past a limit of the preprocessor
};

const char *const kEndOfLineSpelling = "end of line";
const char *const kIdentifierExpected = "identifier";

// Reports a failure of the message machinery itself, as ppNumber -1 with the reason in the third
// insert. It does not ask r.allowed, and it leaves the column as given, where ppError moves it to
// the end of the token.
void reportInternal(const PpReporter &r, const PpPosition &pos, const char *what) {
  PpDiagnostic d;
  d.ppNumber = -1;
  d.message = 3096;
  d.fileName = r.fileName ? r.fileName(pos.file) : std::string();
  d.filePath = r.filePath ? r.filePath(pos.file) : std::string();
  d.line = pos.line;
  d.column = pos.column;
  d.inserts[0] = "-";
  d.inserts[1] = "-";
  d.inserts[2] = what;
  if (r.sink)
    r.sink(d);
}

// Spells a byte in printable ASCII. A byte above 127 gets the prefix M- and goes on as its low
// seven bits, a control byte becomes ^ and the character 64 above it, and 127 becomes ^?. So 10
// gives ^J, 129 gives M-^A and 233 gives M-i.
std::string readableByte(unsigned char c) {
  std::string s;
  if (c > 127) {
    s = "M-";
    c = static_cast<unsigned char>(c - 128);
  }
  if (c == 127)
    return s + "^?";
  if (c < 32)
    return s + "^" + static_cast<char>(c + 64);
  if (c >= 32 && c < 127)
    return s + static_cast<char>(c);
  return s + "?";
}

} // namespace

// Indexes the table directly, so n must lie between 0 and kPpMessageCount - 1.
const PpMessageEntry &ppMessageEntry(int n) { return kTable[n]; }

void ppError(const PpReporter &r, int n, const PpPosition *given, const std::vector<PpArg> &args) {
  // A given position wins over the reporter's current one; with neither, a default position is
  // used.
  PpPosition pos = given ? *given : (r.currentPosition ? r.currentPosition() : PpPosition{});
  // This test must stay ahead of the table lookup, which relies on it.
  if (n < 0 || n >= kPpMessageCount) {
    reportInternal(r, pos, "Unknown special message in ppError()");
    return;
  }
  const PpMessageEntry &e = kTable[n];
  // A message is dropped here before any argument is formatted; a reporter without the allowed
  // callback refuses nothing.
  if (e.mark == 2 || (r.allowed && !r.allowed(n)))
    return;
  std::string slots[4];
  char buf[32];
  for (int i = 0; i < 2; ++i) {
    int type = e.argType[i];
    if (type == 0)
      continue;
    // A caller may pass fewer arguments than the row lists: a default PpArg stands in, so the
    // vector is not read past its end.
    PpArg a = i < static_cast<int>(args.size()) ? args[i] : PpArg();
    std::string value;
    switch (type) {
    case 1:
    case 2:
    case 3:
      value = a.text;
      break;
    case 4:
      // The casts in this and the next two cases make the variadic argument match its format,
      // which printf requires. The widest result, a 64-bit %lu, has 20 digits and fits in buf.
      std::snprintf(buf, sizeof buf, "%i", static_cast<int>(a.number));
      value = buf;
      break;
    case 5:
      std::snprintf(buf, sizeof buf, "%lu", static_cast<unsigned long>(a.number));
      value = buf;
      break;
    case 6:
      std::snprintf(buf, sizeof buf, "%u", static_cast<unsigned>(a.number));
      value = buf;
      break;
    case 7:
      if (a.pairLine == 0)
        return;
      std::snprintf(buf, sizeof buf, "%u", a.pairLine);
      slots[2] = buf;
      slots[3] = r.filePath ? r.filePath(a.pairFile) : std::string();
      if (slots[3].empty() && r.fileName)
        slots[3] = r.fileName(a.pairFile);
      // Slots 2 and 3 are already filled; falling out to the store after the switch would put the
      // empty value over them.
      continue;
    default:
      reportInternal(r, pos, "Unknown pp argument type in ppError()");
      return;
    }
    // Row 22, for example, sends its first argument to slot 0, where it is lost, and its second to
    // slot 2, which leaves slot 1 free for the fixed word set below.
    slots[e.argSlot[i]] = value;
  }
  int message = e.message;
  // Every row with mark 1 needs a case in this switch, or its message is replaced by the internal
  // one.
  if (e.mark == 1) {
    switch (n) {
    case 3:
      slots[1] = "4";
      break;
    case 13:
      slots[1] = "elif";
      break;
    case 14:
      slots[1] = "else";
      break;
    case 18:
      slots[1] = "endif";
      break;
    case 22:
    case 70:
      slots[1] = kIdentifierExpected;
      // An empty second argument is spelled out for 22 alone; 70 passes it on empty.
      if (n == 22 && slots[2].empty())
        slots[2] = kEndOfLineSpelling;
      break;
    case 25:
      slots[1] = "/*";
      break;
    case 37: {
      // The byte must be read before slot 1 is overwritten with its readable form. An empty
      // argument counts as byte 0. Byte 7 puts 0x07 in slot 2 and ^G in slot 1.
      unsigned char c = slots[1].empty() ? 0 : static_cast<unsigned char>(slots[1][0]);
      std::snprintf(buf, sizeof buf, "0x%.2x", c);
      slots[2] = buf;
      slots[1] = readableByte(c);
      break;
    }
    case 45:
      slots[1] = ")";
      break;
    case 58:
      slots[2] = kEndOfLineSpelling;
      slots[1] = ")";
      break;
    case 53:
      // The insert shown is one less than the number passed: slot 2 is parsed back from text, so
      // 257 becomes 256.
      std::snprintf(buf, sizeof buf, "%u",
                    static_cast<unsigned>(std::strtoul(slots[2].c_str(), nullptr, 10) - 1));
      slots[2] = buf;
      break;
    case 66:
      if (slots[1].empty())
        slots[1] = kEndOfLineSpelling;
      break;
    case 78:
      // The number in the row serves language level 0; other levels are reported as 3522.
      message = r.languageLevel == 0 ? 3030 : 3522;
      break;
    default:
      reportInternal(r, pos, "Unknown special message in ppError()");
      return;
    }
  }
  PpDiagnostic d;
  d.ppNumber = n;
  d.message = message;
  d.fileName = r.fileName ? r.fileName(pos.file) : std::string();
  d.filePath = r.filePath ? r.filePath(pos.file) : std::string();
  d.line = pos.line;
  // Points at the last character of the token: column 5 with length 3 gives 7. Length 0 keeps the
  // column and avoids subtracting from zero.
  d.column = pos.column + (pos.length ? pos.length - 1 : 0);
  for (int i = 0; i < 3; ++i)
    d.inserts[i] = slots[i + 1];
  if (r.sink)
    r.sink(d);
  // Runs after the sink, and also when there is none. The first and last characters are stripped,
  // so a quoted name loses its quotes. The size test matters because substr(1) on an empty string
  // throws.
  if (n == 55 && r.listingLine && slots[1].size() >= 2)
    r.listingLine(slots[1].substr(1, slots[1].size() - 2));
}

} // namespace orx::pp
