// Tree rewrites of the 64-bit built-in calls: each takes a call node and
// answers the node that replaces it (the call itself when nothing changes).
#pragma once

struct IlNode;

using BuiltinSimplifier = IlNode *(*)(IlNode *call);

IlNode *bi_lladd_simplify(IlNode *call);
IlNode *bi_llsub_simplify(IlNode *call);
IlNode *bi_llmpy_simplify(IlNode *call);
IlNode *bi_lldiv_simplify(IlNode *call);
IlNode *bi_llmod_simplify(IlNode *call);
IlNode *bi_llneg_simplify(IlNode *call);
IlNode *bi_llcom_simplify(IlNode *call);
IlNode *bi_llabs_simplify(IlNode *call);
IlNode *bi_llinc_simplify(IlNode *call);
IlNode *bi_llsla_simplify(IlNode *call);
IlNode *bi_llsra_simplify(IlNode *call);
IlNode *bi_llsrl_simplify(IlNode *call);
IlNode *bi_llconv_simplify(IlNode *call);
