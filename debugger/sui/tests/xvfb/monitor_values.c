/* The values the monitors show: an enumerator, signed and unsigned bit
   fields and a character buffer holding a string. */
enum colour { RED, GREEN, BLUE };

struct bits {
  int below : 5;
  unsigned int above : 6;
};

int main(void) {
  enum colour shade = BLUE;
  struct bits b = {-3, 17};
  char word[8] = "hello";
  shade = GREEN;
  return b.below + b.above + word[0] + shade;
}
