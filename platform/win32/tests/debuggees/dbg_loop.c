/* Counts for ever, storing the count into watched every 2^20 turns. */
volatile unsigned counter;
volatile unsigned watched;

int main(void) {
  for (;;) {
    counter++;
    if ((counter & 0xFFFFF) == 0)
      watched = counter;
  }
}
