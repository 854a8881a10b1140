#include "engine/math/MathBase.h"
