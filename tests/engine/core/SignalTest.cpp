/*
 * Exercises signals through the connections they hand out. Connect returns an object that owns the
 * registration, so the tests keep it in a variable for as long as the handler should run. Handlers
 * append to a vector or bump a counter, which shows who ran and in what order, including when a
 * handler changes or destroys the signal in the middle of an emission.
 */
#include "engine/core/Signal.h"
#include "engine/core/ConnectionList.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using engine::Connection;
using engine::Signal;

TEST(Signal, handlersRunInTheOrderTheyWereConnectedWithTheEmittedArguments)
{
    Signal<int, const std::string&> signal;
    std::vector<std::string> seen;
    Connection a =
        signal.Connect([&](int n, const std::string& s) { seen.push_back("a" + std::to_string(n) + s); });
    Connection b =
        signal.Connect([&](int n, const std::string& s) { seen.push_back("b" + std::to_string(n) + s); });
    signal.Emit(1, "x");
    signal.Emit(2, "y");
    EXPECT_EQ(seen, (std::vector<std::string>{"a1x", "b1x", "a2y", "b2y"}));
}

TEST(Signal, aHandlerRunsExactlyAsLongAsItsConnectionIsHeld)
{
    Signal<> signal;
    int runs = 0;
    {
        Connection scoped = signal.Connect([&] { ++runs; });
        signal.Emit();
        EXPECT_TRUE(scoped.Connected());
    }
    signal.Emit();
    EXPECT_EQ(runs, 1) << "dropping the connection disconnects";
    EXPECT_EQ(signal.ConnectionCount(), 0u);

    // The connection leaves the lambda and is then moved again; the handler stays registered once,
    // with owner as its holder.
    Connection moved = [&] { return signal.Connect([&] { ++runs; }); }();
    Connection owner = std::move(moved);
    EXPECT_FALSE(moved.Connected());
    signal.Emit();
    EXPECT_EQ(runs, 2) << "a moved connection keeps its handler";

    int others = 0;
    owner = signal.Connect([&] { ++others; });
    signal.Emit();
    EXPECT_EQ(runs, 2) << "assigning over a connection drops the one it held";
    EXPECT_EQ(others, 1);

    engine::ConnectionList list;
    list += signal.Connect([&] { ++others; });
    list += signal.Connect([&] { ++others; });
    signal.Emit();
    // One from before, plus one from owner and two from the list, makes 4.
    EXPECT_EQ(others, 4);
    list.Clear();
    signal.Emit();
    // Clear drops only the list's two handlers, so owner's adds the last one.
    EXPECT_EQ(others, 5);
}

TEST(Signal, connectingOrDisconnectingDuringAnEmissionTakesEffectAtOnceForDisconnectsOnlyLater)
{
    Signal<> signal;
    std::vector<std::string> ran;
    // Declared ahead of the first handler, which captures both by reference and so needs them to
    // outlive its own connection.
    Connection late;
    Connection second;
    Connection first = signal.Connect([&] {
        ran.push_back("first");
        second.Disconnect();
        // Without this check the second emission would connect again and replace the handler that
        // is due to run.
        if (!late.Connected())
            late = signal.Connect([&] { ran.push_back("late"); });
    });
    second = signal.Connect([&] { ran.push_back("second"); });
    signal.Emit();
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}))
        << "one disconnected before its turn is skipped; one connected meanwhile waits";
    signal.Emit();
    // The vector still holds the entry of the first emission; the second adds "first" and "late".
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "first", "late"}));
}

TEST(Signal, aHandlerMayDestroyTheSignalItRunsFrom)
{
    // Held by pointer so that a handler can delete the signal while its Emit is still on the
    // stack.
    auto signal = std::make_unique<Signal<>>();
    int later = 0;
    Connection first = signal->Connect([&] { signal.reset(); });
    Connection second = signal->Connect([&] { ++later; });
    signal->Emit();
    EXPECT_EQ(later, 0) << "the emission stops with its signal";
    EXPECT_FALSE(first.Connected());
    second.Disconnect(); // outliving the signal is harmless
}

TEST(Signal, aNullHandlerIsNotConnected)
{
    Signal<> signal;
    Connection none = signal.Connect(nullptr);
    EXPECT_FALSE(none.Connected());
    EXPECT_EQ(signal.ConnectionCount(), 0u);
    signal.Emit();
}

} // namespace
