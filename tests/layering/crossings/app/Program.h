#pragma once

// The app may use everything.
#include "game/Clean.h"
#include <SDL2/SDL.h>
