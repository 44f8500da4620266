// Pipe modes when no console viewer can be found (this test's folder holds none).
#include "logtrace/logtrace.h"

#include <gtest/gtest.h>

namespace {

TEST(LogtraceWithoutViewer, PipeModesFallBack) {
    const LGHANDLE global = LGAPI_CreateObject(L"global", LG_MODE_GLOBAL_PIPE, 7, nullptr);
    ASSERT_NE(global, 0u);
    EXPECT_EQ(LGAPI_DebugOutputMessage(global, 1, L"nobody listens"), 0);
    LGAPI_DeleteObject(global);

    EXPECT_EQ(LGAPI_CreateObject(L"own", LG_MODE_OWN_PIPE, 7, nullptr), 0u);

    const LGHANDLE h = LGAPI_CreateObject(L"own", LG_MODE_DEBUGGER, 7, nullptr);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(LGAPI_SetOutputMode(h, LG_MODE_OWN_PIPE), 0);
    EXPECT_EQ(LGAPI_GetOutputMode(h), LG_MODE_DEBUGGER);
    EXPECT_EQ(LGAPI_DebugOutputMessage(h, 1, L"back to the debugger"), 1);
    LGAPI_DeleteObject(h);
}

}  // namespace
