// The recognition window as the main frame opens it, on a private program
// directory, with test modules and samples stored through the face database.
#pragma once

#include "tests/support/apptestsupport.h"
#include "tests/app/recognition/recogfixture.h"

#include "app/commandids.h"
#include "platform/ui/doctemplate.h"
#include "app/facedb/facerecogdoc.h"
#include "app/facedb/facerecogresultview.h"
#include "app/facedb/facerecognitionframe.h"
#include "app/facedb/facerecognitionview.h"
#include "app/facedb/facesample.h"
#include "app/facedb/facestore.h"
#include "app/moduleinstallcommand.h"
#include "platform/ui/msgbox.h"
#include "app/facedb/recogids.h"
#include "app/facedb/recogtemplate.h"
#include "platform/ui/statusbar.h"
#include "app/services/appservices.h"

#include "platform/image/qtconvert.h"

#include <QImage>
#include <QPointer>
#include <QPushButton>

#include <fstream>

// A face of one colour.
inline CFaceImage Face(COLORREF colour)
{
    // Makes a 24-bit image of kFaceWidth by kFaceHeight and fills every pixel with the one colour,
    // so samples of different persons differ by colour alone.
    CFaceImage face;
    face.Create(kFaceWidth, kFaceHeight, 24);
    for (int y = 0; y < kFaceHeight; ++y)
        for (int x = 0; x < kFaceWidth; ++x) face.SetPixelColor(x, y, colour);
    return face;
}

// Picture `index` of ORL person `person`, both counted from 1.
inline bool ReadOrl(int person, int index, CFaceImage& face)
{
    // The path is built under the ORVANE_TEST_DATA directory; a missing or unreadable file gives a
    // null QImage, and the function then returns false without calling CreateFromQImage.
    const QImage image(QString(ORVANE_TEST_DATA "/orl/s%1/%2.pgm").arg(person).arg(index));
    // The picture is converted to RGB32 first, so CreateFromQImage always gets the same pixel
    // format, whatever format the file was read in.
    return !image.isNull() && CreateFromQImage(face, image.convertToFormat(QImage::Format_RGB32));
}

class RecogWindowTest : public RecogDirTest {
protected:
    void SetUp() override
    {
        RecogDirTest::SetUp();
        // Every message box text is kept in m_messages for the tests to check. Each box is
        // answered at once so none blocks: IDYES when the type has all MB_YESNO bits, IDOK
        // otherwise.
        SetMessageBoxHook([this](const CString& text, unsigned type) {
            m_messages.push_back(text.str());
            return (type & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
        });
        // The program run starts only after the hook is set, so boxes shown during start-up are
        // caught too. The test stops here if the application has no recognition template.
        m_run = std::make_unique<ProgramRun>();
        ASSERT_NE(m_run->app->RecogTemplate(), nullptr);
    }
    void TearDown() override
    {
        // The run is destroyed before the hook is removed, so boxes shown while the program shuts
        // down are still answered.
        m_run.reset();
        SetMessageBoxHook(nullptr);
        RecogDirTest::TearDown();
    }

    CMainFrame* Frame() const { return m_run->Frame(); }
    // Registers modules for the module menu, as start-up reads them.
    void Modules(const std::vector<std::string>& dllNames)
    {
        std::vector<ModuleMenuEntry> modules;
        // Entry i gets command id ID_RECOGNIZER_FIRST + i, and the dll name serves as both menu
        // text and file name. For example, {"a.so", "b.so"} gives ID_RECOGNIZER_FIRST and
        // ID_RECOGNIZER_FIRST + 1.
        for (size_t i = 0; i < dllNames.size(); ++i)
            modules.push_back({CString(dllNames[i]), static_cast<unsigned>(ID_RECOGNIZER_FIRST + i), CString(dllNames[i])});
        m_run->app->Services().SetRecognizerModules(std::move(modules));
    }
    // Stores one person per colour, one sample each, in this order.
    static void StoreFaces(const std::vector<std::pair<std::string, COLORREF>>& faces)
    {
        CFaceStore store;
        for (const auto& [name, colour] : faces) {
            const CFaceImage face = Face(colour);
            // An ASSERT in a void helper returns only from the helper, so a failure here ends the
            // storing but not the calling test.
            ASSERT_EQ(store.AddPerson(CString(name), "", {&face}), FaceDBStatus::Ok) << store.GetLastError().GetString();
        }
    }
    // Stores ORL persons 1..persons as "s1", "s2", ... with their pictures 1..pictures.
    static void StoreOrlPersons(int persons, int pictures)
    {
        CFaceStore store;
        for (int p = 1; p <= persons; ++p) {
            // The pointers point into faces, which is not resized after they are taken and lives
            // until AddPerson has returned.
            std::vector<CFaceImage> faces(pictures);
            for (int i = 0; i < pictures; ++i) ASSERT_TRUE(ReadOrl(p, i + 1, faces[i])) << p << "/" << i + 1;
            std::vector<const CFaceImage*> pointers;
            for (const CFaceImage& face : faces) pointers.push_back(&face);
            ASSERT_EQ(store.AddPerson(CString("s" + std::to_string(p)), "", pointers), FaceDBStatus::Ok)
                << store.GetLastError().GetString();
        }
    }
    CFaceRecogDoc* OpenWindow()
    {
        // Events are pumped after the command so that the window and its document exist before the
        // lookup. The result is null when the recognition document is not a CFaceRecogDoc.
        EXPECT_TRUE(Frame()->SendCommand(ID_FACE_RECOGNIZE));
        Pump();
        return dynamic_cast<CFaceRecogDoc*>(RecognitionDocument());
    }
    static CFaceRecognitionFrame* WindowOf(CFaceRecogDoc* doc)
    {
        // Needs a document with at least one view, because the frame is reached through the parent
        // of the first view.
        return dynamic_cast<CFaceRecognitionFrame*>(doc->GetFirstView()->GetParentFrame());
    }
    static bool Enabled(CFaceRecogDoc* doc, unsigned id, int* check = nullptr)
    {
        // Lets the document fill a command UI object for id, as a menu update would. When check is
        // given, it receives the check state.
        CCmdUI ui(id);
        doc->OnUpdateCmdUI(ui);
        if (check) *check = ui.m_nCheck;
        return ui.m_bEnabled;
    }
    bool Run(CFaceRecogDoc* doc, unsigned id)
    {
        // A disabled command is not sent and gives false, so a test can tell a refused command
        // from a finished one.
        if (!Enabled(doc, id)) return false;
        doc->OnCmdMsg(id);
        // The result is that of SpinUntil: true once the document's worker is no longer running.
        return SpinUntil([doc] { return !doc->IsWorkerRunning(); });
    }

    std::unique_ptr<ProgramRun> m_run;
    std::vector<std::string> m_messages;
};
