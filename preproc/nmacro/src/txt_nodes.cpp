// Copies of statement text lists, and the packing of bit-string literals.
#include "nmac_run.h"
#include "nmac_tree.h"

#include <cstring>

namespace nmac {
namespace {

// Takes over all fields of the source, so operand1 and operand2 still point into the source's tree
// until copyElement replaces them. The links are then reset to make a list of one, the state from
// which COPY_TXT_LIST splices.
TXT_NODE *newNode(const TXT_NODE &from) {
  auto *node = static_cast<TXT_NODE *>(GET_STORAGE(sizeof(TXT_NODE)));
  *node = from;
  node->next = node->previous = node;
  return node;
}

TXT_NODE *copyElement(const TXT_NODE &from);

// An operand element, taken out of its list: a copy linked to itself.
intptr_t copyOperand(intptr_t operand) {
  if (!operand)
    return 0;
  return reinterpret_cast<intptr_t>(copyElement(*reinterpret_cast<const TXT_NODE *>(operand)));
}

TXT_NODE *copyElement(const TXT_NODE &from) {
  TXT_NODE *node = newNode(from);
  // A nested element keeps a whole list under operand1, so the list is copied from its head. The
  // operators below then leave operand1 alone, since copyOperand would take a single element out
  // of that list.
  if (from.kind & TXT_NESTED) {
    node->operand1 = from.operand1 ? reinterpret_cast<intptr_t>(COPY_TXT_LIST(
                                         reinterpret_cast<const TXT_NODE *>(from.operand1)))
                                   : 0;
  }
  switch (from.ordinal()) {
  case TXT_PREFIX_OP:
  case TXT_PREFIX_NOT:
    if (!(from.kind & TXT_NESTED))
      node->operand1 = copyOperand(from.operand1);
    break;
  case TXT_EXPONENT_OP:
  case TXT_ADD_OP:
  case TXT_MULTIPLY_OP:
  case TXT_CONCAT_OP:
  case TXT_COMPARE_OP:
  case TXT_BITWISE_OP:
    if (!(from.kind & TXT_NESTED))
      node->operand1 = copyOperand(from.operand1);
    node->operand2 = copyOperand(from.operand2);
    break;
  default:
    break;
  }
  return node;
}

struct Radix {
  int bits;
  int (*digit)(char c);
};

int binaryDigit(char c) { return c == '0' || c == '1' ? c - '0' : -1; }
int octalDigit(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

// Writes the digits left to right from the top bit of target[0] and counts the bits as it goes.
// Octal "17" gives 001 and 111, so target[0] becomes 0x3C and bits is 6.
PackedBits pack(const char *text, int32_t length, uint8_t *target, Radix radix) {
  PackedBits result{0, false};
  for (int32_t i = 0; i < length; ++i) {
    if (text[i] == '_') {
      if (!run().underscore_ok)
        QUEUE_MESSAGE(3652);
      continue;
    }
    const int digit = radix.digit(text[i]);
    // A wrong digit adds no bits, but the scan goes on, so result.bits counts the valid digits
    // only.
    if (digit < 0) {
      result.invalid = true;
      continue;
    }
    for (int b = radix.bits - 1; b >= 0; --b) {
      const int32_t at = result.bits++;
      uint8_t &byte = target[at / 8];
      // Clearing each byte at its first bit means the caller need not zero the target, and the
      // unused low bits of the last byte are 0.
      if (at % 8 == 0)
        byte = 0;
      if (digit & (1 << b))
        byte = static_cast<uint8_t>(byte | (0x80 >> (at % 8)));
    }
  }
  return result;
}

} // namespace

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

TXT_NODE *COPY_TXT_LIST(const TXT_NODE *list) {
  TXT_NODE *head = newNode(*list);
  for (const TXT_NODE *from = list->next; from != list; from = from->next) {
    TXT_NODE *node = copyElement(*from);
    // Appends before the head. The old last node is read from head->previous three times, so
    // head->previous may change only at the end.
    node->previous = head->previous;
    node->next = head;
    head->previous->next = node;
    head->previous = node;
  }
  return head;
}

PackedBits PACK_BITS_1(const char *text, int32_t length, uint8_t *target) {
  return pack(text, length, target, {1, binaryDigit});
}
PackedBits PACK_BITS_3(const char *text, int32_t length, uint8_t *target) {
  return pack(text, length, target, {3, octalDigit});
}
PackedBits PACK_BITS_4(const char *text, int32_t length, uint8_t *target) {
  return pack(text, length, target, {4, hexDigitValue});
}

} // namespace nmac
