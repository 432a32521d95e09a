/* Based items through pointer parameters: the store lands at the pointer
   plus 8 and nowhere else, the load reads there, the address is p + 8. */
#include <stdio.h>
#include <string.h>

void put(int *p, int x);
int get(int *p);
int *where(int *p);

int main(void) {
  int bad = 0;
  static const int values[] = {0, 1, -1, 0x7fffffff, -0x7fffffff - 1, 12345};
  for (unsigned i = 0; i < sizeof values / sizeof values[0]; ++i) {
    int block[6] = {11, 22, 33, 44, 55, 66}, before[6];
    memcpy(before, block, sizeof block);
    put(block + 1, values[i]); /* p + 8 is block[3] */
    before[3] = values[i];
    if (memcmp(block, before, sizeof block) != 0) {
      printf("MISMATCH put(%d): %d %d %d %d %d %d\n", values[i], block[0], block[1], block[2],
             block[3], block[4], block[5]);
      bad = 1;
    }
    int got = get(block + 1), want = (int)((unsigned)block[3] - (unsigned)block[2]);
    printf("get = %d\n", got);
    if (got != want) {
      printf("MISMATCH get: %d, C gives %d\n", got, want);
      bad = 1;
    }
  }
  int block[4];
  if (where(block) != block + 2 || where(0) != (int *)8) {
    printf("MISMATCH where\n");
    bad = 1;
  }
  printf("where(block) = block + %d\n", (int)(where(block) - block));
  return bad;
}
