/*
 * Tests the face recognition window through its document. It covers command enabling and check
 * marks in each state, what the module is handed, how results are named when the face table
 * changes underneath, probes that fail to load, closing during training, installing a module, and
 * the shipped module on a small database. The window takes its samples from the table when it
 * opens, and training and results keep using them, so later table edits do not reach the module or
 * the gallery. m_messages collects the message texts shown along the way.
 */
#include "tests/app/recognition/recogwindowfixture.h"

TEST_F(RecogWindowTest, CommandsFollowTheWindowsState)
{
    Install("slow_recognizer", "slow.so");
    Install("stub_recognizer_no_Train", "partial.so");
    // One stored person, so the database is not empty and Train can be enabled.
    StoreFaces({{"anna", RGB(10, 10, 10)}});
    // Three entries are registered: the slow module, one lacking Train and one with no file. The
    // window starts on the first.
    Modules({"slow.so", "partial.so", "absent.so"});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    const CFaceImage probe = Face(RGB(40, 40, 40));

    // Commands: train, recognise, parameters, open, install, module 0, 1, 2.
    const unsigned ids[] = {ID_RECOG_TRAIN, ID_RECOG_RECOGNIZE, ID_RECOG_PARASET, ID_RECOG_OPEN_TEST,
                            ID_REGISTER_RECOGNIZER, ID_RECOGNIZER_FIRST, ID_RECOGNIZER_FIRST + 1,
                            ID_RECOGNIZER_FIRST + 2};
    struct Row {
        const char* state;
        std::function<void()> enter;
        std::string enabled;  // one character per command, '+' enabled
        int checked;          // the module item with the check mark
    };
    // Each string has one '+' or '-' per id in the order above, and checked is the module item's
    // offset from ID_RECOGNIZER_FIRST.
    const Row rows[] = {
        {"opened", [] {}, "+-++++++", 0},
        {"probe", [&] { doc->SetTestFace(&probe); }, "+-++++++", 0},
        {"training", [&] { doc->OnCmdMsg(ID_RECOG_TRAIN); }, "---+----", 0},
        {"trained",
         [&] {
             OpenGate("slow.so");
             ASSERT_TRUE(SpinUntil([doc] { return !doc->IsWorkerRunning(); }));
         },
         "-+++++++", 0},
        {"recognising", [&] { doc->OnCmdMsg(ID_RECOG_RECOGNIZE); }, "---+----", 0},
        {"recognised", [&] { ASSERT_TRUE(SpinUntil([doc] { return !doc->IsWorkerRunning(); })); }, "-+++++++", 0},
        {"parameters, then Cancel", [&] { doc->OnCmdMsg(ID_RECOG_PARASET); }, "+-++++++", 0},
        {"module lacking Train", [&] { doc->OnCmdMsg(ID_RECOGNIZER_FIRST + 1); }, "---+++++", 1},
        {"module missing", [&] { doc->OnCmdMsg(ID_RECOGNIZER_FIRST + 2); }, "---+++++", 2},
        {"first module again", [&] { doc->OnCmdMsg(ID_RECOGNIZER_FIRST); }, "+-++++++", 0},
    };
    // While training or recognising, only Open stays enabled. The parameters command leaves the
    // module untrained, with Train on and Recognize off. A module lacking Train, or a missing
    // file, turns both off but keeps the module items usable.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        row.enter();
        std::string enabled;
        int checked = -1;
        for (unsigned id : ids) {
            int check = 0;
            enabled += Enabled(doc, id, &check) ? '+' : '-';
            if (check) checked = static_cast<int>(id - ID_RECOGNIZER_FIRST);
        }
        EXPECT_EQ(enabled, row.enabled);
        EXPECT_EQ(checked, row.checked);
        // The form's Recognize button follows the same rule as the Recognize command, the second
        // character.
        EXPECT_EQ(WindowOf(doc)->m_pFormView->RecognizeButton()->isEnabled(), row.enabled[1] == '+');
    }
    // Exactly two messages: the first for the module lacking Train, then one for the missing file.
    EXPECT_EQ(m_messages, (std::vector<std::string>{"调用函数失败", "打开链接库失败"}));
}

TEST_F(RecogWindowTest, WithoutRegisteredModulesNothingLoadsAndNothingIsSaid)
{
    // With no entries nothing is loaded and nothing is reported, but opening a probe remains
    // possible.
    Modules({});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    for (unsigned id : {unsigned(ID_RECOG_TRAIN), unsigned(ID_RECOG_RECOGNIZE), unsigned(ID_RECOG_PARASET), unsigned(ID_RECOGNIZER_FIRST)})
        EXPECT_FALSE(Enabled(doc, id)) << id;
    EXPECT_TRUE(Enabled(doc, ID_RECOG_OPEN_TEST));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(RecogWindowTest, SamplesGoOverInTableOrderAndResultsNameTheSamplesHandedOver)
{
    Install("recording_recognizer", "rec.so");
    StoreFaces({{"anna", RGB(30, 30, 30)}, {"bert", RGB(90, 90, 90)}, {"carl", RGB(200, 200, 200)}});
    Modules({"rec.so"});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // Opening the window does not set the database-changed flag.
    EXPECT_FALSE(Services().IsFaceDBChanged());
    // The three faces go over in table order, each logged as its computed grey level.
    const std::string handed = "Version\nSetSample 3 112x92: " + std::to_string(FaceGreyLevel(30, 30, 30)) + " " +
                               std::to_string(FaceGreyLevel(90, 90, 90)) + " " +
                               std::to_string(FaceGreyLevel(200, 200, 200)) + "\n";
    EXPECT_EQ(CallLog("rec.so"), handed);

    // The table changes while the window stays open: results still name the
    // samples the module was given.
    ASSERT_EQ(CFaceStore().DeletePerson("anna"), FaceDBStatus::Ok);
    // anna is deleted before training, yet training and results still use the three samples taken
    // at open.
    ASSERT_TRUE(Run(doc, ID_RECOG_TRAIN));

    // A larger probe is resampled; its bottom row black, the rest white.
    CFaceImage probe = Face(RGB(255, 255, 255));
    // Row 0 is set black before the probe is doubled in size. The handed-over probe is 112x92
    // again, logging 0 first and the white level last.
    for (int x = 0; x < kFaceWidth; ++x) probe.SetPixelColor(x, 0, RGB(0, 0, 0));
    ASSERT_TRUE(probe.Resample(2 * kFaceWidth, 2 * kFaceHeight, 1));
    doc->SetTestFace(&probe);
    ASSERT_TRUE(Run(doc, ID_RECOG_RECOGNIZE));
    EXPECT_EQ(CallLog("rec.so"),
              handed + "Init\nTrain\nRecognize 112x92: 0 " + std::to_string(FaceGreyLevel(255, 255, 255)) + "\n");

    // The answers are bert, then anna with the picture loaded at open although her file is gone,
    // then an empty entry for the index past the samples.
    const auto& shown = WindowOf(doc)->m_pResultView->GetResults();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].name, CString("bert"));
    EXPECT_EQ(shown[0].picture.size(), QSize(kFaceWidth, kFaceHeight));
    EXPECT_EQ(shown[1].name, CString("anna"));
    EXPECT_EQ(shown[1].picture.size(), QSize(kFaceWidth, kFaceHeight));  // as loaded, though her file went
    EXPECT_TRUE(shown[2].name.IsEmpty());
    // (112 + 20) * (3 + 4) / 5, or lower when a caption would be cut.
    const CFaceRecogResultView* gallery = WindowOf(doc)->m_pResultView;
    // Three results make one row: 132 * 7 / 5 = 184, unless the caption at 137 plus the font
    // height and the 20 margin reaches lower.
    EXPECT_EQ(gallery->GetScrollSize().height(), std::max(184, 137 + gallery->fontMetrics().height() + 20));
    // After recognition, pane 2 of the status bar starts with the elapsed-time text.
    EXPECT_EQ(Frame()->StatusBar()->GetPaneText(2).Find("花费时间(s): "), 0);
}

TEST_F(RecogWindowTest, ResultsShowTheSamplesAsLoadedWhateverTheTableBecameSince)
{
    Install("recording_recognizer", "rec.so");
    StoreFaces({{"anna", RGB(30, 30, 30)}, {"bert", RGB(90, 90, 90)}, {"carl", RGB(200, 200, 200)}});
    Modules({"rec.so"});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);

    // With the window open anna goes and comes back with another face, bert's
    // face is replaced and dora is added: the rows, their order and the files
    // all change, the samples handed to the module do not.
    CFaceStore store;
    ASSERT_EQ(store.DeletePerson("anna"), FaceDBStatus::Ok);
    const CFaceImage newAnna = Face(RGB(250, 250, 250)), newBert = Face(RGB(150, 150, 150)),
                     dora = Face(RGB(120, 120, 120));
    ASSERT_EQ(store.AddPerson("dora", "", {&dora}), FaceDBStatus::Ok);
    ASSERT_EQ(store.AddPerson("anna", "", {&newAnna}), FaceDBStatus::Ok);
    ASSERT_EQ(store.ModifyPerson("bert", "", {&newBert}), FaceDBStatus::Ok);

    // Training and recognition use the samples from open, so the changed table causes no message.
    ASSERT_TRUE(Run(doc, ID_RECOG_TRAIN));
    const CFaceImage probe = Face(RGB(60, 60, 60));
    doc->SetTestFace(&probe);
    ASSERT_TRUE(Run(doc, ID_RECOG_RECOGNIZE));
    EXPECT_TRUE(m_messages.empty());

    // The module answers samples 1 and 0, and one past its samples.
    const auto& shown = WindowOf(doc)->m_pResultView->GetResults();
    ASSERT_EQ(shown.size(), 3u);
    const struct {
        const char* name;
        int grey;
    } loaded[] = {{"bert", 90}, {"anna", 30}};
    // Shown pictures are the ones loaded at open: bert at grey 90 and anna at grey 30, within 3.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(loaded[i].name);
        EXPECT_EQ(shown[i].name, CString(loaded[i].name));
        ASSERT_EQ(shown[i].picture.size(), QSize(kFaceWidth, kFaceHeight));
        const QColor c = shown[i].picture.pixelColor(kFaceWidth / 2, kFaceHeight / 2);
        EXPECT_NEAR(c.red(), loaded[i].grey, 3);
        EXPECT_NEAR(c.green(), loaded[i].grey, 3);
        EXPECT_NEAR(c.blue(), loaded[i].grey, 3);
    }
    EXPECT_TRUE(shown[2].name.IsEmpty());
    EXPECT_TRUE(shown[2].picture.isNull());
}

TEST_F(RecogWindowTest, UnreadableOrCancelledProbeKeepsThePreviousOne)
{
    Modules({});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    // Its pointer is kept to check later that the same object is still the probe.
    const CFaceImage first = Face(RGB(1, 2, 3));
    doc->SetTestFace(&first);
    const CFaceImage* probe = doc->GetTestFace();

    const fs::path junk = m_dir / "junk.jpg";
    { std::ofstream(junk) << "not a picture"; }
    // Text in a .jpg file fails to load, and the message names the file.
    EXPECT_FALSE(doc->OpenTestImage(CString(junk.string())));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("junk.jpg"), std::string::npos);

    // The prompt is replaced by one that cancels, and the old prompt is put back right after the
    // command.
    auto prompt = CFaceRecogDoc::SetProbePrompt([](CString&) { return false; });
    doc->OnCmdMsg(ID_RECOG_OPEN_TEST);
    CFaceRecogDoc::SetProbePrompt(prompt);

    // Neither failure replaced the probe: it is the same object with the same first pixel, and the
    // form still shows a picture.
    EXPECT_EQ(doc->GetTestFace(), probe);
    EXPECT_EQ(doc->GetTestFace()->GetPixelColor(0, 0).rgbRed, 1);
    EXPECT_TRUE(WindowOf(doc)->m_pFormView->HasImage());
}

TEST_F(RecogWindowTest, ClosingDuringASlowTrainingClosesWhenItEnds)
{
    Install("slow_recognizer", "slow.so");
    StoreFaces({{"anna", RGB(10, 10, 10)}});
    Modules({"slow.so"});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    QPointer<CFaceRecognitionFrame> window = WindowOf(doc);
    doc->OnCmdMsg(ID_RECOG_TRAIN);
    ASSERT_TRUE(doc->IsWorkerRunning());

    // Closing while the worker runs is deferred: the window remains and recognition still counts
    // as open.
    window->close();
    Pump();
    ASSERT_FALSE(window.isNull());  // deferred, not refused for good
    EXPECT_TRUE(IsRecognitionOpen());

    // Releasing the training lets it finish. The pending close then goes through, clears the
    // document and sets the database-changed flag.
    OpenGate("slow.so");
    EXPECT_TRUE(SpinUntil([&] { return window.isNull(); }));
    EXPECT_FALSE(IsRecognitionOpen());
    EXPECT_EQ(RecognitionDocument(), nullptr);
    EXPECT_TRUE(Services().IsFaceDBChanged());
}

TEST_F(RecogWindowTest, InstallingUnloadsTheModuleAndItsEntryLoadsItAgain)
{
    Install("recording_recognizer", "rec.so");
    StoreFaces({{"anna", RGB(10, 10, 10)}});
    Modules({"rec.so"});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    CString chosen;
    // The module-file prompt is swapped so that each install uses the path in chosen; the old
    // prompt is restored after the second install.
    auto prompt = g_promptModuleFile;
    g_promptModuleFile = [&](ModuleKind, CString& path) {
        path = chosen;
        return true;
    };

    // A file without the version export is refused; the module stays.
    chosen = CString(ORVANE_STUB_DIR "/stub_recognizer_no_Version.so");
    // A module without the version export is refused with the version message, and the loaded
    // module keeps working.
    doc->OnCmdMsg(ID_REGISTER_RECOGNIZER);
    EXPECT_EQ(m_messages.back(), "注册的模块版本错误!");
    EXPECT_TRUE(Enabled(doc, ID_RECOG_TRAIN));

    chosen = CString(ORVANE_STUB_DIR "/stub_recognizer.so");
    // A good module is copied into the program directory and the current one is unloaded. Train
    // and ParaSet stay off until a module is chosen again, although the first entry stays checked.
    doc->OnCmdMsg(ID_REGISTER_RECOGNIZER);
    g_promptModuleFile = prompt;
    EXPECT_EQ(m_messages.back(), "注册完毕,请关闭程序,重新启动 !");
    EXPECT_TRUE(fs::exists(m_dir / "stub_recognizer.so"));
    int check = 0;
    EXPECT_FALSE(Enabled(doc, ID_RECOG_TRAIN));
    EXPECT_FALSE(Enabled(doc, ID_RECOG_PARASET));
    EXPECT_TRUE(Enabled(doc, ID_RECOGNIZER_FIRST, &check));
    EXPECT_EQ(check, 1);
    EXPECT_EQ(CallLog("rec.so"), "(not loaded)");

    // Its entry loads it afresh: new entry points, samples handed over again.
    doc->OnCmdMsg(ID_RECOGNIZER_FIRST);
    // Choosing the entry loads rec.so afresh, so its log starts over with Version and one
    // SetSample for the single stored face.
    EXPECT_TRUE(Enabled(doc, ID_RECOG_TRAIN));
    EXPECT_EQ(CallLog("rec.so"), "Version\nSetSample 1 112x92: " + std::to_string(FaceGreyLevel(10, 10, 10)) + "\n");
    ASSERT_TRUE(Run(doc, ID_RECOG_TRAIN));
}

TEST_F(RecogWindowTest, ANewUsersSmallDatabaseNamesTheRightPersonFirst)
{
    // The shipped module with its default settings: three persons with four
    // pictures each, fewer samples than the default number of components.
    fs::copy_file(fs::path(ORVANE_PROGRAM_DIR) / "tumbrin.so", m_dir / "tumbrin.so");
    StoreOrlPersons(3, 4);
    // An ASSERT inside the helper returns only from the helper, so HasFatalFailure ends the test
    // here if storing failed.
    if (HasFatalFailure()) return;
    Modules({"tumbrin.so"});
    CFaceRecogDoc* doc = OpenWindow();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(Run(doc, ID_RECOG_TRAIN));
    // Each person's fifth picture is the probe, and the first result must carry that person's
    // name.
    for (int person = 1; person <= 3; ++person) {
        CFaceImage probe;
        ASSERT_TRUE(ReadOrl(person, 5, probe));
        doc->SetTestFace(&probe);
        ASSERT_TRUE(Run(doc, ID_RECOG_RECOGNIZE));
        const auto& shown = WindowOf(doc)->m_pResultView->GetResults();
        ASSERT_FALSE(shown.empty()) << "s" << person;
        EXPECT_EQ(shown.front().name, CString("s" + std::to_string(person)));
    }
    // No message appears during the whole run.
    EXPECT_TRUE(m_messages.empty());
}
