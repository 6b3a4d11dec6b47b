#pragma once

#include <string>
#include <vector>

namespace engine {

// Opens addresses with the desktop's opener program (xdg-open), started directly with an
// argument vector: the address is one argument and never passes through a shell, so nothing in
// it can become a command. The program runs detached; its exit is collected in the background.
class SystemUrlOpener
{
public:
    // Installs Open as the opener of Application::OpenUrl.
    static void Install();
    // Starts the opener on the address; false when it could not be started.
    static bool Open(const std::string& url);
    // Starts the opener and waits for it: its exit status, or -1 when it could not be started.
    static int OpenAndWait(const std::string& url);
    // The argument vector Open starts: the program, then the address.
    static std::vector<std::string> Command(const std::string& url);
    // The opener program, "xdg-open" unless set (looked up on PATH when it has no slash).
    static void SetProgram(std::string program);
    static const std::string& Program();

private:
    // The opener's process, or -1.
    static int Spawn(const std::string& url);
};

} // namespace engine
