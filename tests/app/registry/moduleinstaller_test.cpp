/*
 * Tests InstallModule, which takes a chosen module file, checks its exports and the name and
 * version it reports, copies it into the program directory under that name and records a row in
 * the module registry. Each test sets what the stubs report with Reports, installs a stub, and
 * then checks the result code, the text InstallMessage gives for it, the registry rows, the files
 * in m_dir and whether the stub is still loaded. The release callback passed to InstallModule
 * counts into m_released. The tests expect that count to rise only when a module is actually
 * installed.
 */
#include "app/registry/moduleinstaller.h"
#include "platform/base/moduleloader.h"
#include "tests/app/registry/registryfixture.h"
#include "tests/support/specialfiles.h"

#include <dlfcn.h>
#include <fstream>

namespace {

using BuildFn = int (*)();

// RTLD_NOLOAD finds a library only if the process already has it and never loads it. The handle it
// returns holds a reference, so it is closed at once to leave the count unchanged.
bool IsLoaded(const fs::path& file)
{
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Which stub build a file is, without keeping it loaded.
int BuildOf(const fs::path& file)
{
    // Gives 0 when the file does not load. Otherwise it gives the stub's Stub_Build value; the
    // tests below expect 1 for stub_detector and 2 for stub_detector_b.
    CModuleLibrary module;
    if (!module.Load(CString(file.parent_path().string()), CString(file.filename().string()))) return 0;
    return module.Function<BuildFn>("Stub_Build")();
}

}  // namespace

class ModuleInstaller : public RegistryTest {
protected:
    InstallOutcome Install(ModuleKind kind, const fs::path& chosen)
    {
        // InstallModule calls this lambda to release modules, and each call adds one to
        // m_released.
        return InstallModule(kind, CString(chosen.string()), [this] { ++m_released; });
    }
    InstallOutcome InstallDetector(const char* stub) { return Install(ModuleKind::Detector, Stub(stub)); }

    // Nothing was copied into the program directory, recorded or released.
    void ExpectNothingChanged(const char* why)
    {
        EXPECT_EQ(m_released, 0) << why;
        // Apart from the registry being empty, the only entry allowed in m_dir is the data
        // directory, so any copied module or leftover temporary file fails the check.
        EXPECT_TRUE(Rows(ModuleKind::Detector).empty()) << why;
        EXPECT_TRUE(Rows(ModuleKind::Recognizer).empty()) << why;
        for (const auto& entry : fs::directory_iterator(m_dir))
            EXPECT_EQ(entry.path().filename(), "data") << why << ": " << entry.path();
    }

    int m_released = 0;
};

TEST_F(ModuleInstaller, ModulesLackingAnExportAreRefused)
{
    // Every case reports the same valid name and version, so each refusal can only come from the
    // missing export.
    Reports("new.so", "1.0");
    const struct {
        ModuleKind kind;
        const char* stub;
        InstallResult result;
    } cases[] = {
        {ModuleKind::Detector, "stub_detector_no_Version", InstallResult::NoVersionExport},
        {ModuleKind::Detector, "stub_detector_no_Init", InstallResult::MissingExport},
        {ModuleKind::Detector, "stub_detector_no_Detect", InstallResult::MissingExport},
        {ModuleKind::Detector, "stub_detector_no_GetFace", InstallResult::MissingExport},
        {ModuleKind::Detector, "stub_detector_no_ParaSet", InstallResult::MissingExport},
        {ModuleKind::Recognizer, "stub_recognizer_no_Version", InstallResult::NoVersionExport},
        {ModuleKind::Recognizer, "stub_recognizer_no_Init", InstallResult::MissingExport},
        {ModuleKind::Recognizer, "stub_recognizer_no_SetSample", InstallResult::MissingExport},
        {ModuleKind::Recognizer, "stub_recognizer_no_ParaSet", InstallResult::MissingExport},
        {ModuleKind::Recognizer, "stub_recognizer_no_Train", InstallResult::MissingExport},
        {ModuleKind::Recognizer, "stub_recognizer_no_Recognize", InstallResult::MissingExport},
        // A module of the other kind lacks all of them.
        {ModuleKind::Recognizer, "stub_detector", InstallResult::NoVersionExport},
    };
    // Each refusal must leave the directory and registry as they were, call no release, and leave
    // the stub unloaded.
    for (const auto& c : cases) {
        const InstallOutcome outcome = Install(c.kind, Stub(c.stub));
        EXPECT_EQ(outcome.result, c.result) << c.stub;
        ExpectNothingChanged(c.stub);
        EXPECT_FALSE(IsLoaded(Stub(c.stub))) << c.stub;
    }
    // Both kinds of refusal are checked against their fixed message texts.
    EXPECT_EQ(InstallMessage({InstallResult::NoVersionExport, {}, {}}), "注册的模块版本错误!");
    EXPECT_EQ(InstallMessage({InstallResult::MissingExport, {}, {}}), "接口函数编写错误");
}

TEST_F(ModuleInstaller, FilesThatAreNoModulesFailToLoad)
{
    // A text file with the .so suffix, a missing file, and a path made by appending .txt to a
    // stub's path must all fail loading with the same message.
    const fs::path text = m_dir / "data" / "notes.so";
    std::ofstream(text) << "not a shared object";
    for (const fs::path& chosen : {text, m_dir / "missing.so", fs::path(Stub("stub_detector").string() + ".txt")}) {
        const InstallOutcome outcome = Install(ModuleKind::Detector, chosen);
        EXPECT_EQ(outcome.result, InstallResult::LoadFailed) << chosen;
        EXPECT_EQ(InstallMessage(outcome), "打开链接库失败");
    }
    // A failed load releases nothing.
    EXPECT_EQ(m_released, 0);
}

TEST_F(ModuleInstaller, ReportedNamesMustBeBareModuleNamesOfNoProgramFile)
{
    // Refused names include ones with a directory part, an absolute path, the wrong suffix, an
    // empty name, a bare suffix, and names of the program's own files. Each is refused with
    // InvalidName before anything is written.
    for (const char* name : {"../x.so", "/tmp/x.so", "sub/x.so", "x.dll", "", ".so", "liborvane_base.so", "updater"}) {
        Reports(name, "1.0");
        const InstallOutcome outcome = InstallDetector("stub_detector");
        EXPECT_EQ(outcome.result, InstallResult::InvalidName) << name;
        EXPECT_NE(InstallMessage(outcome).Find("不合法"), -1);
        ExpectNothingChanged(name);
    }
    // The "../x.so" case must not have written a file next to the program directory.
    EXPECT_FALSE(fs::exists(m_dir.parent_path() / "x.so"));
}

TEST_F(ModuleInstaller, VersionMatrixAgainstTheRegisteredRow)
{
    // Versions are compared component by component as numbers: "1.10" is newer than "1.9", and
    // "1.0.0" equals "1.0". Four components or non-numeric text in the offer is refused as
    // malformed. A malformed registered version such as "1.x" counts as already registered, so
    // even "9.0" is not installed over it.
    const struct {
        const char* registered;  // nullptr: no row
        const char* offered;
        InstallResult result;
    } cases[] = {
        {nullptr, "1.0", InstallResult::Installed},
        // A malformed version is refused even with nothing to compare it with.
        {nullptr, "bad", InstallResult::NoVersionExport},
        {nullptr, "", InstallResult::NoVersionExport},
        {nullptr, "1.2.3.4", InstallResult::NoVersionExport},
        {"1.0", "1.0", InstallResult::AlreadyRegistered},
        {"1.0", "1.0.0", InstallResult::AlreadyRegistered},
        {"2.0", "1.9", InstallResult::AlreadyRegistered},
        {"1.9", "1.10", InstallResult::Installed},
        {"2.0.051208", "2.0.051209", InstallResult::Installed},
        {"1.x", "9.0", InstallResult::AlreadyRegistered},
        {"1.0", "1.0.0.1", InstallResult::NoVersionExport},
        {"1.0", "", InstallResult::NoVersionExport},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh fixture, so files and rows from the previous case do not
        // carry over. m_released is reset by hand because it belongs to this fixture and SetUp
        // does not touch it.
        TearDown();
        SetUp();
        m_released = 0;
        // The row is "Det.SO" while the stub reports "det.so", so finding the row depends on
        // matching names regardless of case.
        if (c.registered) AddRow(ModuleKind::Detector, "Det.SO", c.registered, "old name");
        Reports("det.so", c.offered);
        const InstallOutcome outcome = InstallDetector("stub_detector");
        const std::string label = std::string(c.registered ? c.registered : "none") + " <- " + c.offered;
        ASSERT_EQ(outcome.result, c.result) << label;
        if (c.result == InstallResult::Installed) {
            // An install replaces the old row with the reported name, the stub's module name and
            // the offered version, and releases exactly once.
            EXPECT_EQ(Rows(ModuleKind::Detector), (std::vector<RegistryRow>{{"det.so", "stub detector", c.offered}}))
                << label;
            EXPECT_EQ(BuildOf(AppFile("det.so")), 1) << label;
            EXPECT_EQ(m_released, 1) << label;
            EXPECT_EQ(InstallMessage(outcome), "注册完毕,请关闭程序,重新启动 !");
        } else if (!c.registered) {
            EXPECT_TRUE(Rows(ModuleKind::Detector).empty()) << label;
            EXPECT_FALSE(fs::exists(AppFile("det.so"))) << label;
            EXPECT_EQ(InstallMessage(outcome), "注册的模块版本错误!");
        } else {
            // A refusal leaves the old row exactly as it was, including its casing and module
            // name.
            EXPECT_EQ(Rows(ModuleKind::Detector), (std::vector<RegistryRow>{{"Det.SO", "old name", c.registered}}))
                << label;
            EXPECT_FALSE(fs::exists(AppFile("det.so"))) << label;
            EXPECT_EQ(m_released, 0) << label;
            EXPECT_EQ(InstallMessage(outcome), c.result == InstallResult::NoVersionExport
                                                   ? "注册的模块版本错误!"
                                                   : "该版本的文件已经存在,不需要重新注册!");
        }
        // In every case the chosen stub is unloaded once the install returns.
        EXPECT_FALSE(IsLoaded(Stub("stub_detector")));
    }
}

TEST_F(ModuleInstaller, NamesWithQuotesAndBracketsAreInstalledAndFoundAgain)
{
    // The existing row makes the installed names follow it, so the first name is at index 1 and
    // the three installs give four rows.
    AddRow(ModuleKind::Recognizer, "other.so", "1");
    for (const char* name : {"o'brien.so", "x[1]*?#.so", "a_b%.so"}) {
        Reports(name, "1.0");
        // The second install of each name must find the row just written and answer
        // AlreadyRegistered. Quotes, brackets, * ? # % and _ in the name are therefore matched
        // literally.
        EXPECT_EQ(Install(ModuleKind::Recognizer, Stub("stub_recognizer")).result, InstallResult::Installed) << name;
        EXPECT_TRUE(fs::exists(AppFile(name))) << name;
        EXPECT_EQ(Install(ModuleKind::Recognizer, Stub("stub_recognizer")).result, InstallResult::AlreadyRegistered)
            << name;
    }
    EXPECT_EQ(Rows(ModuleKind::Recognizer).size(), 4u);
    EXPECT_EQ(Rows(ModuleKind::Recognizer)[1].dllname, "o'brien.so");
}

TEST_F(ModuleInstaller, TheFileTakesTheReportedNameAndReplacesALoadedModuleWithoutTouchingIt)
{
    Reports("det.so", "1.0");
    ASSERT_EQ(InstallDetector("stub_detector").result, InstallResult::Installed);

    // A document keeps running on the installed file while a newer build replaces it.
    CModuleLibrary running;
    // Loads the installed det.so and keeps a function pointer into it, as a running document
    // would.
    ASSERT_TRUE(running.Load(CString(m_dir.string()), "det.so"));
    const auto build = running.Function<BuildFn>("Stub_Build");
    Reports("det.so", "1.1");
    // build() must still return 1 after build 2 is installed. This holds only if the installed
    // file is replaced by a new file rather than written over in place.
    ASSERT_EQ(InstallDetector("stub_detector_b").result, InstallResult::Installed);
    EXPECT_EQ(build(), 1);
    running.Unload();
    // After unloading, a new load of the same path sees build 2.
    EXPECT_EQ(BuildOf(AppFile("det.so")), 2);
    // The copied module must be executable by its owner.
    EXPECT_EQ(fs::status(AppFile("det.so")).permissions() & fs::perms::owner_exec, fs::perms::owner_exec);
    EXPECT_EQ(Rows(ModuleKind::Detector), (std::vector<RegistryRow>{{"det.so", "stub detector", "1.1"}}));
    // Only data and det.so may remain, so no temporary file is left.
    for (const auto& entry : fs::directory_iterator(m_dir))
        EXPECT_TRUE(entry.path().filename() == "data" || entry.path().filename() == "det.so") << entry.path();
}

TEST_F(ModuleInstaller, ChoosingTheInstalledFileItselfRecordsItWithoutCopying)
{
    // The file in the program directory is already the chosen one, with build 2, and the registry
    // row still says 1.0.
    fs::copy_file(Stub("stub_detector_b"), AppFile("det.so"));
    AddRow(ModuleKind::Detector, "det.so", "1.0");
    Reports("det.so", "1.5");
    const auto before = fs::last_write_time(AppFile("det.so"));
    // Choosing the target itself updates the row's version but writes no file: the modification
    // time is unchanged and build 2 stays.
    EXPECT_EQ(Install(ModuleKind::Detector, AppFile("det.so")).result, InstallResult::Installed);
    EXPECT_EQ(fs::last_write_time(AppFile("det.so")), before);
    EXPECT_EQ(BuildOf(AppFile("det.so")), 2);
    EXPECT_EQ(Rows(ModuleKind::Detector)[0].version, "1.5");
}

TEST_F(ModuleInstaller, AFailedCopyRecordsNothing)
{
    // A directory at the target name makes the copy fail. The error detail must name the target,
    // and the directory must survive.
    fs::create_directory(AppFile("det.so"));  // the target cannot be replaced
    Reports("det.so", "1.0");
    const InstallOutcome outcome = InstallDetector("stub_detector");
    EXPECT_EQ(outcome.result, InstallResult::CopyFailed);
    EXPECT_EQ(InstallMessage(outcome), "注册失败,请关闭程序重试 !");
    EXPECT_NE(outcome.detail.Find("det.so"), -1) << outcome.detail.GetString();
    EXPECT_TRUE(Rows(ModuleKind::Detector).empty());
    EXPECT_TRUE(fs::is_directory(AppFile("det.so")));
    // Only data and the det.so directory remain.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 2);  // no temporary left
}

TEST_F(ModuleInstaller, ANamedPipeAtTheTargetIsLeftAloneAndALinkIsNotFollowed)
{
    // A named pipe sits at the target. Opening it for writing could block, so the copy is refused
    // with a detail naming the pipe, and the pipe is left in place.
    ASSERT_TRUE(MakeFifo(AppFile("det.so").string()));
    Reports("det.so", "1.0");
    InstallOutcome outcome = InstallDetector("stub_detector");
    EXPECT_EQ(outcome.result, InstallResult::CopyFailed);
    EXPECT_NE(outcome.detail.Find("named pipe"), -1) << outcome.detail.GetString();
    EXPECT_EQ(NodeType(AppFile("det.so").string()), static_cast<mode_t>(S_IFIFO));
    EXPECT_TRUE(Rows(ModuleKind::Detector).empty());

    // A link in the program directory is replaced by the module; what it named stays.
    fs::remove(AppFile("det.so"));
    // The file lies next to m_dir, outside the program directory.
    const fs::path outside = m_dir.parent_path() / (m_dir.filename().string() + "-outside.so");
    std::ofstream(outside) << "not touched";
    fs::create_symlink(outside, AppFile("det.so"));
    outcome = InstallDetector("stub_detector");
    EXPECT_EQ(outcome.result, InstallResult::Installed) << outcome.detail.GetString();
    // The link itself is replaced by the module file, while the file it pointed to keeps its
    // content.
    EXPECT_FALSE(fs::is_symlink(AppFile("det.so")));
    std::ifstream in(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not touched");
    fs::remove(outside);
}

TEST_F(ModuleInstaller, ADatabaseErrorStillUnloadsTheChosenModule)
{
    // A directory where the registry file data/module.dat belongs makes the registry unusable. The
    // message must name that file, the chosen stub must still be unloaded, and nothing may be
    // copied or released.
    fs::create_directory(m_dir / "data" / "module.dat");
    Reports("det.so", "1.0");
    const InstallOutcome outcome = InstallDetector("stub_detector");
    EXPECT_EQ(outcome.result, InstallResult::DatabaseError);
    EXPECT_NE(InstallMessage(outcome).Find("module.dat"), -1) << InstallMessage(outcome).GetString();
    EXPECT_FALSE(IsLoaded(Stub("stub_detector")));
    EXPECT_FALSE(fs::exists(AppFile("det.so")));
    EXPECT_EQ(m_released, 0);
}
