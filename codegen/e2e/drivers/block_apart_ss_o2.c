/* The block copy of block_apart_o2 made by string instructions. */
#include "block_apart_o2.c"
