// What the documents and windows of the program use of the program around
// them, handed to each when it is made: the job runner, the busy bar, ...
// Everything here is used on the UI thread; jobs reach the busy bar through
// the end notice they capture.
#pragma once

#include "app/registry/modulemenuentry.h"
#include "platform/ui/jobrunner.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

class CFaceImage;

class CAppServices : public QObject {
    Q_OBJECT
public:
    explicit CAppServices(QObject* parent = nullptr);
    ~CAppServices() override;

    CJobRunner& Jobs() { return m_jobs; }

    // The registered modules as start-up read them, in registry order: the
    // entries of the module-choice menus.
    const std::vector<ModuleMenuEntry>& DetectorModules() const { return m_detectorModules; }
    const std::vector<ModuleMenuEntry>& RecognizerModules() const { return m_recognizerModules; }
    void SetDetectorModules(std::vector<ModuleMenuEntry> modules) { m_detectorModules = std::move(modules); }
    void SetRecognizerModules(std::vector<ModuleMenuEntry> modules) { m_recognizerModules = std::move(modules); }

    // A document's state changed in a way that enables or disables commands.
    void CommandsChanged() { emit commandsChanged(); }

    // A new picture window made by a command, titled as given.
    void ShowPictureWindow(std::unique_ptr<CFaceImage> picture, const CString& title);
    void SetPictureWindowMaker(std::function<void(std::unique_ptr<CFaceImage>, const CString&)> maker);
    // The one counter that numbers such windows, 1 at start: a window takes
    // its value and increments it, or several share the value it is
    // incremented to.
    int TakeImageNumber() { return m_nNewImageCount++; }
    int NewImageNumber() { return ++m_nNewImageCount; }
    int ImageNumber() const { return m_nNewImageCount; }

    // The busy bar runs with this id (1 detection, 2 recognition, 3 training)
    // until the returned notice is destroyed, on whatever thread.
    CJobEndNotice BusyWhile(unsigned id);
    // The main frame's bar; owner ends the link when it goes.
    void SetBusyBar(QObject* owner, std::function<void(unsigned)> show, std::function<void(unsigned)> hide);

signals:
    void commandsChanged();

private:
    CJobRunner m_jobs;
    std::vector<ModuleMenuEntry> m_detectorModules;
    std::vector<ModuleMenuEntry> m_recognizerModules;
    QPointer<QObject> m_busyOwner;
    std::function<void(unsigned)> m_showBusy;
    std::function<void(unsigned)> m_hideBusy;
    std::function<void(std::unique_ptr<CFaceImage>, const CString&)> m_makePictureWindow;
    int m_nNewImageCount = 1;
};
