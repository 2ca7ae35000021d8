#include "tests/roaddesign/fitting/fixture.h"
