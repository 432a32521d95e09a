/* The library dynamic.c opens. */
int plug_calls;

int plug_twice(int value) {
  int doubled = value * 2;
  plug_calls += doubled;
  return doubled + 1;
}
