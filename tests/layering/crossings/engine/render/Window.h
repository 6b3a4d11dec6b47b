#pragma once

// The engine may use SDL.
#include <SDL2/SDL.h>
