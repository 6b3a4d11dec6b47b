#pragma once

#include <memory>

namespace engine {

// A non-owning pointer that knows when its target has gone away. Scene objects and components
// hand these out so that timelines and managers never touch a destroyed object.
template <class T> class WeakRef
{
public:
    WeakRef() = default;
    WeakRef(T* target, std::weak_ptr<void> alive) : m_Target(target), m_Alive(std::move(alive)) {}

    T* Get() const { return m_Alive.expired() ? nullptr : m_Target; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    void Reset()
    {
        m_Target = nullptr;
        m_Alive.reset();
    }

private:
    T* m_Target = nullptr;
    std::weak_ptr<void> m_Alive;
};

// The token an object holds for as long as it lives; WeakRefs watch it.
class LifetimeToken
{
public:
    LifetimeToken() : m_Token(std::make_shared<char>(0)) {}
    LifetimeToken(const LifetimeToken&) : LifetimeToken() {}
    LifetimeToken& operator=(const LifetimeToken&) { return *this; }

    std::weak_ptr<void> Watch() const { return m_Token; }
    void Expire() { m_Token.reset(); }
    bool Expired() const { return m_Token == nullptr; }

private:
    std::shared_ptr<char> m_Token;
};

} // namespace engine
