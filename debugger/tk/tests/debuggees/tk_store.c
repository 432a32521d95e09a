/* Writes x, calls written, and stops in main after the call; the toolkit's
   end-to-end test watches x's bytes from there. */
volatile unsigned x;

void written(void) {}

int main(void) {
  x = 0x11223344u;
  written();
  x = 0x55667788u;
  written();
  return 0;
}
