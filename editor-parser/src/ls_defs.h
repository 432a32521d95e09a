// Token kinds, element classes and keyword groups of the PL/I parser (one number space).
#ifndef PLISCAN_LS_DEFS_H
#define PLISCAN_LS_DEFS_H

enum : int {
  TOK_END = -1,
  TOK_NUMBER = 259,
  TOK_CONCAT = 262,
  TOK_POWER = 265,
  TOK_GE = 267,
  TOK_LE = 272,
  TOK_NE = 273,
  TOK_NOT = 274,
  TOK_INCLUDED = 276,
  TOK_PTR = 277,
  TOK_STRING = 279,
  TOK_BITSTRING = 280,
  TOK_PROCESS = 281,
  TOK_SIZE = 282,
  TOK_NAME = 284,
  TOK_HANDLE = 287,
  TOK_TYPEOPEN = 288,
  TOK_TYPECLOSE = 289,
  TOK_PLUSEQ = 290,
  TOK_MINUSEQ = 291,
  TOK_TIMESEQ = 292,
  TOK_DIVEQ = 293,
  TOK_OREQ = 294,
  TOK_ANDEQ = 295,
  TOK_CATEQ = 296,
  TOK_POWEREQ = 297,
};

enum : int {
  EC_BUILTIN = 260,
  EC_ERROR = 264,
  EC_FLOW = 266,
  EC_IDENTIFIER = 268,
  EC_KEYWORD = 270,
  EC_PROCKEYWORD = 278,
  EC_EXTENSION = 285,
  EC_EXEC = 286,
  EC_EXECTEXT = 298,
  EC_INCLUDE = 299,
  EC_PROCNAME = 300,
};

enum : int {
  KG_ATU = 0,
  KG_ATQ = 1,
  KG_FLO = 2,
  KG_BIF = 3,
  KG_TYF = 4,
  KG_CON = 5,
  KG_SOP = 6,
  KG_OPT = 7,
  KG_OPS = 8,
  KG_ENV = 9,
  KG_T0 = 10,
  KG_T1 = 11,
  KG_T2 = 12,
  KG_PPS = 13,
  KG_NONE = 14,
  KG_EXEC = 15,
};

constexpr unsigned LEVEL_KUB = 0x80000000u;
constexpr unsigned LEVEL_KUB2 = 0x40000000u;
constexpr unsigned LEVEL_OS = 0x20000000u;

#endif
