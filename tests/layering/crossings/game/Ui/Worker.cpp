// Threads started from game code instead of through the engine's jobs.
#include <future>
#include <pthread.h>
#include <thread>
#include "game/Ui/Threaded.h"
