/* COBOL data routines: operand descriptors, type codes, format codes and the
 * exports that compare, assign and format COBOL items. */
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

/* Forms QTRGCOBF formats, named by its first argument. */
enum {
  COBFMT_BINARY_UNSIGNED = 1,  /* 8 bytes, little-endian */
  COBFMT_BINARY_SIGNED = 2,    /* 8 bytes, little-endian, two's complement */
  COBFMT_FLOAT_SHORT = 3,      /* IEEE single */
  COBFMT_FLOAT_LONG = 4,       /* IEEE double */
  COBFMT_HOST_FLOAT_SHORT = 6, /* hexadecimal floating point, 4 bytes, big-endian */
  COBFMT_HOST_FLOAT_LONG = 7,  /* hexadecimal floating point, 8 bytes, big-endian */
  COBFMT_HOST_TEXT = 8,        /* EBCDIC text of the length word's bytes */
  COBFMT_PACKED = 10,          /* packed decimal, 18 digits */
  COBFMT_HOST_DBCS = 11        /* host DBCS text of the length word's bytes */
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

/* The same for a native DBCS text against a host DBCS item (codes 1035 and
   1040). */
uint16_t QTRGHDEQ(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result);
uint16_t QTRGHDLT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result);
uint16_t QTRGHDGT(const CobItemDesc *desc1, const void *data1, const CobItemDesc *desc2,
                  const void *data2, int32_t *result);

/* Assignments store the source's value into the target item and return 0, 1
   when the source is not accepted for the target, 2 when the target is not
   accepted, or the run unit's code after a run-time error. QTRGCOBA takes
   native targets and hands host ones (above 1000) to QTRGCHDA, which hands DBCS
   targets to QTRGHDBC. */
uint16_t QTRGCOBA(const CobItemDesc *sourceDesc, const void *sourceData,
                  const CobItemDesc *targetDesc, void *targetData);
uint16_t QTRGCHDA(const CobItemDesc *sourceDesc, const void *sourceData,
                  const CobItemDesc *targetDesc, void *targetData);
uint16_t QTRGHDBC(const CobItemDesc *sourceDesc, const void *sourceData,
                  const CobItemDesc *targetDesc, void *targetData);

/* Display text of an item through the run time's display service (see
   _qtrDebugBuf): FORMAT is a COBFMT_* code, LENGTH is read for host text and
   DBCS only. Returns 0, or 1 for a format not accepted. */
uint16_t QTRGCOBF(const uint16_t *format, const uint32_t *length, const void *item);
uint16_t QTRGDBCF(const uint16_t *format, const uint32_t *length, const void *item);

#ifdef __cplusplus
}
#endif

#endif
