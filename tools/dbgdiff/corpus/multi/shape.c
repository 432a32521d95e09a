/* The multi-file program's shapes: enumerations and typedefs that only
   this unit describes, globals of those types, bit fields of the
   enumerations, and its own file-scope static of a name the other units use
   too. */
#include "multi.h"

/* No negative enumerator: gcc gives it unsigned int. */
enum colour { RED, GREEN = 5, BLUE };
/* A negative enumerator: gcc gives it int. */
enum tilt { LEFT = -1, LEVEL, RIGHT };
typedef unsigned short dim_t;
typedef struct {
  dim_t w, h;
  enum colour c;
} box_t;

/* A palette entry packed in bit fields of the enumerations. */
struct paint {
  enum colour hue : 3;
  enum tilt lean : 2;
  unsigned int level : 5;
};

box_t gbox = {4, 6, BLUE};
enum colour gcolour = GREEN;
enum tilt gtilt = LEFT;
struct paint gpaint = {BLUE, LEFT, 9};
long shape_calls;
int shade = 2;
static int hidden = 300;

int shape_area(int w, int h) {
  dim_t area = (dim_t)(w * h);
  ++shape_calls;
  gbox.w = (dim_t)w;
  return area + hidden + shade + (int)gcolour + (int)gtilt + (int)gpaint.level;
}
