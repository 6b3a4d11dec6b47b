#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

namespace engine {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        // Local: its symbols serve only the pointers taken from it. Now: a missing symbol shows
        // here rather than as a crash on the first call.
        m_Handle = dlopen(name, RTLD_NOW | RTLD_LOCAL);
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
