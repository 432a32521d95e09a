/* COBOL data routines: operand descriptors, type codes and the comparison
 * exports. */
#ifndef COBOL_DATA_H
#define COBOL_DATA_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* One operand: its type code, and for text operands the 1-based start position
   and the length in bytes. */
typedef struct CobItemDesc {
  uint16_t type;
  int32_t start;
  int32_t length;
} CobItemDesc;

enum {
  COBT_ALPHANUMERIC = 10,
  COBT_ALPHANUMERIC_JUST = 15,
  COBT_FLOAT_SHORT = 20,
  COBT_FLOAT_LONG = 30,
  COBT_DBCS = 35,
  COBT_DBCS_JUST = 40,
  COBT_ZONED = 50,            /* + scale 0..18 */
  COBT_BINARY_UNSIGNED = 100, /* + scale */
  COBT_BINARY_SIGNED = 150,   /* + scale */
  COBT_PACKED = 200,          /* + scale */
  COBT_HOST = 1000            /* added for items in host form */
};

/* Each comparison stores 0 or 1 into *result and returns 0 when compared, 1
   when the first operand is not accepted with the second, 2 when the second is
   not accepted, or the run unit's code after a run-time error. */
typedef uint16_t CobCompareFn(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                              const void *data2, int32_t *result);

uint16_t QTRGCEQ(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                 const void *data2, int32_t *result);
uint16_t QTRGCLT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                 const void *data2, int32_t *result);
uint16_t QTRGCGT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                 const void *data2, int32_t *result);

/* The same, for a second operand in host form (type code above 1000). */
uint16_t QTRGCHEQ(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result);
uint16_t QTRGCHLT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result);
uint16_t QTRGCHGT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result);

#ifdef __cplusplus
}
#endif

#endif
