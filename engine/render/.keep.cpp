// Keeps the SDL backend library non-empty while its backends are written.
