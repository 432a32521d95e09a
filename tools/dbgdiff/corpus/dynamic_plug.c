/* The library dynamic.c opens. */
int plug_twice(int value) {
  int doubled = value * 2;
  return doubled + 1;
}
