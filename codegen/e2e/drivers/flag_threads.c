/* Conditions computed into a flag and then tested, against the same code in
   C over a sweep of inputs. */
#include "expect_value.h"

/* Each pair of inputs goes into a and b, then the five procedures run in turn and leave their
   results in r and, except for ft_loop, r2. The expected values are computed from the locals v and
   w, not from the globals. check_at2 and bad come from the included header. */
int a, b, r, r2;

void ft_and(void);
void ft_or(void);
void ft_named(void);
void ft_kept(void);
void ft_loop(void);

int main(void) {
  /* The values lie on both sides of the limits used below: 5 and 6, 2 and 3, -1 and 0, 7 and 8. */
  static const int inputs[] = {-9, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 11, 30};
  const unsigned n = sizeof inputs / sizeof inputs[0];
  for (unsigned k = 0; k < n; ++k)
    for (unsigned m = 0; m < n; ++m) {
      int v = inputs[k], w = inputs[m];
      a = v;
      b = w;
      r = r2 = -99;
      ft_and();
      check_at2("ft_and", v, w, r, v > 5 && w < 3 ? 10 : 20);
      check_at2("ft_and r2", v, w, r2, v > 5 && w < 3 ? v : w);
      /* No expected r equals -99, so a procedure that leaves r unwritten shows up as a mismatch. */
      r = -99;
      ft_or();
      check_at2("ft_or", v, w, r, v < 0 || w > 7 ? v + w : v - w);
      check_at2("ft_or r2", v, w, r2, v < 0 || w > 7 ? w : v);
      r = -99;
      ft_named();
      check_at2("ft_named", v, w, r, v > 5 && w < 3 ? 10 : 20);
      check_at2("ft_named r2", v, w, r2, v > 5 && w < 3 ? v : w);
      r = r2 = -99;
      ft_kept();
      check_at2("ft_kept r", v, w, r, v > 5 ? 10 : 20);
      check_at2("ft_kept r2", v, w, r2, v > 5);
      r = -99;
      ft_loop();
      int s = 0;
      /* Only v matters here: v = 5 sums 3 + 4 = 7, and v = 30 is cut off by the loop bound at 3 +
         ... + 11 = 63. */
      for (int i = 0; i < 12; ++i)
        if (i > 2 && i < v)
          s += i;
      check_at2("ft_loop", v, w, r, s);
    }
  return bad;
}
