/* Writes x, calls written, and stops in main after the call; the toolkit's
   end-to-end test watches x's bytes from there. */
volatile unsigned x;

/* Where the test writes the head of the PE twin's debug data. */
__attribute__((section(".nbhead"), used)) static const char nb_head[8] = "NB04";

void written(void) {}

int main(void) {
  x = 0x11223344u;
  written();
  x = 0x55667788u;
  written();
  return 0;
}
