/* Bit fields against byte-level mask arithmetic: a load is the field's bits
   sign- or zero-extended; a store changes the field's bits and no other. */
#include "twin.h"

unsigned char m0[ITEM], m1[ITEM], m2[ITEM], m3[ITEM], m4[ITEM], m5[ITEM], m6[ITEM], m7[ITEM],
    m8[ITEM], m9[ITEM], m10[ITEM], m11[ITEM], m12[ITEM];

#include "bitfield_check.h"
