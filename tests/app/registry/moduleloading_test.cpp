/*
 * Tests LoadRegisteredModule, which loads a module by its registered file name from the program
 * directory and keeps it loaded only when it has every export of the given kind. Also tests the
 * per-file use counter kept by BeginModuleUse and EndModuleUse.
 */
#include "app/registry/moduleexports.h"
#include "app/registry/moduleusage.h"
#include "tests/app/registry/registryfixture.h"

using ModuleLoading = RegistryTest;

TEST_F(ModuleLoading, ARegisteredModuleIsKeptOnlyWithAllItsExports)
{
    // four.so is a detector lacking its GetFace export, and rec.so is a recognizer.
    fs::copy_file(Stub("stub_detector"), AppFile("det.so"));
    fs::copy_file(Stub("stub_detector_no_GetFace"), AppFile("four.so"));
    fs::copy_file(Stub("stub_recognizer"), AppFile("rec.so"));
    const struct {
        ModuleKind kind;
        const char* name;
        ModuleLoadStatus status;
    } cases[] = {
        {ModuleKind::Detector, "det.so", ModuleLoadStatus::Loaded},
        {ModuleKind::Recognizer, "rec.so", ModuleLoadStatus::Loaded},
        {ModuleKind::Detector, "four.so", ModuleLoadStatus::MissingExport},
        {ModuleKind::Detector, "rec.so", ModuleLoadStatus::MissingExport},
        {ModuleKind::Detector, "missing.so", ModuleLoadStatus::LoadFailed},
        {ModuleKind::Detector, "../det.so", ModuleLoadStatus::LoadFailed},
        {ModuleKind::Detector, "liborvane_base.so", ModuleLoadStatus::LoadFailed},
    };
    // Whenever the status is not Loaded, the library must be left unloaded. That covers a
    // recognizer loaded as a detector, a missing file, a path with a directory part, and a program
    // library name.
    for (const auto& c : cases) {
        CModuleLibrary module;
        EXPECT_EQ(LoadRegisteredModule(module, c.kind, c.name), c.status) << c.name;
        EXPECT_EQ(module.IsLoaded(), c.status == ModuleLoadStatus::Loaded) << c.name;
    }
}

TEST(ModuleUsage, CountsOverlappingUsesPerFile)
{
    // Uses are counted per file name. An end with no matching begin is ignored, so a later single
    // begin counts as in use and a single end clears it.
    EXPECT_FALSE(IsModuleInUse("a.so"));
    BeginModuleUse("a.so");
    BeginModuleUse("a.so");
    EXPECT_TRUE(IsModuleInUse("a.so"));
    EXPECT_FALSE(IsModuleInUse("b.so"));
    EndModuleUse("a.so");
    EXPECT_TRUE(IsModuleInUse("a.so"));
    EndModuleUse("a.so");
    EXPECT_FALSE(IsModuleInUse("a.so"));
    EndModuleUse("a.so");  // an unmatched end does not go negative
    BeginModuleUse("a.so");
    EXPECT_TRUE(IsModuleInUse("a.so"));
    EndModuleUse("a.so");
}
