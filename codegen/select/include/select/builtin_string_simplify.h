// Tree rewrites of string and memory built-in calls: each takes a call node
// and answers the node that replaces it (the call itself when nothing
// changes).
#pragma once

struct IlNode;

// __strlen, __wcslen of a constant string: its length.
IlNode *bi_strlen_simplify(IlNode *call);
IlNode *bi_wcslen_simplify(IlNode *call);
// __memcmp and __strncmp (and the 16-bit forms): 0 for a count of 0 or the
// same node as both strings.
IlNode *bi_memcmp_simplify(IlNode *call);
IlNode *bi_strncmp_simplify(IlNode *call);
// __strcmp, __wcscmp: 0 for the same node as both strings.
IlNode *bi_strcmp_simplify(IlNode *call);
// __memchr: 0 for a count of 0.
IlNode *bi_memchr_simplify(IlNode *call);
// __strncpy, __strncat, their 16-bit forms, __memcpy, __memmove and
// __memset: the destination for a count of 0.
IlNode *bi_bounded_copy_simplify(IlNode *call);
