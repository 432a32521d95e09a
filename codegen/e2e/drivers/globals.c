/* Globals of every kind the unit defines or uses, read back from C. */
#include <stdio.h>
#include <string.h>

/* main checks the initial values and the address table before it calls pub() twice, since the
   calls change gc and gz. show() keeps the text for the final comparison. */
extern int gi, gz, gc;
int gx[2] = {5000, 6000};
extern int *tab[3];
void pub(void);

static char shown[64];
void show(const char *text) {
  /* The last byte of the static buffer stays zero, so even a cut text is terminated. */
  strncpy(shown, text, sizeof shown - 1);
  printf("show: %s\n", text);
}

int main(void) {
  int bad = 0;
  printf("gi %d gz %d gc %d\n", gi, gz, gc);
  if (gi != 1234 || gz != 0 || gc != 0) {
    printf("MISMATCH initial values\n");
    bad = 1;
  }
  if (tab[0] != &gi || tab[1] != &gz || tab[2] != &gx[1]) {
    printf("MISMATCH address table\n");
    bad = 1;
  }
  pub();
  pub();
  printf("gc %d gz %d\n", gc, gz);
  /* 5000 and 1234 are the starting values of gx[0] and gi. */
  if (gc != 5000 + 1234 || gz != 2 || strcmp(shown, "hello from the unit") != 0) {
    printf("MISMATCH after the calls\n");
    bad = 1;
  }
  return bad;
}
