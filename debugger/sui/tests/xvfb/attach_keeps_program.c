/* A program stopped at a breakpoint while the person asks to attach to
   another one: it stays, and then runs to its end with exit code 7. */
int main(void) {
  int kept = 41;
  kept = kept + 1; /* the breakpoint */
  return kept - 35;
}
