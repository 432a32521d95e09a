/* The TOV object model's debug support, as the debugger's object-model
   evaluator calls it. Every address is a debuggee address; the library reads
   the debuggee only through the hook in TOVPeek.

   Layout in debuggee memory (32-bit little-endian words):
     object:        'TOBJ' magic, class object address, then the instance data
     class object:  'TCLS' magic, name address, parents sequence address,
                    instance-data offsets sequence address, protected-data
                    offset, instance size, major and minor version (16 bits
                    each), method table address
     sequence:      maximum, length, element address (parents: class
                    addresses; offsets: {class, data offset} pairs)
     method table:  count, then {method token, method address} pairs
     dispatch stub: 'TSTB' magic, method token
   Names are texts ending with a zero byte. */
#ifndef ORX_TOVDBG_H
#define ORX_TOVDBG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
  TOVDBG_OBJECT_MAGIC = 0x4A424F54u, /* "TOBJ" */
  TOVDBG_CLASS_MAGIC = 0x534C4354u,  /* "TCLS" */
  TOVDBG_STUB_MAGIC = 0x42545354u    /* "TSTB" */
};

/* Reads LENGTH bytes at the debuggee address into DESTINATION; the count read. */
typedef uint32_t (*TOVPeekHook)(uint32_t address, uint32_t length, void *destination);
extern TOVPeekHook TOVPeek;

typedef struct TovDbgSequence {
  uint32_t maximum;
  uint32_t length;
  uint32_t buffer;
} TovDbgSequence;

uint8_t tovDbgIsObj(uint32_t address);
uint32_t tovDbgGetClass(uint32_t object);
uint32_t tovDbgGetClassName(uint32_t object);
uint32_t tovDbgGetName(uint32_t class_object);
TovDbgSequence tovDbgGetParents(uint32_t class_object);
TovDbgSequence tovDbgGetInstanceDataOffsets(uint32_t class_object);
uint32_t tovDbgProtectedDataOffset(uint32_t class_object);
uint32_t tovDbgGetInstanceSize(uint32_t class_object);
void tovDbgGetVersionNumbers(uint32_t class_object, uint32_t *major, uint32_t *minor);
/* Where the dispatch stub at INSTRUCTION continues for OBJECT; 0 when it is no
   stub or the object's class and its ancestors have no such method. */
uint32_t tovDbgResolveMethod(uint32_t object, uint32_t instruction);

/* The calls made so far, one line each ("name address"), and its reset. */
const char *tovDbgCallLog(void);
void tovDbgClearCallLog(void);

#ifdef __cplusplus
}
#endif

#endif
