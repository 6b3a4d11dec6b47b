/*
 * Opens real shared libraries by name and checks how a failed open or a failed lookup is reported.
 */
#include "engine/core/SharedLibrary.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace {

using engine::SharedLibrary;

TEST(SharedLibrary, OpensTheFirstNameTheSystemCanLoadAndFindsItsFunctions)
{
    SharedLibrary lib({"libdualmind-no-such-library.so.7", "libc.so.6"});
    ASSERT_TRUE(lib.IsOpen()) << lib.Error();
    EXPECT_TRUE(lib.Error().empty()) << "a name that failed before one opened is not an error";
    // Taking the type from the declaration keeps the pointer's signature in step with the real
    // function.
    auto length = lib.Find<decltype(&std::strlen)>("strlen");
    ASSERT_NE(length, nullptr);
    EXPECT_EQ(length("seven!!"), 7u);
    EXPECT_TRUE(lib.Complete());

    EXPECT_EQ(lib.Find<void (*)()>("dualmind_no_such_function"), nullptr);
    // One failed lookup is enough to clear Complete, even though the library is open and an
    // earlier lookup succeeded.
    EXPECT_FALSE(lib.Complete()) << "a missing function must be noticed before it is called";
}

TEST(SharedLibrary, ALibraryThatCannotBeOpenedSaysWhyForEveryName)
{
    SharedLibrary lib({"libdualmind-missing-a.so", "libdualmind-missing-b.so"});
    EXPECT_FALSE(lib.IsOpen());
    EXPECT_NE(lib.Error().find("libdualmind-missing-a.so"), std::string::npos) << lib.Error();
    EXPECT_NE(lib.Error().find("libdualmind-missing-b.so"), std::string::npos) << lib.Error();
    // The process itself does have strlen, so null shows that a library that failed to open does
    // not search elsewhere.
    EXPECT_EQ(lib.Find<void (*)()>("strlen"), nullptr);
    EXPECT_FALSE(lib.Complete());
}

} // namespace
