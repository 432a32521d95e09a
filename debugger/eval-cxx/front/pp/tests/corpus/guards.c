/*
 * Undefining GUARDED_H lets the third include emit guarded_text a second time.
 */
#include "guarded.h"
#include "guarded.h"
int between = GUARDED_VALUE;
#undef GUARDED_H
#include "guarded.h"
#include "plain.h"
#include "plain.h"
#include <guarded.h>
