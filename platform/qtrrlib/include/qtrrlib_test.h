/* Test controls of the COBOL run-time stand-in. */
#ifndef QTRRLIB_TEST_H
#define QTRRLIB_TEST_H

#include "qtrrlib.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QtrTestCounts {
  int32_t init;
  int32_t term;
  int32_t setjmp;
  int32_t services; /* every service call, the three above included */
} QtrTestCounts;

typedef struct QtrTestMessage {
  int32_t number;
  int32_t word;
  QtrMsgInsert inserts[3]; /* texts copied, up to 63 bytes */
  char texts[3][64];
} QtrTestMessage;

/* Back to the start state: no capture, no forcing, counts zero, native
 * collating. */
void qtrTestReset(void);
void qtrTestCaptureMessages(int32_t on);
int32_t qtrTestMessageCount(void);
/* Copies message INDEX; returns 0 when there is none. */
int32_t qtrTestMessage(int32_t index, QtrTestMessage *message);
void qtrTestCounts(QtrTestCounts *counts);
/* The next _qtrPgmInit leaves this level word instead of its own count. */
void qtrTestForceLevelNext(int32_t level);
/* The next _qtrPgmInit clears the run-unit mark. */
void qtrTestClearRunUnitMarkNext(void);
/* The COUNT-th call (from 1) of SERVICE (any service when null) ends the run
   unit with RESUME. */
void qtrTestFailCall(const char *service, int32_t count, uint32_t resume);
/* The COUNT-th code-set conversion (from 1) from now answers non-zero and
   converts nothing: its output is all blanks. 0 disarms. */
void qtrTestFailConversion(int32_t count);
/* Calls of the named service since the last reset. */
int32_t qtrTestServiceCount(const char *service);
/* The block of the latest _qtrPgmInit, or null. */
CobProgramBlock *qtrTestLastBlock(void);
/* 256 weights, or null for native byte order. */
void qtrTestSetCollatingTable(const unsigned char *table);

#ifdef __cplusplus
}
#endif

#endif
