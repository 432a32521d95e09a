/* COBOL run time: the services the COBOL data routines call. */
#ifndef QTRRLIB_H
#define QTRRLIB_H

#include <stdint.h>

#ifdef __cplusplus
#include <exception>
extern "C" {
#endif

/* A program's control block, shared between a program and the run time. */
typedef struct CobProgramBlock {
  char stamp[6];    /* compile stamp, zero-terminated */
  const char *name; /* program name, zero-terminated */
  int32_t nameLength;
  uint32_t flags;                 /* bit 31: the program started the run unit */
  const unsigned char *collating; /* collating table (256 weights), set by _qtrcCollSeq */
  const char *localeName;
  int32_t level;  /* activation count, kept by the run time */
  uint32_t state; /* owned by the program */
} CobProgramBlock;

#define QTR_FLAG_RUN_UNIT 0x80000000u

/* The run unit's restart point. */
typedef struct QtrJmpBuf {
  int32_t set;
} QtrJmpBuf;

extern QtrJmpBuf _qtrJmpCobStart;

/* One insert of a run-time message: a text or a number. */
typedef struct QtrMsgInsert {
  int32_t kind; /* QTR_INSERT_NONE, _TEXT or _NUMBER */
  int32_t number;
  const char *text;
} QtrMsgInsert;

#define QTR_INSERT_NONE 0
#define QTR_INSERT_TEXT 1
#define QTR_INSERT_NUMBER 2

/* What _qtrcDisplay shows: value address, length in bytes, digit or character
   count, and kind (1 floating point, 2 text, 3 binary, 4 DBCS text). */
typedef struct CobDisplayItem {
  const void *address;
  int32_t length;
  int32_t digits;
  int32_t kind;
} CobDisplayItem;

/* Display control blocks: plain, and floating point with its decimal point. */
static const unsigned char DISPLAY_CTL_PLAIN[8] = {1, 0, 0, 0, 1, 0, 0, 0};
static const unsigned char DISPLAY_CTL_FLOAT[8] = {1, 0, 0, 0, 1, 0, 0x2E, 0};

/* When set, _qtrcDisplay writes its text here (with a closing NUL) instead of
   to standard output. */
extern char *_qtrDebugBuf;

/* Initialises the run time for a caller outside a COBOL program (a debugger
   evaluator). Later calls find it initialised; *status receives 0. Returns 0. */
int32_t _qtrCOBOLInit(int32_t mode, int32_t flags, int32_t *status, int32_t reserved);
void _qtrPgmInit(CobProgramBlock *block);
void _qtrPgmTerm(CobProgramBlock *block);
void _qtrcCollSeq(CobProgramBlock *block);
void _qtrcSetCodePages(void);
int32_t _qtrsetjmp(QtrJmpBuf *point);
void _qtrWriteERRmsg(int32_t number, int32_t word, QtrMsgInsert insert1, QtrMsgInsert insert2,
                     QtrMsgInsert insert3);

/* Code-set conversion of LENGTH bytes into as many bytes at TARGET; a
   negative LENGTH converts DBCS bytes (host side without shift-out/shift-in).
   *lengthCell is not read; it receives the byte count. Returns 0 on success;
   on failure the bytes not converted are the output side's blank. */
int32_t _qtrConvToEBCDIC(const void *source, int32_t length, void *target, int32_t *lengthCell);
int32_t _qtrConvToASCII(const void *source, int32_t length, void *target, int32_t *lengthCell);

/* Packed decimal: D digits in D/2 + 1 bytes, sign in the last half-byte (0xC
   plus, 0xD minus). Zoned: one ASCII digit a byte, sign in the last byte's zone
   (0x3 plus, 0x7 minus). ZndLS: a sign byte, then the digits. Conversions keep
   the low-order digits and the sign and return the target. */
void *_qtrcBCD_CONV_Int8_To_Pckd(int64_t value, void *target, int32_t digits);
void *_qtrcBCD_CONV_Uns8_To_Pckd(uint64_t value, void *target, int32_t digits);
void *_qtrcBCD_CONV_ZndTO_To_Pckd(const void *source, void *target, int32_t targetDigits,
                                  int32_t sourceDigits);
void *_qtrcBCD_CONV_Pckd_To_ZndTO(const void *source, void *target, int32_t targetDigits,
                                  int32_t sourceDigits);
void *_qtrcBCD_CONV_ZndTO_To_ZndTO(const void *source, void *target, int32_t targetDigits,
                                   int32_t sourceDigits);
void *_qtrcBCD_CONV_Pckd_To_ZndLS(const void *source, void *target, int32_t targetDigits,
                                  int32_t sourceDigits);
void *_qtrcBCD_CONV_Pckd_To_Int8(const void *source, int32_t digits, int64_t *target);
void *_qtrcBCD_CONV_Pckd_To_Uns8(const void *source, int32_t digits, uint64_t *target);
void *_qtrcBCD_SHFD_Pckd_Left(const void *source, void *target, int32_t targetDigits,
                              int32_t sourceDigits, int32_t places);
void *_qtrcBCD_SHFD_Pckd_Right(const void *source, void *target, int32_t targetDigits,
                               int32_t sourceDigits, int32_t places);
void *_qtrcBCD_SHFD_ZndTO_Left(const void *source, void *target, int32_t targetDigits,
                               int32_t sourceDigits, int32_t places);
/* 1 when first =, differs from, >=, <= second; 0 otherwise. */
int32_t _qtrcBCD_EQU_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits);
int32_t _qtrcBCD_NEQ_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits);
int32_t _qtrcBCD_GEQ_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits);
int32_t _qtrcBCD_LEQ_Pckd(const void *first, const void *second, int32_t secondDigits,
                          int32_t firstDigits);

/* Hexadecimal floating point, host values in native byte order. */
double _qtrcConvHex4toIEEE(uint32_t host);
double _qtrcConvHex8toIEEE(const uint64_t *host);
uint32_t _qtrcConvIEEE4toHex(float value);
void _qtrcConvIEEE8toHex(double value, uint64_t *target);

void _qtrcMoveVarLenOverlap(void *target, int32_t targetLength, const void *source,
                            int32_t sourceLength);
void _qtrcDBCSMoveVarLenOverlap(void *target, int32_t length, const void *source,
                                int32_t minusLength);
void _qtrcMoveFigConst(void *target, int32_t length, const void *constant, int32_t constantLength);
int32_t _qtrcCmpACS(const void *text1, int32_t length1, const void *text2, int32_t length2,
                    const unsigned char *collating);
void _qtrcDisplay(const void *control, const CobDisplayItem *item);

#ifdef __cplusplus
}

/* The run time ends the run unit: unwinds to the program that set the restart
   point, which returns the resume value's low 16 bits. */
class QtrRunUnitEnd : public std::exception {
public:
  explicit QtrRunUnitEnd(uint32_t resumeValue) : resume(resumeValue) {}
  ~QtrRunUnitEnd() override;
  const char *what() const noexcept override;
  uint32_t resume;
};

inline QtrMsgInsert qtrText(const char *text) { return {QTR_INSERT_TEXT, 0, text}; }
inline QtrMsgInsert qtrNumber(int32_t number) { return {QTR_INSERT_NUMBER, number, nullptr}; }
inline QtrMsgInsert qtrNoInsert() { return {QTR_INSERT_NONE, 0, nullptr}; }
#endif

#endif
