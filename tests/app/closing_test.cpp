// Closing while work runs: File > Close, "关闭所有", the window's own close
// and quitting, each during a detection and during a training held inside
// the module. None of them waits for the worker: the user interface keeps
// running (a timer keeps firing) while the work is held, the window goes at
// once and its document when the work has ended, the module's use ends with
// the work, and a quit completes then.
#include "tests/app/detection/detectionworld.h"

#include "app/facedb/facerecogdoc.h"
#include "app/facedb/recogids.h"
#include "app/facedb/facesample.h"
#include "app/facedb/facestore.h"
#include "app/registry/moduleusage.h"
#include "app/services/appservices.h"
#include "platform/ui/stdcmdids.h"
#include "tests/support/uiticker.h"

#include <QPointer>

#include <iostream>

namespace {

enum class Work { Detection, Training };
enum class Way { WindowClose, FileClose, CloseAll, Quit };

const char* Name(Work w) { return w == Work::Detection ? "detection" : "training"; }
const char* Name(Way w)
{
    switch (w) {
    case Way::WindowClose: return "window close";
    case Way::FileClose: return "File > Close";
    case Way::CloseAll: return "关闭所有";
    default: return "quit";
    }
}

class ClosingWorld : public DetectionWorld {
public:
    ClosingWorld()
    {
        Register({{"a.so", "stub_detector"}});
        fs::copy_file(Stub("slow_recognizer"), File("slow.so"));
        run->app->Services().SetRecognizerModules({{"slow", ID_RECOGNIZER_FIRST, "slow.so"}});
        CFaceImage face;
        face.Create(kFaceWidth, kFaceHeight, 24);
        CFaceStore store;
        EXPECT_EQ(store.AddPerson("anna", "", {&face}), FaceDBStatus::Ok);
    }

    // The document whose work is now held inside its module.
    CDocument* StartHeld(Work work)
    {
        if (work == Work::Detection) {
            CDemoDoc* doc = Document();
            StubControl(File("a.so")).Hold(true);
            EXPECT_TRUE(doc->OnCmdMsg(ID_DETECT_FACE));
            EXPECT_TRUE(PumpUntil([this] { return StubControl(File("a.so")).Calls("Detect") == 1; }));
            return doc;
        }
        EXPECT_TRUE(Frame()->SendCommand(ID_FACE_RECOGNIZE));
        Pump();
        auto* doc = dynamic_cast<CFaceRecogDoc*>(RecognitionDocument());
        if (!doc) {
            ADD_FAILURE() << "no recognition window";
            return nullptr;
        }
        EXPECT_TRUE(doc->OnCmdMsg(ID_RECOG_TRAIN));
        EXPECT_TRUE(doc->IsWorkerRunning());
        return doc;
    }
    void Release(Work work)
    {
        if (work == Work::Detection) {
            StubControl(File("a.so")).Hold(false);
            return;
        }
        void* handle = dlopen(File("slow.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(handle, nullptr);
        reinterpret_cast<void (*)()>(dlsym(handle, "Stub_OpenGate"))();
        dlclose(handle);
    }
    void Close(Way way, CDocument* doc)
    {
        CMDIChildWnd* window = doc->GetFirstView()->GetParentFrame();
        switch (way) {
        case Way::WindowClose: window->close(); break;
        case Way::FileClose:
            window->MDIActivate();
            Pump();
            EXPECT_TRUE(Frame()->SendCommand(ID_FILE_CLOSE));
            break;
        case Way::CloseAll: EXPECT_TRUE(Frame()->SendCommand(ID_WINDOW_CLOSE_ALL)); break;
        case Way::Quit: Frame()->close(); break;
        }
    }
};

}  // namespace

TEST(Closing, DuringHeldWorkNothingWaitsAndEverythingIsGivenBackWhenTheWorkEnds)
{
    for (Work work : {Work::Detection, Work::Training})
        for (Way way : {Way::WindowClose, Way::FileClose, Way::CloseAll, Way::Quit}) {
            SCOPED_TRACE(std::string(Name(work)) + ", " + Name(way));
            ClosingWorld world;
            QPointer<CDocument> doc = world.StartHeld(work);
            ASSERT_FALSE(doc.isNull());
            QPointer<CMDIChildWnd> window = doc->GetFirstView()->GetParentFrame();
            // Close All closes the picture windows only; the recognition window stays.
            const bool closes = !(way == Way::CloseAll && work == Work::Training);

            Ticker ticker;
            world.Close(way, doc);  // returns with the work still held
            const int ticksAtClose = ticker.Ticks();
            PumpUntil([] { return false; }, 1);
            EXPECT_GE(ticker.Ticks() - ticksAtClose, 20) << "the user interface stalled";
            ASSERT_FALSE(doc.isNull()) << "the document went before its work ended";
            ASSERT_FALSE(window.isNull());
            EXPECT_EQ(window->isVisible(), !closes) << "the window waits for the work";
            EXPECT_TRUE(world.Frame()->BusyBar()->isVisible());
            if (way == Way::Quit) {
                EXPECT_TRUE(world.Frame()->isVisible()) << "the quit waits for the work";
            }

            world.Release(work);
            if (closes) {
                EXPECT_TRUE(PumpUntil([&] { return doc.isNull() && window.isNull(); }));
            } else {
                EXPECT_TRUE(PumpUntil([&] { return !static_cast<CFaceRecogDoc*>(doc.data())->IsWorkerRunning(); }));
                EXPECT_TRUE(window->isVisible());
            }
            Pump();
            ticker.Stop();
            std::cout << "  " << Name(work) << ", " << Name(way) << ": longest gap between ticks "
                      << ticker.Longest() << " ms\n";
            EXPECT_FALSE(world.Frame()->BusyBar()->isVisible());
            EXPECT_FALSE(IsModuleInUse("a.so"));
            if (way == Way::Quit) {
                EXPECT_FALSE(world.Frame()->isVisible()) << "the quit did not complete";
                continue;
            }
            // What the work held is free again: a new picture detects, a new
            // recognition window trains.
            CDemoDoc* next = world.Document();
            EXPECT_TRUE(world.Detect(next));
            if (closes && work == Work::Training) {
                auto* again = dynamic_cast<CFaceRecogDoc*>(world.StartHeld(Work::Training));
                ASSERT_NE(again, nullptr);
                world.Release(Work::Training);
                EXPECT_TRUE(PumpUntil([&] { return !again->IsWorkerRunning(); }));
            }
        }
}
