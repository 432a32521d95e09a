/* The TOV object model's type codes: records of a kind, a size, an alignment
   and parameters. Sizes and alignments are those of the 32-bit debuggee (a
   pointer, string or object reference takes 4 bytes); structures and unions
   are laid out as the C compiler lays out the same members.

   Parameters by kind (tcNew's arguments after the kind, tcParameter's index):
     15 Objref   name
     16 Struct   name, then per member: member name, member type
                 (tcNew: name, member count, then the pairs)
     17 Union    name, discriminator type, then per arm: label, arm name, arm type
                 (tcNew: name, discriminator, arm count, then the triples)
     18 Enum     name, then the enumerator names (tcNew: name, count, names)
     19 String   bound
     20 Sequence element type, bound
     21 Array    element type, length
     101 Pointer pointee type
     102 Self    name of the type it stands in
     103 Foreign kind text, name, size
   The other kinds take none. A parameter's type is TC__string for a text
   (its value points at the text pointer), TC__TypeCode for a type (its value
   points at the type code) and TC__long for a number. */
#ifndef ORX_TOVTC_H
#define ORX_TOVTC_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct TovEnvironment TovEnvironment;
typedef struct TovTypeCodeRecord *TypeCode;

typedef struct TovTcParameter {
  TypeCode type;
  void *value;
} TovTcParameter;

extern TypeCode TC__char;
extern TypeCode TC__long;
extern TypeCode TC__TypeCode;
extern TypeCode TC__string;

uint32_t tcKind(TypeCode tc, TovEnvironment *environment);
uint32_t tcSize(TypeCode tc, TovEnvironment *environment);
uint32_t tcAlignment(TypeCode tc, TovEnvironment *environment);
uint32_t tcParmCount(TypeCode tc, TovEnvironment *environment);
/* {null, null} past the last parameter. */
TovTcParameter tcParameter(TypeCode tc, TovEnvironment *environment, uint32_t index);
/* Another hold on the same type code; each is given back with tcFree. */
TypeCode tcCopy(TypeCode tc, TovEnvironment *environment);
void tcFree(TypeCode tc, TovEnvironment *environment);
/* Null for an unknown kind or a missing parameter. */
TypeCode tcNew(uint32_t kind, ...);
/* A type code from its text (struct Name { long a; } ...); null when the text
   does not parse. ERROR, when not null, receives a pointer to a static message. */
TypeCode tcParse(const char *text, const char **error);

/* The calls made so far, one line each, and its reset. */
const char *tcCallLog(void);
void tcClearCallLog(void);

#ifdef __cplusplus
}
#endif

#endif
