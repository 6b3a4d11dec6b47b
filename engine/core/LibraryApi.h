#pragma once

#include "engine/core/SharedLibrary.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace engine {

// The function table of a library opened while the program runs: the library opened under the
// first of its names that loads, every function looked up into `Api`, and why not when it cannot
// be used. Made once per library, as a function-local static of its accessor.
template <class Api> class LibraryApi
{
public:
    using Bind = void (*)(const SharedLibrary&, Api&);
    // Finishes setting the library up once every function is found; false when it cannot be.
    using Ready = bool (*)(const Api&);

    // `shown` names the library in the reasons ("libcurl cannot be opened: ...").
    LibraryApi(std::initializer_list<const char*> names, const std::string& shown, Bind bind,
               Ready ready = nullptr)
        : m_Library(std::make_unique<SharedLibrary>(names))
    {
        if (!m_Library->IsOpen()) {
            m_Error = shown + " cannot be opened: " + m_Library->Error();
            return;
        }
        bind(*m_Library, m_Api);
        if (!m_Library->Complete()) {
            m_Error = shown + " is too old: a function the game calls is missing";
            return;
        }
        if (ready && !ready(m_Api)) {
            m_Error = shown + " cannot be initialised";
            return;
        }
        m_Usable = true;
    }

    // The table, or null when the library cannot be used.
    const Api* Get() const { return m_Usable ? &m_Api : nullptr; }
    // Why Get() returns null (empty when it does not).
    const std::string& Error() const { return m_Error; }

private:
    std::unique_ptr<SharedLibrary> m_Library;
    Api m_Api;
    bool m_Usable = false;
    std::string m_Error;
};

} // namespace engine
