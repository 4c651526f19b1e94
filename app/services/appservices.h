// What the documents and windows of the program use of the program around
// them, handed to each when it is made, instead of reaching into the main
// frame or the application: the job runner and the busy bar, the registered
// modules, the face database's change flag, the status bar's panes, the
// histogram bar, the single face windows, new picture windows with their
// counter, and the image settings. The main frame and the application fill
// in their parts when they are made; without them (tests of a part) each
// service does nothing or answers empty.
//
// Everything here runs on the UI thread; jobs reach the busy bar only
// through the end notice they capture.
#pragma once

#include "app/registry/modulemenuentry.h"
#include "app/textsettings.h"
#include "platform/ui/jobrunner.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class QDockWidget;
class QPrinter;
class CDocument;
class CFaceImage;
class CStatusBar;

class CAppServices : public QObject {
    Q_OBJECT
public:
    explicit CAppServices(QObject* parent = nullptr);
    ~CAppServices() override;

    CJobRunner& Jobs() { return m_jobs; }

    // The busy bar runs with this id (1 detection, 2 recognition, 3 training)
    // until the returned notice is destroyed, on whatever thread.
    CJobEndNotice BusyWhile(unsigned id);
    // The main frame's bar; owner ends the link when it goes.
    void SetBusyBar(QObject* owner, std::function<void(unsigned)> show, std::function<void(unsigned)> hide);

    // The registered modules as start-up read them, in registry order: the
    // entries of the module-choice menus.
    const std::vector<ModuleMenuEntry>& DetectorModules() const { return m_detectorModules; }
    const std::vector<ModuleMenuEntry>& RecognizerModules() const { return m_recognizerModules; }
    void SetDetectorModules(std::vector<ModuleMenuEntry> modules) { m_detectorModules = std::move(modules); }
    void SetRecognizerModules(std::vector<ModuleMenuEntry> modules) { m_recognizerModules = std::move(modules); }

    // The face database changed since the recognition module last got the
    // samples: set at start, by every stored change and when the recognition
    // window closes; cleared when a recognition module receives the samples.
    bool IsFaceDBChanged() const { return m_bFaceDBChanged; }
    void SetFaceDBChanged(bool changed);

    // A document's state changed in a way that enables or disables commands.
    void CommandsChanged() { emit commandsChanged(); }

    // Panes of the main frame's status bar (0 pointer readout, 2 time,
    // 3 type, 4 size).
    void SetStatusPane(int pane, const CString& text);
    CString GetStatusPane(int pane) const;
    void SetStatusBar(CStatusBar* bar);

    // The floating histogram bar: shown or not, and a repaint after the
    // active picture's histograms changed.
    bool IsHistogramShown() const;
    void RepaintHistogram();
    void SetHistogramBar(QDockWidget* bar);

    // The single face database management and recognition windows: their
    // documents while open (not while closing), opened on request.
    enum class FaceWindow { Database, Recognition };
    CDocument* GetFaceWindow(FaceWindow window) const;
    CDocument* OpenFaceWindow(FaceWindow window);
    // Open or still closing: no second one opens meanwhile.
    bool IsFaceWindowOpen(FaceWindow window) const;
    // The main frame opens them and registers what it opened.
    void SetFaceWindowOpener(std::function<void(FaceWindow)> opener) { m_openFaceWindow = std::move(opener); }
    void SetFaceWindow(FaceWindow window, CDocument* doc);

    // A new picture window made by a command, titled as given.
    void ShowPictureWindow(std::unique_ptr<CFaceImage> picture, const CString& title);
    // The same, titled with titlePattern's one %d replaced by the counter,
    // which the window takes.
    void ShowNumberedPictureWindow(std::unique_ptr<CFaceImage> picture, const char* titlePattern);
    void SetPictureWindowMaker(std::function<void(std::unique_ptr<CFaceImage>, const CString&)> maker);
    // The one counter that numbers such windows, 1 at start: a window takes
    // its value and increments it, or several share the value it is
    // incremented to.
    int TakeImageNumber() { return m_nNewImageCount++; }
    int NewImageNumber() { return ++m_nNewImageCount; }
    int ImageNumber() const { return m_nNewImageCount; }

    // The printer the print set-up chose, shared by every print.
    QPrinter* GetPrinter();

    // The image settings of the profile: JPEG quality and the text tool.
    int GetJpegQuality() const { return m_nJpegQuality; }
    void SetJpegQuality(int quality) { m_nJpegQuality = quality; }
    TextToolSettings& TextInfo() { return m_textInfo; }

signals:
    void commandsChanged();
    void faceDBChanged();

private:
    CJobRunner m_jobs;
    QPointer<QObject> m_busyOwner;
    std::function<void(unsigned)> m_showBusy;
    std::function<void(unsigned)> m_hideBusy;
    std::vector<ModuleMenuEntry> m_detectorModules;
    std::vector<ModuleMenuEntry> m_recognizerModules;
    bool m_bFaceDBChanged = true;
    QPointer<CStatusBar> m_statusBar;
    QPointer<QDockWidget> m_histogramBar;
    QPointer<CDocument> m_faceDBDoc;
    QPointer<CDocument> m_recogDoc;
    std::function<void(FaceWindow)> m_openFaceWindow;
    std::function<void(std::unique_ptr<CFaceImage>, const CString&)> m_makePictureWindow;
    int m_nNewImageCount = 1;
    std::unique_ptr<QPrinter> m_printer;
    int m_nJpegQuality = 90;
    TextToolSettings m_textInfo;
};
