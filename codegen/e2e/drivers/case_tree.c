/* The select corpus at level 2, judged by the same twins. */
#include "case_chain.c"
