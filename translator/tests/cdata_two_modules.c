/* The C data file of the two_modules golden case, compiled in. */
#include "zeled.h"
#include "golden/two_modules/expect.c"
