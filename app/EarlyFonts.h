#pragma once

namespace app {

// Finds the files of the faces the screens draw in before any screen asks for them. The first
// name a process resolves loads fontconfig's whole configuration and cache (about 5 ms here), and
// on the main thread that lands in the frame that lays out the first text: the title's, got ready
// during navigation's interval. Run on a thread of its own while the window and the GL driver set
// up; a frame that asks for a face before it is done waits for that one answer, never longer.
class EarlyFonts
{
public:
    static void Resolve();
};

} // namespace app
