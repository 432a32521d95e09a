/* Ways into a join that end with the same statements, against the same
   code in C over a sweep of inputs. */
#include "expect_value.h"

/* From each input v, main derives a, b and c, calls the procedures one by one and compares r, t, u
   and finally b with values computed in C. Results are preset to -99 before the first three calls,
   so a store that never happens is noticed. */
int a, b, c, r, t, u;

void jt_ifelse(void);
void jt_three(void);
void jt_loop(void);
void jt_step(void);

int main(void) {
  static const int inputs[] = {-20, -3, -1, 0, 1, 2, 3, 4, 5, 6, 7, 10, 11, 12, 40};
  for (unsigned k = 0; k < sizeof inputs / sizeof inputs[0]; ++k) {
    int v = inputs[k];
    a = v;
    b = 3 * v - 4;
    c = v + 9;
    r = t = u = -99;
    jt_ifelse();
    int wr = v > 5 ? v - 1 : v + 7;
    int wt = wr * c;
    check_at("jt_ifelse r", v, r, wr);
    check_at("jt_ifelse t", v, t, wt);
    check_at("jt_ifelse u", v, u, wt + wr);
    r = t = u = -99;
    jt_three();
    wr = v > 10 ? b : v > 0 ? v + b : -v;
    check_at("jt_three r", v, r, wr);
    check_at("jt_three t", v, t, wr * c);
    check_at("jt_three u", v, u, v * c);
    r = t = -99;
    jt_loop();
    /* For v = 2, c is 11: the first pass leaves s = 99, the second 98 + 11 = 109 with tt = 11. */
    int s = 100, i = 0, tt = 0;
    do {
      if (i > 3) {
        s = s + i;
        tt = i * c;
      } else {
        s = s - 1;
        tt = i * c;
      }
      s = s + tt;
      ++i;
    } while (i < v);
    check_at("jt_loop r", v, r, s);
    check_at("jt_loop t", v, t, tt);
    /* Taken before the call because jt_step is expected to change b itself: v = 1 gives b = -1,
       then 0. */
    int wb = v > 0 ? b + 1 : b - 2;
    jt_step();
    check_at("jt_step b", v, b, wb);
    check_at("jt_step r", v, r, wb);
    check_at("jt_step u", v, u, wb + v);
  }
  return bad;
}
