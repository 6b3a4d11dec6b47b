// Every platform library game/ may not use, included directly.
#include "engine/core/Plain.h"
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <curl/curl.h>
#include <sqlite3.h>
// #include <SDL2/SDL.h> as a comment is no crossing.
