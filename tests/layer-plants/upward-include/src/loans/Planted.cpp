// Planted: an include of the composition root, a layer above.
#include "app/ClassTable.h"
