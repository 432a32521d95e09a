/* The multi-file program's shapes: an enumeration and typedefs that only
   this unit describes, globals of those types, and its own file-scope static
   of a name the other units use too. */
#include "multi.h"

enum colour { RED, GREEN = 5, BLUE };
typedef unsigned short dim_t;
typedef struct {
  dim_t w, h;
  enum colour c;
} box_t;

box_t gbox = {4, 6, BLUE};
enum colour gcolour = GREEN;
long shape_calls;
int shade = 2;
static int hidden = 300;

int shape_area(int w, int h) {
  dim_t area = (dim_t)(w * h);
  ++shape_calls;
  gbox.w = (dim_t)w;
  return area + hidden + shade + (int)gcolour;
}
