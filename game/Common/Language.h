#pragma once

#include "engine/core/LanguageId.h"

// The platform's language code, shared by the whole game.
using engine::LanguageId;
