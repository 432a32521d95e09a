/* The TOV object model's core: objects, classes, method tokens and the
   environment passed to every call.

   An object starts with a pointer to its class; a class has a name, a parent
   and a table from method tokens to methods. A class-data record is
   {class object, method tokens}: the word after the class object is the first
   token. TOVObjectClassData's third token word and TOVClassClassData's first
   are functions called directly: the first releases an object, the second
   makes an instance of a class object. */
#ifndef ORX_TOV_H
#define ORX_TOV_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TovEnvironment {
  int32_t exception; /* 0: no exception */
} TovEnvironment;

typedef void (*TovMethod)(void);

typedef struct TovMethodEntry {
  const void *token;
  TovMethod method;
} TovMethodEntry;

typedef struct TovClass {
  const char *name;
  const struct TovClass *parent;
  const TovMethodEntry *methods;
  uint32_t method_count;
  /* Makes an instance (null when it cannot) and frees one. */
  void *(*make)(const struct TovClass *tov_class);
  void (*destroy)(void *object);
} TovClass;

typedef struct TovObject {
  const TovClass *tov_class;
} TovObject;

typedef struct TovClassDataRecord {
  void *classObject;
  void *tokens[8];
} TovClassDataRecord;

typedef void (*TovReleaseObject)(void *object);
typedef void *(*TovCreateInstance)(void *class_object);

extern TovClassDataRecord TOVObjectClassData;
extern TovClassDataRecord TOVClassClassData;

/* The method the token names for the object's class or its ancestors; null
   for a null object or an unknown token. */
TovMethod tovResolve(void *object, const void *token);
TovEnvironment *tovEnvironmentNew(void);

/* The calls made so far, one line each, and its reset. */
const char *tovCallLog(void);
void tovClearCallLog(void);

#ifdef __cplusplus
}
#endif

#endif
