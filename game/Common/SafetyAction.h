/*
 * Invokes optional callbacks with zero, one or two arguments, skipping empty ones, since calling
 * an empty std::function throws.
 */
#pragma once

#include <functional>

// Calls a callback only when one is set.
class SafetyAction
{
public:
    static void SafeInvoke(const std::function<void()>& action)
    {
        if (action)
            action();
    }
    template <class A> static void SafeInvoke(const std::function<void(A)>& action, A arg)
    {
        // For a by-value A the forward moves arg into the call, so arg must not be used
        // afterwards.
        if (action)
            action(std::forward<A>(arg));
    }
    template <class A, class B>
    static void SafeInvoke(const std::function<void(A, B)>& action, A arg1, B arg2)
    {
        if (action)
            action(std::forward<A>(arg1), std::forward<B>(arg2));
    }
};
