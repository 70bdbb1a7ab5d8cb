#include "sim/simversion.h"
