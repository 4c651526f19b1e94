// The main frame's caption, window handling and Qt's own texts.
#include "tests/app/shell/shelltestsupport.h"

#include "app/commandids.h"
#include "app/facedb/facedbpicview.h"
#include "app/facedb/facerecogdoc.h"
#include "app/facedb/recogids.h"
#include "app/services/appservices.h"
#include "app/helpwindow.h"
#include "app/qttranslations.h"
#include "app/textsettings.h"
#include "platform/image/formatids.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/menubuild.h"
#include "platform/ui/selectwindowdlg.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/stdcmdids.h"

#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Matches a top-level entry's text exactly, mnemonic ampersand included, and gives null when none
// matches.
QMenu* MenuBarPopup(CMainFrame* frame, const QString& text)
{
    for (QAction* entry : frame->menuBar()->actions())
        if (entry->text() == text)
            return entry->menu();
    return nullptr;
}

QAction* ItemOf(QMenu* popup, unsigned id)
{
    if (!popup)
        return nullptr;
    // Emitting aboutToShow first lets a popup that fills itself when opened add its items before
    // they are searched; a null popup yields null, so a missing menu shows as a failed comparison.
    emit popup->aboutToShow();
    for (QAction* a : popup->actions())
        if (CommandIdOf(a) == id)
            return a;
    return nullptr;
}

TEST(FrameCaption, ShowsTheCurrentDocumentsTitle)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    // With no document the caption is the program name alone; after that it adds " - " and the
    // active document's title, and new documents are numbered in order of opening.
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0");
    CDemoDoc* a = world.NewDocument(Gradient(20, 20));
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0 - Orvane1");
    CDemoDoc* b = world.NewDocument(Gradient(20, 20));
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0 - Orvane2");
    b->SetTitle("holiday.jpg");
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0 - holiday.jpg");
    // Maximised, the title stands once, in brackets; restored, as before.
    FrameOf(b)->showMaximized();
    Pump();
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0 - [holiday.jpg]");
    FrameOf(b)->showNormal();
    Pump();
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0 - holiday.jpg");
    FrameOf(b)->DestroyWindow();
    Pump();
    // Closing the active window moves the caption to the document still open.
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0 - Orvane1");
    FrameOf(a)->DestroyWindow();
    Pump();
    EXPECT_EQ(frame->windowTitle().toStdString(), "OrvaneV5.0");
}

TEST(FileOpen, AsksForAnExistingFileAndNamesAllFilesOnce)
{
    ProgramDir dir;
    ProgramRun run;
    // Starts at AnyFile so the expectation fails if the hook never runs.
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    auto previous = CImageFileDialog::SetModalHook([&](CImageFileDialog& dialog) {
        mode = dialog.fileMode();
        // Cancelling keeps the command from opening anything.
        return IDCANCEL;
    });
    run.Frame()->SendCommand(ID_FILE_OPEN);
    // The hook is restored before the expectation, so a failure cannot leave it installed.
    CImageFileDialog::SetModalHook(previous);
    EXPECT_EQ(mode, QFileDialog::ExistingFile);

    // Built directly with an empty filter, so only the all-files entry appears, and it has to
    // appear just once.
    CImageFileDialog plain(true, CString(), CString(), OFN_FILEMUSTEXIST);
    EXPECT_EQ(plain.nameFilters().join("|").toStdString(), "所有文件 (*.*)");
}

TEST(FullScreen, ClosingInItKeepsTheMaximisedStateAndTheSavedRectangle)
{
    // Closing in full screen, and after leaving it again.
    for (auto [maximised, toggles] : {std::pair{true, 1}, {false, 1}, {true, 2}, {false, 2}}) {
        SCOPED_TRACE(::testing::Message() << maximised << " " << toggles);
        ProgramDir dir;
        // The saved rectangle and state are written before the run, so the frame starts from them.
        dir.Write("Screen/left", 120);
        dir.Write("Screen/top", 90);
        dir.Write("Screen/right", 920);
        dir.Write("Screen/bottom", 690);
        dir.Write("Screen/maximized", maximised ? 1 : 0);
        {
            ProgramRun run;
            for (int i = 0; i < toggles; ++i)
                run.Frame()->SendCommand(ID_VIEW_FULLSCREEN);
            Pump();
            ASSERT_EQ(run.Frame()->IsFullScreen(), toggles == 1);
            if (toggles == 2) {
                // Leaving full screen again restores the state the frame had before entering it.
                EXPECT_EQ(run.Frame()->isMaximized(), maximised);
            }
        }
        // The stored values must still be those from before full screen, not the full-screen
        // geometry.
        EXPECT_EQ(dir.Read("Screen/maximized").toInt(), maximised ? 1 : 0);
        EXPECT_EQ(dir.Read("Screen/left").toInt(), 120);
        EXPECT_EQ(dir.Read("Screen/bottom").toInt(), 690);
    }
}

TEST(RecognitionMenu, RegisterItemHasItsText)
{
    ProgramDir dir;
    ProgramRun run;
    QMenu* menu = run.app->RecogTemplate()->GetSharedMenu();
    ASSERT_NE(menu, nullptr);
    // Takes the popup at index 3 of the recognition window's shared menu.
    QAction* item = ItemOf(MenuBuild::PopupAt(menu, 3), ID_REGISTER_RECOGNIZER);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text().toStdString(), "识别算法注册");
}

TEST(HistogramBar, FirstShowsBesideTheFrameWhereverItIs)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    // The frame is moved first, so a bar placed at a fixed spot on the screen would fail the
    // check.
    frame->move(310, 170);
    Pump();
    frame->SendCommand(ID_VIEW_HISTOGRAM);
    Pump();
    QDockWidget* bar = frame->HistogramBar();
    ASSERT_TRUE(bar->isVisible());
    // Expected spot: 300 pixels left of the frame's right edge and 80 below its top.
    QPoint beside(frame->frameGeometry().right() - 300, frame->frameGeometry().top() + 80);
    // The bar may reach its place only after later events; the outcome of the wait is checked by
    // the EXPECT below, which also prints both points.
    WaitFor([&] { return bar->pos() == beside; });
    EXPECT_EQ(bar->pos(), beside);
}

TEST(WindowMenu, OffersAllWindowsBeyondNineAndFaceWindowsHaveIt)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->resize(900, 700);
    frame->show();
    std::vector<CDemoDoc*> docs;
    // Eleven windows, two more than the nine the Window menu lists itself.
    for (int i = 0; i < 11; ++i)
        docs.push_back(world.NewDocument(Gradient(20, 20)));
    QAction* more = ItemOf(MenuBarPopup(frame, "窗口(&W)"), ID_WINDOW_MORE);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->text().toStdString(), "更多窗口(&M)...");

    // The list holds all eleven; choosing the first activates it.
    int listed = 0;
    // The zero-delay timer fires inside the modal dialog's event loop; it records the list size,
    // picks the first row and accepts, and leaves listed at 0 if the active modal widget is not
    // the window list.
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<CSelectWindowDlg*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        listed = dlg->List()->count();
        dlg->List()->setCurrentRow(0);
        dlg->accept();
    });
    more->trigger();
    Pump();
    EXPECT_EQ(listed, 11);
    EXPECT_EQ(frame->GetActiveDocument(), docs[0]);

    // Ctrl+F6 steps to another window wherever the focus is in the frame.
    QApplication::setActiveWindow(frame);
    // The key is sent to the frame itself, not to a child window.
    QTest::keyClick(frame, Qt::Key_F6, Qt::ControlModifier);
    Pump();
    EXPECT_NE(frame->GetActiveDocument(), docs[0]);

    // The face database window's menu has the window popup too.
    QMenu* faceMenu = world.run->app->FaceDBTemplate()->GetSharedMenu();
    ASSERT_NE(faceMenu, nullptr);
    bool hasWindowPopup = false;
    for (QAction* entry : faceMenu->actions())
        hasWindowPopup |= entry->text() == "窗口(&W)";
    EXPECT_TRUE(hasWindowPopup);
}

TEST(Tile, ManyWindowsStayInsideTheFrameWhichKeepsItsSize)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->resize(1000, 700);
    frame->show();
    Pump();
    // Twenty-five windows of 300x200 cannot all fit untiled, so tiling has to shrink them.
    for (int i = 0; i < 25; ++i)
        world.NewDocument(Gradient(300, 200));
    QSize before = frame->size();
    frame->SendCommand(ID_WINDOW_TILE_HORZ);
    // A predicate that never holds makes this a fixed 300 ms wait for deferred layout.
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(frame->size(), before);
    // Subwindow geometry is in viewport coordinates, so it is compared with the viewport's own
    // rectangle.
    QRect area = frame->MdiArea()->viewport()->rect();
    std::vector<QRect> tiled;
    for (QMdiSubWindow* w : frame->MdiArea()->subWindowList()) {
        EXPECT_TRUE(area.contains(w->geometry())) << w->geometry().x() << "," << w->geometry().y() << " "
                                                  << w->width() << "x" << w->height();
        tiled.push_back(w->geometry());
    }
    // Nothing re-fits itself afterwards.
    WaitFor([] { return false; }, 300);
    std::vector<QRect> later;
    for (QMdiSubWindow* w : frame->MdiArea()->subWindowList())
        later.push_back(w->geometry());
    EXPECT_EQ(later, tiled);
    EXPECT_EQ(frame->size(), before);
}

TEST(QtTexts, AreChinese)
{
    // A second call must succeed too, so loading twice is allowed.
    ASSERT_TRUE(LoadQtTranslations());
    EXPECT_TRUE(LoadQtTranslations());
    QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    EXPECT_NE(yes.toStdString(), "&Yes");
    EXPECT_TRUE(yes.contains(QString::fromUtf8("是"))) << yes.toStdString();
}

}  // namespace

namespace {

TEST(FaceWindows, OfferNoSaveAndKeepTheirButtonsInView)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    frame->resize(1000, 750);
    frame->show();
    frame->SendCommand(ID_FACEDB_MANAGE);
    Pump();
    ASSERT_TRUE(IsFaceDBOpen());
    // Face windows disable both save commands.
    EXPECT_FALSE(frame->IsCommandEnabled(ID_FILE_SAVE));
    EXPECT_FALSE(frame->IsCommandEnabled(ID_FILE_SAVE_AS));

    // Restored and made as small as it goes: every button still shows whole.
    CMDIChildWnd* window = frame->MDIGetActive();
    ASSERT_NE(window, nullptr);
    window->showNormal();
    // A size far below what the content needs forces its layout to its smallest.
    window->resize(120, 90);
    Pump();
    QWidget* content = window->widget();
    QList<QPushButton*> buttons = content->findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty());
    for (QPushButton* b : buttons) {
        if (!b->isVisible())
            continue;
        // Each visible button's rectangle is mapped into content coordinates and has to lie wholly
        // inside the content; hidden buttons are skipped.
        QRect inContent(b->mapTo(content, QPoint()), b->size());
        EXPECT_TRUE(content->rect().contains(inContent)) << b->text().toStdString();
    }
}

TEST(MessageBoxes, ShowAnIconAndTheirWholeCaption)
{
    // With no hook the real QMessageBox is shown; the previous hook is put back at the end.
    MessageBoxHook previous = SetMessageBoxHook(nullptr);
    struct Seen {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int width = 0, titleWidth = 0;
    };
    auto show = [](unsigned type) {
        Seen seen;
        // Posted before AfxMessageBox blocks, the timer fires inside the box's modal loop; it
        // records icon, width and title width, then closes the box with Ok.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen.icon = box->icon();
            seen.width = box->width();
            seen.titleWidth = box->fontMetrics().horizontalAdvance(box->windowTitle());
            box->done(QMessageBox::Ok);
        });
        AfxMessageBox("短", type);
        return seen;
    };
    // MB_OK alone gives a warning icon, and the box has to be wider than its title text so the
    // caption is not cut off.
    Seen ok = show(MB_OK);
    EXPECT_EQ(ok.icon, QMessageBox::Warning);
    EXPECT_GT(ok.width, ok.titleWidth);
    // MB_YESNO shows a question icon; MB_ICONERROR a critical one.
    EXPECT_EQ(show(MB_YESNO).icon, QMessageBox::Question);
    EXPECT_EQ(show(MB_OK | MB_ICONERROR).icon, QMessageBox::Critical);
    SetMessageBoxHook(previous);
}

TEST(HelpWindow, OpensWhollyOnTheScreen)
{
    QWidget owner;
    QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
    // The owner reaches past the bottom right of the available area, so a help window placed
    // beside it would leave the screen.
    owner.setGeometry(avail.right() - 100, avail.bottom() - 80, 400, 300);
    QWidget help;
    help.resize(720, 560);
    QRect placed = CHelpWindow::PlaceOnScreen(&help, &owner);
    EXPECT_TRUE(avail.contains(placed));
    // PlaceOnScreen may shrink the window only where it is bigger than the available area.
    EXPECT_EQ(placed.size(), QSize(720, 560).boundedTo(avail.size()));
}

}  // namespace

namespace {

TEST(StartUp, TenRestartsLeaveTheFrameWhereItWas)
{
    ProgramDir dir;
    QRect first;
    for (int i = 0; i < 10; ++i) {
        // A new run on each pass; each is destroyed at the end of its pass and saves the geometry
        // the next one restores.
        ProgramRun run;
        run.Frame()->show();
        // The geometry is set only on the first start; the other nine have to restore it
        // themselves.
        if (i == 0)
            run.Frame()->setGeometry(140, 110, 760, 540);
        Pump();
        // Read back after Pump, since the window system may adjust the requested rectangle.
        if (i == 0)
            first = run.Frame()->geometry();
        EXPECT_EQ(run.Frame()->geometry(), first) << "start " << i;
    }
}

}  // namespace

namespace {

TEST(FileOpen, OpensTheChosenFileAndSaysWhatIsWrongWithIt)
{
    ImageDocWorld world;
    // The file has no extension but holds a PNG, so it can only be recognised by its content.
    ASSERT_TRUE(ToQImage(*Gradient(8, 8)).save(world.Path("scan"), "PNG"));
    // The stubbed open dialog answers with this path.
    world.dialogAnswer = world.Path("scan");
    world.run->Frame()->SendCommand(ID_FILE_OPEN);
    Pump();
    EXPECT_TRUE(world.messages.empty()) << world.messages.front();
    ASSERT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), 1u);
    EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments()[0]->GetPathName().str(), world.Path("scan").toStdString());

    // An empty file is called empty, whatever its extension promises.
    for (const char* name : {"empty.jpg", "empty.png", "empty"}) {
        // The temporary QFile creates a zero-byte file and closes it at the end of the statement.
        QFile(world.Path(name)).open(QIODevice::WriteOnly);
        world.messages.clear();
        // Each empty file yields no document and exactly one message that calls it empty.
        EXPECT_EQ(world.Open(world.Path(name)), nullptr) << name;
        ASSERT_EQ(world.messages.size(), 1u) << name;
        EXPECT_NE(world.messages[0].find("The file is empty"), std::string::npos) << world.messages[0];
    }
}

}  // namespace

namespace {

TEST(FaceWindows, PickPicturesWithThePreviewDialog)
{
    ProgramDir dir;
    ProgramRun run;
    std::vector<std::string> filters;
    int shown = 0;
    // The hook runs for both pickers: the recognition probe and adding a picture to the face
    // database; each must have a preview box and ask for an existing file, and cancelling keeps
    // both from going further.
    auto previous = CImageFileDialog::SetModalHook([&](CImageFileDialog& dialog) {
        ++shown;
        filters.push_back(dialog.nameFilters().join("|").toStdString());
        EXPECT_NE(dialog.PreviewBox(), nullptr);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        return IDCANCEL;
    });
    CDocument* recognition = run.app->Services().OpenFaceWindow(CAppServices::FaceWindow::Recognition);
    ASSERT_NE(recognition, nullptr);
    recognition->OnCmdMsg(ID_RECOG_OPEN_TEST);
    run.Frame()->SendCommand(ID_FACEDB_MANAGE);
    Pump();
    auto* grid = run.Frame()->findChild<CFaceDBPicView*>();
    ASSERT_NE(grid, nullptr);
    grid->OnAddPicture();
    CImageFileDialog::SetModalHook(previous);
    // Two dialogs, both with the same image filter.
    EXPECT_EQ(shown, 2);
    for (const std::string& f : filters)
        EXPECT_EQ(f, "图像文件(.jpg;;.bmp;.pcx;.tif) (*.jpg *.bmp *.pcx *.tif)");
}

}  // namespace

namespace {

TEST(TextTool, StampsTheTextWithItsSettingsAtTheClickOnce)
{
    ImageDocWorld world;
    world.Frame()->resize(900, 700);
    world.Frame()->show();
    auto plain = std::make_unique<CFaceImage>();
    // A white 240x120 picture at 24 bits, so any red pixel comes from the stamped text.
    plain->Create(240, 120, 24);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 240; ++x)
            plain->SetPixelColor(x, y, RGB(255, 255, 255));
    CDemoDoc* doc = world.NewDocument(std::move(plain));
    TextToolSettings& text = world.run->app->Services().TextInfo();
    text.text = "Hi";
    text.opaque = 0;
    text.textColor = RGB(255, 0, 0);
    text.height = -40;
    // Tool mode 3 arms the text tool with the settings above.
    doc->SetToolMode(3);
    CDemoView* view = world.View(doc);
    auto click = [&](QPoint p) {
        QMouseEvent press(QEvent::MouseButtonPress, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, view->viewport()->mapToGlobal(p), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &release);
        Pump();
    };
    auto inked = [&] {
        // Red ink below and right of the click, none above it (rows from the top).
        int below = 0, above = 0;
        const long h = doc->GetPicture()->GetHeight();
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 240; ++x) {
                // Picture rows are read as h - 1 - y so y counts from the top, as in the view;
                // with rows at or below the click row counted as below, text stamped above the
                // click fails the test.
                RGBQUAD c = doc->GetPicture()->GetPixelColor(x, h - 1 - y);
                // Red is taken as red above 200 with green under 120.
                if (c.rgbRed > 200 && c.rgbGreen < 120)
                    ++(y >= 30 ? below : above);
            }
        return std::pair{below, above};
    };
    click(QPoint(40, 30));
    auto [below, above] = inked();
    EXPECT_GT(below, 40);
    EXPECT_EQ(above, 0);
    // One stamp returns the tool mode to -1 and leaves a single undo level.
    EXPECT_EQ(doc->GetToolMode(), -1);
    EXPECT_EQ(doc->GetUndoLevel(), 1);
    // The tool is spent: a second click stamps nothing.
    click(QPoint(150, 60));
    EXPECT_EQ(inked().first, below);
    EXPECT_EQ(doc->GetUndoLevel(), 1);
}

}  // namespace

namespace {

TEST(Commands, MenuToolbarAndKeyShareOneAction)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->show();
    QApplication::setActiveWindow(frame);
    world.NewDocument(Gradient(20, 20));
    // Menu item, toolbar button and shortcut are the very same QAction, compared by pointer.
    QAction* shared = frame->CommandAction(ID_FILE_NEW);
    EXPECT_EQ(ItemOf(MenuBarPopup(frame, "文件(&F)"), ID_FILE_NEW), shared);
    EXPECT_TRUE(frame->ToolBar()->actions().contains(shared));
    EXPECT_TRUE(shared->shortcuts().contains(QKeySequence("Ctrl+N")));
    EXPECT_EQ(frame->CommandAction(ID_FILE_NEW), shared);

    // One state: the toolbar's Save is the menu's, disabled for a picture.
    QAction* save = frame->CommandAction(ID_FILE_SAVE);
    EXPECT_EQ(ItemOf(MenuBarPopup(frame, "文件(&F)"), ID_FILE_SAVE), save);
    // UpdateCmdUI refreshes enabled states, so the disabled Save seen next is the current state
    // for a picture window.
    frame->UpdateCmdUI();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_TRUE(frame->ToolBar()->actions().contains(save));

    // The key runs the command through the same action.
    size_t before = world.run->app->ImageTemplate()->GetDocuments().size();
    // The key goes through that shared action and adds a document.
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(world.run->app->ImageTemplate()->GetDocuments().size(), before + 1);
}

}  // namespace

namespace {

TEST(StatusBar, PicturePanesAreEmptyWhileAFaceWindowIsActive)
{
    ImageDocWorld world;
    CMainFrame* frame = world.Frame();
    frame->show();
    const QString path = world.Path("panes.bmp");
    // Saved as BMP so panes 3 and 4 show a format and a size for the opened picture.
    ASSERT_TRUE(Gradient(40, 30)->Save(path.toUtf8().constData(), FORMAT_BMP));
    CDemoDoc* picture = world.Open(path);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(world.Pane(3), "BMP");
    ASSERT_EQ(world.Pane(4), "(40x30x24)");

    // Each face window empties both panes, the picture window brings them back, and the face
    // window empties them again; the face database window stays open into the second pass.
    for (unsigned face : {ID_FACEDB_MANAGE, ID_FACE_RECOGNIZE}) {
        frame->SendCommand(face);
        Pump();
        EXPECT_EQ(world.Pane(3), "") << face;
        EXPECT_EQ(world.Pane(4), "") << face;
        // The picture window brings its panes back.
        FrameOf(picture)->MDIActivate();
        Pump();
        EXPECT_EQ(world.Pane(3), "BMP") << face;
        EXPECT_EQ(world.Pane(4), "(40x30x24)") << face;
        FrameOf(face == ID_FACEDB_MANAGE ? FaceDBDocument() : RecognitionDocument())->MDIActivate();
        Pump();
        EXPECT_EQ(world.Pane(4), "") << face;
    }
}

}  // namespace

namespace {

TEST(StatusBar, MessagePaneShowsOneTextAtATimeAsPromptsComeAndGo)
{
    ProgramDir dir;
    ProgramRun run;
    CMainFrame* frame = run.Frame();
    frame->resize(900, 700);
    frame->show();
    QApplication::setActiveWindow(frame);
    Pump();
    CStatusBar* bar = frame->StatusBar();
    QWidget* open = frame->ToolBar()->widgetForAction(frame->CommandAction(ID_FILE_OPEN));
    ASSERT_NE(open, nullptr);
    QWidget* area = frame->MdiArea();
    // Every text drawn where pane 0 lies: the pane's own and a message of the bar.
    auto shown = [&] {
        QStringList texts;
        if (bar->Pane(0)->isVisible() && !bar->Pane(0)->text().isEmpty())
            texts << bar->Pane(0)->text();
        if (bar->isVisible() && !bar->currentMessage().isEmpty())
            texts << bar->currentMessage();
        return texts.join(" + ").toStdString();
    };
    // Returns a closure, so the step table below can store hovers alongside the bar toggle.
    auto hover = [](QWidget* w) { return [w] { QTest::mouseMove(w, w->rect().center()); }; };
    auto toggleBar = [&] { frame->SendCommand(ID_VIEW_STATUS_BAR); };
    const std::string prompt = "Open an existing document";
    const struct {
        const char* what;
        std::function<void()> act;
        std::string shown;
    } steps[] = {
        {"on the button", hover(open), prompt},
        {"off the toolbar", hover(area), "Ready"},
        {"bar hidden", toggleBar, ""},
        {"on the button, bar hidden", hover(open), ""},
        {"bar shown again", toggleBar, prompt},
        {"off the toolbar again", hover(area), "Ready"},
        {"the program writes the pane under a prompt", [&] { hover(open)(); bar->SetPaneText(0, "12, 34"); }, prompt},
        {"what it wrote comes back", hover(area), "12, 34"},
    };
    for (const auto& step : steps) {
        step.act();
        Pump();
        EXPECT_EQ(shown(), step.shown) << step.what;
    }
    // The pane keeps the written text throughout.
    EXPECT_EQ(bar->GetPaneText(0), "12, 34");
}

}  // namespace
