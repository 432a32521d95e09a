/* The bit-table corpus with mask tables. */
#include "float_tables.c"
