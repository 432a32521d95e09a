/* The TOV object model's interface repository: interface declarations read
   from the files that the environment variable TOVIR names (separated by ';').

   File format, one declaration a line (blank lines and lines starting with
   '#' are skipped; a line that does not parse is skipped and logged):
     interface FULL::NAME          starts an interface
     instance TYPE                 the last interface's instance data
     typedef NAME TYPE             a type declared in the last interface
   TYPE is a type code's text as tcParse reads it.

   Methods (found with tovResolve on the object, called with the object, the
   environment and the arguments):
     RepositoryClassData token 1     TovIrLookupName on the repository
     ContainerClassData token 1      TovIrContents on an interface
     TypeDefClassData token 1        TovIrTypeDefType on a typedef
     InterfaceDefClassData token 4   TovIrInstanceData on an interface
   Entries that lookup and contents hand out are released with
   TOVObjectClassData's third token word; type codes stay the repository's. */
#ifndef ORX_TOVIR_H
#define ORX_TOVIR_H

#include "tov.h"
#include "tovtc.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TovIrSequence {
  uint32_t maximum;
  uint32_t length;
  void **buffer;
} TovIrSequence;

typedef void *(*TovIrLookupName)(void *repository, TovEnvironment *environment, const char *name);
typedef TovIrSequence (*TovIrContents)(void *entry, TovEnvironment *environment, const char *kind,
                                       int32_t exclude_inherited);
typedef TypeCode (*TovIrTypeDefType)(void *entry, TovEnvironment *environment);
typedef TypeCode (*TovIrInstanceData)(void *entry, TovEnvironment *environment);

extern TovClassDataRecord RepositoryClassData;
extern TovClassDataRecord ContainerClassData;
extern TovClassDataRecord TypeDefClassData;
extern TovClassDataRecord InterfaceDefClassData;

/* The Repository class object, also stored in RepositoryClassData. */
void *RepositoryNewClass(int32_t major, int32_t minor);

/* The calls made so far, one line each, and its reset. */
const char *tovirCallLog(void);
void tovirClearCallLog(void);

#ifdef __cplusplus
}
#endif

#endif
