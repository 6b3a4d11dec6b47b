#pragma once

// A platform library brought in by an engine header, and a look upwards.
#include "engine/render/Window.h"
#include "app/Program.h"
