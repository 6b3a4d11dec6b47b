#pragma once

#include <initializer_list>
#include <string>

namespace engine {

// A shared library opened while the program runs rather than by the loader at exec: a library
// the first frame does not need (and the dozens it pulls in) then costs nothing at start, and
// can be opened on a worker thread meanwhile. Opening the same library twice is harmless; the
// system counts the references.
class SharedLibrary
{
public:
    // Opens the first of the names (sonames, tried in order) that the system can load; check
    // IsOpen().
    explicit SharedLibrary(std::initializer_list<const char*> names);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    // The library stays loaded: its code may still run from an exit handler of its own.
    ~SharedLibrary() = default;

    bool IsOpen() const { return m_Handle != nullptr; }
    // Why it is not open (every name tried, with the loader's reason).
    const std::string& Error() const { return m_Error; }
    // The named function as a pointer of its declared type (decltype(&function)), or null.
    template <class Function> Function Find(const char* name) const
    {
        return reinterpret_cast<Function>(Address(name));
    }
    // Whether every Find so far found its symbol.
    bool Complete() const { return m_Complete; }

private:
    void* Address(const char* name) const;

    void* m_Handle = nullptr;
    std::string m_Error;
    mutable bool m_Complete = true;
};

} // namespace engine
