/* Char operations shared with a store that goes away, against C over all
   pairs of a sweep of chars. */
#include "expect_value.h"

signed char c, d;
int y, z;

void dn_and(void);
void dn_xor(void);

int main(void) {
  static const int inputs[] = {-128, -127, -100, -2, -1, 0, 1, 2, 77, 126, 127};
  for (unsigned i = 0; i < sizeof inputs / sizeof inputs[0]; ++i)
    for (unsigned j = 0; j < sizeof inputs / sizeof inputs[0]; ++j) {
      int v = inputs[i] * 1000 + inputs[j];
      c = (signed char)inputs[i];
      d = (signed char)inputs[j];
      y = z = -99;
      dn_and();
      check_at("dn_and y", v, y, 5);
      check_at("dn_and z", v, z, (c & d) + 1000);
      y = z = -99;
      dn_xor();
      check_at("dn_xor z", v, z, (c ^ d) * 3);
      check_at("dn_xor y", v, y, (c ^ d) * 3);
    }
  return bad;
}
