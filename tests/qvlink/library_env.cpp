// The unit tests link the library's code directly; this does what the DLL's load and unload do.
#include <gtest/gtest.h>

#include "library.h"

namespace {

class LibraryEnvironment : public ::testing::Environment {
public:
    void SetUp() override { qvlink::LibraryStartup(); }
    void TearDown() override { qvlink::LibraryShutdown(); }
};

const ::testing::Environment* const gEnvironment = ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);

}  // namespace
