#pragma once

#include "engine/core/Plain.h"
#include <string>
