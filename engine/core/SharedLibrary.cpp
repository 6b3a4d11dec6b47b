#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // Local: its symbols serve only the pointers taken from it. Lazy, as the loader binds the
        // libraries it opens at exec: binding every call of the library and of the dozens it pulls
        // in at once costs time and dirties pages for calls that never come. The functions taken
        // from it are looked up by Find, so a missing one shows there, not at its first call.
        m_Handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
        if (m_Handle) {
            m_Error.clear();
            return;
        }
        const char* reason = dlerror();
        if (!m_Error.empty())
            m_Error += "; ";
        m_Error += reason ? reason : name;
    }
}

void* SharedLibrary::Address(const char* name) const
{
    void* found = m_Handle ? dlsym(m_Handle, name) : nullptr;
    if (!found)
        m_Complete = false;
    return found;
}

} // namespace engine
