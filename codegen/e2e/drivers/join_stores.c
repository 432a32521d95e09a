/* Ways that meet after storing into one variable, against the same code in
   C over a sweep of inputs. */
#include "expect_value.h"

/* Each input goes into a, the result variables are preset, one procedure runs, and the same
   decision made in C on v gives the wanted values. */
int a, r, r2;
signed char c, c2;

void js_ifelse(void);
void js_three(void);
void js_byte(void);
void js_loop(void);

int main(void) {
  static const int inputs[] = {-20, -3, -1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 40};
  for (unsigned k = 0; k < sizeof inputs / sizeof inputs[0]; ++k) {
    int v = inputs[k];
    a = v;
    r = r2 = -99;
    js_ifelse();
    int want = v > 5 ? v * 3 : v + 7;
    check_at("js_ifelse r", v, r, want);
    check_at("js_ifelse r2", v, r2, want + 1);
    r = r2 = -99;
    js_three();
    want = v > 10 ? 1 : v > 0 ? v : -v;
    check_at("js_three r", v, r, want);
    check_at("js_three r2", v, r2, want + 1);
    c = 0;
    /* For v <= 0 both bytes must end as this value: -20 * 9 = -180 wraps to 76. */
    c2 = (signed char)(v * 9);
    js_byte();
    want = v > 0 ? -5 : (signed char)(v * 9);
    check_at("js_byte c", v, c, want);
    check_at("js_byte c2", v, c2, want);
    r = -99;
    js_loop();
    int s = 100, i = 0;
    /* The body runs once even for v <= 0, giving 99. For v = 5, s goes 99, 98, 97, 96, then 100. */
    do {
      s = i > 3 ? s + i : s - 1;
      ++i;
    } while (i < v);
    check_at("js_loop", v, r, s);
  }
  return bad;
}
