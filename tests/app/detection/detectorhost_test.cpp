// The image document's detection host, driven through its commands with stub
// modules: loading and choosing modules, the detection worker, one detection
// per module across documents, the face lists modules return, installing from
// a document and closing a window while its detection runs.
#include "tests/app/detection/detectionworld.h"

TEST(DetectionHost, WithNoRegisteredModuleNothingLoadsAndDetectionStaysOff)
{
    DetectionWorld world;
    // An empty list still restarts the program, so the detector table is read with no rows: no
    // document loads a module, both detection commands stay off, and the choice submenu exists but
    // holds no entries.
    world.Register({});
    CDemoDoc* doc = world.Document();
    EXPECT_TRUE(world.messages.empty());
    EXPECT_FALSE((doc->Detector().GetModule() != nullptr));
    EXPECT_FALSE(Enabled(doc, ID_DETECT_FACE));
    EXPECT_FALSE(Enabled(doc, ID_DETECT_PARASET));
    ASSERT_NE(world.ModuleChoiceMenu(), nullptr);
    EXPECT_TRUE(world.ModuleChoiceMenu()->actions().isEmpty());
}

TEST(DetectionHost, UnusableModulesAreReportedInEveryNewDocument)
{
    const struct {
        const char* file;
        const char* stub;
        const char* message;
    } cases[] = {
        {"missing.so", "", "打开链接库失败"},
        {"four.so", "stub_detector_no_GetFace", "调用函数失败"},
        {"noversion.so", "stub_detector_no_Version", "调用函数失败"},
        {"noparaset.so", "stub_detector_no_ParaSet", "调用函数失败"},
        // Registry names are outside input: only bare module names of ours load.
        {"data/../det.so", "", "打开链接库失败"},
        {"liborvane_image.so", "", "打开链接库失败"},
    };
    // Each case gets a fresh world, and two documents per case show that the failure is reported
    // on every document's load, not once per run.
    for (const auto& c : cases) {
        DetectionWorld world;
        // det.so is copied in first so that the relative name data/../det.so would reach a real
        // file; the restart and the removed data/module.dat then drop that entry, leaving the
        // case's entry as the only registered one.
        world.Register({{"det.so", "stub_detector"}});  // a loadable file for the relative name
        world.run.reset();
        fs::remove(world.File("data/module.dat"));
        // An empty stub name copies no file, so such an entry names only what is already there or
        // nothing.
        world.Register({{c.file, c.stub}});
        for (int i = 0; i < 2; ++i) {
            world.messages.clear();
            CDemoDoc* doc = world.Document();
            EXPECT_EQ(world.messages, std::vector<std::string>{c.message}) << c.file;
            EXPECT_FALSE((doc->Detector().GetModule() != nullptr)) << c.file;
            EXPECT_FALSE(Enabled(doc, ID_DETECT_FACE)) << c.file;
            EXPECT_FALSE(Enabled(doc, ID_DETECT_PARASET)) << c.file;
            EXPECT_TRUE(Checked(doc, ID_DETECTOR_FIRST)) << c.file;  // the failed entry stays chosen
        }
    }
}

TEST(DetectionHost, ChoosingAModuleLoadsItAndInitRunsOncePerLoad)
{
    DetectionWorld world;
    world.Register({{"a.so", "stub_detector"}, {"b.so", "stub_detector_b"}, {"c.so", "stub_detector"}});
    QMenu* choice = world.ModuleChoiceMenu();
    ASSERT_NE(choice, nullptr);
    ASSERT_EQ(choice->actions().size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(CommandIdOf(choice->actions()[i]), 2000u + i);
        EXPECT_EQ(choice->actions()[i]->text().toStdString(), "Module " + std::string(1, char('a' + i)) + ".so");
    }

    CDemoDoc* doc = world.Document();
    ASSERT_TRUE(Enabled(doc, ID_DETECT_FACE));
    EXPECT_TRUE(Checked(doc, 2000));
    {
        // StubControl opens with RTLD_NOLOAD, so it finds the stub only when a document has
        // already loaded it, and it adds a reference of its own; the block closes that reference
        // before the switch to b.so, which lets a.so unload there.
        StubControl a(world.File("a.so"));
        ASSERT_TRUE(a.IsLoaded());
        ASSERT_TRUE(world.Detect(doc));
        ASSERT_TRUE(world.Detect(doc));
        // Init ran once over two detections: the module is initialised on its first detection
        // after a load, not on each.
        EXPECT_EQ(a.Calls("Init"), 1);
        EXPECT_EQ(a.Calls("Detect"), 2);
        EXPECT_EQ(a.Calls("GetFace"), 2);
        // The checked entry again: nothing is reloaded.
        EXPECT_TRUE(doc->OnCmdMsg(2000));
        ASSERT_TRUE(world.Detect(doc));
        EXPECT_EQ(a.Calls("Init"), 1);
        EXPECT_TRUE(doc->OnCmdMsg(ID_DETECT_PARASET));
        EXPECT_EQ(a.Calls("ParaSet"), 1);
    }
    EXPECT_TRUE(doc->OnCmdMsg(2001));
    EXPECT_FALSE(Checked(doc, 2000));
    EXPECT_TRUE(Checked(doc, 2001));
    EXPECT_FALSE(StubControl(world.File("a.so")).IsLoaded());  // no document holds it any more
    {
        StubControl b(world.File("b.so"));
        ASSERT_TRUE(b.IsLoaded());
        ASSERT_TRUE(world.Detect(doc));
        EXPECT_EQ(b.Calls("Init"), 1);
    }
    // Back to the first: loaded anew, so the next detection initialises it again.
    EXPECT_TRUE(doc->OnCmdMsg(2000));
    StubControl a(world.File("a.so"));
    ASSERT_TRUE(world.Detect(doc));
    EXPECT_EQ(a.Calls("Init"), 1);
    // Five detections ran (three on the first load of a.so, one on b.so, one on a.so again), and
    // with no faces set each reported none found.
    EXPECT_EQ(world.messages, std::vector<std::string>(5, "没有检测到人脸"));
}

TEST(DetectionHost, ARunningDetectionHoldsItsModuleInEveryDocument)
{
    DetectionWorld world;
    world.Register({{"a.so", "stub_detector"}, {"b.so", "stub_detector"}});
    CDemoDoc* x = world.Document();
    CDemoDoc* y = world.Document();
    CDemoDoc* z = world.Document();
    // z switches to b.so, so x and y share a.so while z does not.
    z->OnCmdMsg(2001);
    StubControl a(world.File("a.so"));
    a.SetFaces({CRect(1, 1, 20, 20)});
    // Hold keeps the stub inside Detect; waiting for its call count makes sure the worker is there
    // before the commands are checked.
    a.Hold(true);
    ASSERT_TRUE(x->OnCmdMsg(ID_DETECT_FACE));
    ASSERT_TRUE(PumpUntil([&] { return a.Calls("Detect") == 1; }));
    Pump();

    // While x's own detection runs, both detection commands, registering, both module choices and
    // undo are off.
    for (unsigned id : {unsigned(ID_DETECT_FACE), unsigned(ID_DETECT_PARASET), unsigned(ID_REGISTER_DETECTOR), 2000u, 2001u,
                        unsigned(ID_EDIT_UNDO)})
        EXPECT_FALSE(Enabled(x, id)) << "own detection runs: " << id;
    for (unsigned id : {ID_DETECT_FACE, ID_DETECT_PARASET})
        EXPECT_FALSE(Enabled(y, id)) << "same module: " << id;
    // y shares the module but runs nothing itself, so it may still register or switch modules.
    for (unsigned id : {unsigned(ID_REGISTER_DETECTOR), 2000u, 2001u}) EXPECT_TRUE(Enabled(y, id)) << id;
    for (unsigned id : {ID_DETECT_FACE, ID_DETECT_PARASET}) EXPECT_TRUE(Enabled(z, id)) << "other module: " << id;
    EXPECT_TRUE(world.Frame()->BusyBar()->isVisible());
    // Faces arrive only when the worker ends; the one face set on the stub shows up after the
    // release.
    EXPECT_TRUE(x->Detector().GetFaces().empty());

    a.Hold(false);
    ASSERT_TRUE(PumpUntil([&] { return !x->Detector().IsDetecting(); }));
    Pump();
    EXPECT_EQ(x->Detector().GetFaces().size(), 1u);
    EXPECT_FALSE(world.Frame()->BusyBar()->isVisible());
    for (CDemoDoc* doc : {x, y})
        for (unsigned id : {ID_DETECT_FACE, ID_DETECT_PARASET}) EXPECT_TRUE(Enabled(doc, id)) << id;
}

TEST(DetectionHost, FacesAreClippedToThePictureAndAnEmptyResultClearsTheFrames)
{
    DetectionWorld world;
    world.Register({{"a.so", "stub_detector"}});
    CDemoDoc* doc = world.Document();  // 120 x 90
    StubControl a(world.File("a.so"));
    // Against the 120 x 90 picture: (-10,-10,20,20) is cut to (0,0,20,20), (100,80,200,200) to
    // (100,80,120,90) and (10,10,40,40) stays, while (130,10,150,30) lies right of the picture,
    // (50,50,50,60) has no width and (20,95,40,99) lies below it, so those three are dropped.
    a.SetFaces({CRect(-10, -10, 20, 20), CRect(100, 80, 200, 200), CRect(130, 10, 150, 30), CRect(50, 50, 50, 60),
                CRect(10, 10, 40, 40), CRect(20, 95, 40, 99)});
    const std::unique_ptr<CFaceImage> before = Gradient(120, 90);
    const int undoLevel = doc->GetUndoLevel();
    ASSERT_TRUE(world.Detect(doc));
    EXPECT_TRUE(world.messages.empty());
    EXPECT_EQ(doc->Detector().GetFaces(), (std::vector<CRect>{CRect(0, 0, 20, 20), CRect(100, 80, 120, 90), CRect(10, 10, 40, 40)}));
    // rfind at position 0 tests that the pane starts with the time label.
    EXPECT_EQ(world.Pane(2).rfind("花费时间(s): ", 0), 0u) << world.Pane(2);
    // The module turned its own copy grey; the document's picture is as it was,
    // and the detection took an undo step.
    EXPECT_TRUE(SamePixels(*doc->GetPicture(), *before));
    EXPECT_EQ(doc->GetUndoLevel(), undoLevel + 1);

    // A selection made before an empty result is reset to -1 along with the faces.
    doc->Detector().SetSelectedFace(2);
    a.SetFaces({});
    ASSERT_TRUE(world.Detect(doc));
    EXPECT_EQ(world.messages, std::vector<std::string>{"没有检测到人脸"});
    EXPECT_TRUE(doc->Detector().GetFaces().empty());
    EXPECT_EQ(doc->Detector().GetSelectedFace(), -1);
}

TEST(DetectionHost, ClosingTheWindowDuringADetectionWaitsForIt)
{
    DetectionWorld world;
    world.Register({{"a.so", "stub_detector"}});
    CDemoDoc* doc = world.Document();
    StubControl a(world.File("a.so"));
    a.SetFaces({CRect(1, 1, 20, 20)});
    a.Hold(true);
    ASSERT_TRUE(doc->OnCmdMsg(ID_DETECT_FACE));
    ASSERT_TRUE(PumpUntil([&] { return a.Calls("Detect") == 1; }));
    // The window closes while the worker is held, yet its document stays listed until the
    // detection ends and then goes without a message.
    world.View(doc)->GetParentFrame()->close();
    Pump();
    EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), 1u);

    a.Hold(false);
    ASSERT_TRUE(PumpUntil([&] { return world.run->app->ImageTemplate()->GetDocuments().empty(); }));
    EXPECT_TRUE(world.messages.empty());
    EXPECT_FALSE(world.Frame()->BusyBar()->isVisible());
}

TEST(DetectionHost, InstallingFromADocumentLeavesItWithoutAModuleUntilOneIsChosen)
{
    DetectionWorld world;
    world.Register({{"a.so", "stub_detector"}});
    CDemoDoc* doc = world.Document();
    CDemoDoc* other = world.Document();
    std::vector<ModuleKind> asked;
    // The file prompt is replaced for this test and put back after the install.
    const auto previous = g_promptModuleFile;
    g_promptModuleFile = [&](ModuleKind kind, CString& path) {
        asked.push_back(kind);
        path = CString(Stub("stub_detector_b").string());
        return true;
    };
    // ORVANE_STUB_NAME is set only across the install commands; the installed file is then looked
    // for as new.so.
    setenv("ORVANE_STUB_NAME", "new.so", 1);

    // Declining the confirmation asks for no file and leaves the document's module in place.
    world.boxAnswer = IDNO;  // the confirmation
    EXPECT_TRUE(doc->OnCmdMsg(ID_REGISTER_DETECTOR));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE((doc->Detector().GetModule() != nullptr));

    world.boxAnswer = IDYES;
    world.messages.clear();
    EXPECT_TRUE(doc->OnCmdMsg(ID_REGISTER_DETECTOR));
    unsetenv("ORVANE_STUB_NAME");
    g_promptModuleFile = previous;
    // The confirmed install shows two messages, the last telling the user to restart.
    ASSERT_EQ(world.messages.size(), 2u);
    EXPECT_EQ(world.messages[1], "注册完毕,请关闭程序,重新启动 !");
    EXPECT_EQ(asked, std::vector<ModuleKind>{ModuleKind::Detector});
    EXPECT_TRUE(fs::exists(world.File("new.so")));
    // The menus stay as they were read at start-up.
    EXPECT_EQ(world.ModuleChoiceMenu()->actions().size(), 1);

    // The installing document lets its module go and unchecks it, the other document keeps its
    // own, and choosing 2000 again loads it back and turns detection on.
    EXPECT_FALSE((doc->Detector().GetModule() != nullptr));
    EXPECT_FALSE(Enabled(doc, ID_DETECT_FACE));
    EXPECT_FALSE(Checked(doc, 2000));
    EXPECT_TRUE((other->Detector().GetModule() != nullptr));
    EXPECT_TRUE(doc->OnCmdMsg(2000));
    EXPECT_TRUE((doc->Detector().GetModule() != nullptr));
    EXPECT_TRUE(Checked(doc, 2000));
    EXPECT_TRUE(Enabled(doc, ID_DETECT_FACE));
}

// The main road with the shipped module: a first start registers it, the photo
// opens, and the detection frames the faces it finds and shows its time.
TEST(DetectionEndToEnd, TheShippedModuleFramesFacesOfTheBandPhoto)
{
    // The shipped module and its two model files must be in the program directory and not empty.
    const fs::path program(ORVANE_PROGRAM_DIR);
    for (const char* file : {"vek_facedector.so", "data/vek_linear_mask.mdl", "data/vek_2nd_mask.mdl"})
        ASSERT_TRUE(fs::exists(program / file) && fs::file_size(program / file) > 0) << file;
    DetectionWorld world;
    world.run.reset();
    // With data/module.dat removed the next start is a first start, which registers the copied
    // shipped module by itself.
    fs::remove(world.File("data/module.dat"));
    fs::copy_file(program / "vek_facedector.so", world.File("vek_facedector.so"));
    for (const char* model : {"vek_linear_mask.mdl", "vek_2nd_mask.mdl", "vek_mask.pca"})
        fs::copy_file(program / "data" / model, world.File(std::string("data/") + model));
    world.run = std::make_unique<ProgramRun>();
    const auto& modules = world.run->app->Services().DetectorModules();
    ASSERT_EQ(modules.size(), 1u);
    EXPECT_EQ(modules[0].dllName, "vek_facedector.so");
    EXPECT_EQ(modules[0].moduleName, "SVM人脸检测");

    CDemoDoc* doc = world.Open(ORVANE_TEST_DATA "/photos/megadeth.png");
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(world.Detect(doc, 120));
    // The document frames what the module found: ask the module for its list again.
    std::vector<CRect> found;
    // The module's own list, asked for again, must equal the document's faces exactly, so the
    // document kept every found face as given.
    doc->Detector().GetModule()->GetFace(found);
    EXPECT_GE(found.size(), 3u);  // three of the four: one face is mostly in shadow
    EXPECT_EQ(doc->Detector().GetFaces(), found);
    EXPECT_TRUE(world.messages.empty());
    EXPECT_EQ(world.Pane(2).rfind("花费时间(s): ", 0), 0u) << world.Pane(2);
    // Setting ORVANE_SCREENSHOT saves a picture of the maximised windows after a second of pumping
    // lets them paint.
    if (const char* shot = std::getenv("ORVANE_SCREENSHOT")) {
        world.Frame()->showMaximized();
        world.View(doc)->GetParentFrame()->showMaximized();
        PumpUntil([] { return false; }, 1);
        world.Frame()->grab().save(shot);
    }
}
