#include "engine/core/Plain.h"
#  include "game/Library/Library.h"
#include <app/Program.h>
