/* A procedure whose frame items the level-3 layout orders by use weight
   prints what C computes. */
#include <stdio.h>

int fw_n, fw_r;
void fw_run(void);

int main(void) {
  static const int v[] = {1, 3, 7, 500, 999, 1000};
  for (int i = 0; i < (int)(sizeof v / sizeof v[0]); ++i) {
    fw_n = v[i];
    int hot = fw_n, warm = 3 * fw_n;
    do
      hot *= 2;
    while (hot < 1000);
    int want = hot + warm + 5;
    fw_run();
    printf("%d: %d\n", fw_n, fw_r);
    if (fw_r != want)
      printf("MISMATCH for %d: C gives %d\n", fw_n, want);
  }
  return 0;
}
