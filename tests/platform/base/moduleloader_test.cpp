/*
 * Tests module file-name validation and CModuleLibrary against test_module.so: refusal of bad
 * names, errors naming the path, symbol lookup, state reset on reload and unloading.
 */
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"

#include <gtest/gtest.h>

TEST(ModuleName, AcceptsOnlyBareSoNamesThatAreNotTheProgramsOwn)
{
    // Valid names are bare names ending in exactly ".so", with no slash or backslash, no leading
    // dot and no newline; spaces, quotes and brackets are allowed; liborvane_base.so is refused,
    // and so is LibOrvane_image.so regardless of case.
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"tumbrin.so", true},         {"vek_facedector.so", true}, {"a b'[x].so", true},
        {"", false},                  {".so", false},              {"../x.so", false},
        {"/abs/x.so", false},         {"dir/x.so", false},         {"x.dll", false},
        {"x.so.1", false},            {"..\\x.so", false},         {".hidden.so", false},
        {"liborvane_base.so", false}, {"LibOrvane_image.so", false}, {"x\n.so", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidModuleName(c.name), c.valid) << c.name;
}

TEST(ModuleLibrary, RefusesInvalidNamesWithAClearError)
{
    for (const char* name : {"../x.so", "/abs/x.so", "x.dll", ""}) {
        CModuleLibrary lib;
        // Validation comes before any file is touched; each refusal names the reason.
        EXPECT_FALSE(lib.Load(ORVANE_TEST_DIR, name)) << name;
        EXPECT_FALSE(lib.IsLoaded());
        EXPECT_NE(lib.GetLastError().Find("not a valid module file name"), -1) << name;
    }
}

TEST(ModuleLibrary, MissingFileFailsWithThePath)
{
    CModuleLibrary lib;
    EXPECT_FALSE(lib.Load(ORVANE_TEST_DIR, "no_such_module.so"));
    EXPECT_NE(lib.GetLastError().Find("no_such_module.so"), -1);
}

TEST(ModuleLibrary, LoadsCallsAndUnloadsAModule)
{
    using CountFn = int (*)();
    CModuleLibrary lib;
    ASSERT_TRUE(lib.Load(ORVANE_TEST_DIR, "test_module.so")) << lib.GetLastError().GetString();
    auto count = lib.Function<CountFn>("TestModule_CountCall");
    ASSERT_NE(count, nullptr);
    // The counter rises with each call within one load.
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(count(), 2);
    // The test module exports no Detector_Init, so lookup returns null.
    EXPECT_EQ(lib.Symbol("Detector_Init"), nullptr);

    ModuleInfo info;
    lib.Function<PFN_Detector_Version>("Detector_Version")(&info.author);
    EXPECT_EQ(info.dllName, "test_module.so");
    EXPECT_EQ(info.contact, "https://example.org");

    // A reload starts from the module's initial state: it was really unloaded.
    ASSERT_TRUE(lib.Load(ORVANE_TEST_DIR, "test_module.so"));
    // Loading again while loaded restarts the counter at 1, so the earlier image was released.
    EXPECT_EQ(lib.Function<CountFn>("TestModule_CountCall")(), 1);
    lib.Unload();
    EXPECT_FALSE(lib.IsLoaded());
    // After Unload a lookup returns null instead of failing.
    EXPECT_EQ(lib.Symbol("TestModule_CountCall"), nullptr);
}

TEST(ModuleLibrary, OnlyInterfaceFunctionsAreExported)
{
    CModuleLibrary lib;
    ASSERT_TRUE(lib.Load(ORVANE_TEST_DIR, "test_module.so"));
    // Internal names stay hidden behind -fvisibility=hidden.
    EXPECT_EQ(lib.Symbol("_ZN12_GLOBAL__N_17g_callsE"), nullptr);
}
