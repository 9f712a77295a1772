// Planted: an include of another subsystem, a layer beside.
#include "claims/CExpense.h"
