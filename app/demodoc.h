// CDemoDoc: one picture window's document. It owns the picture, eight undo
// copies, the display state (zoom, stretch, smooth), the selection outline and
// mouse tool that the view edits, the face list, the histograms for the
// histogram bar and a stopwatch, and reads and writes image files.
//
// Workers (the processing worker and its progress reporter, the detection
// worker) run through StartWorker; their handles are running flags. While one
// runs, nothing else touches the picture: commands that read or change it are
// disabled, and the view paints from the snapshot taken when the picture last
// changed on the UI thread.
#pragma once

#include "app/commandids.h"
#include "platform/ui/document.h"
#include "platform/image/faceimage.h"
#include "platform/base/geometry.h"
#include "modules/interface/moduleinterface.h"
#include "platform/base/moduleloader.h"
#include "app/undoring.h"
#include "app/workerthread.h"

#include <QImage>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class CDemoView;
class CCmdUI;

class CDemoDoc : public CDocument {
    Q_OBJECT
public:
    static constexpr int kMaxSelectionPoints = 8000;

    CDemoDoc();
    ~CDemoDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const CString& path) override;
    bool OnSaveDocument(const CString& path) override;
    // Save As: an empty path asks for a name.
    bool DoSave(const CString& path, bool replace = true) override;
    // While a worker runs the frame stays: the worker is asked to stop and the
    // document closes itself once the last worker has ended.
    bool CanCloseFrame(CMDIChildWnd* frame) override;

    // Text after the last dot of the file-name part; "" when there is none.
    static CString FindExtension(const CString& name);
    // Image type of a lower-case extension; 0 (let the kit recognise it) otherwise.
    static int FindType(const CString& ext);

    // Takes an undo step of the current picture; false when none was stored.
    bool SubmitUndo();
    // false: start the stopwatch; true: stop it and set m_fElapsed (seconds).
    void MeasureTime(bool stop);
    // Panes 4 (size and depth), 3 (file type) and 2 (elapsed time).
    void UpdateStatusBar();

    // Gives the document a new picture (commands that make picture windows).
    void SetPicture(std::unique_ptr<CFaceImage> picture);
    bool HasPicture() const { return m_pImage && m_pImage->IsValid(); }

    // --- workers -----------------------------------------------------------
    bool IsWorkerRunning() const { return m_hProcessThread || m_hProgressThread || m_hDetectThread; }
    // The rule that enables every command that reads or changes the picture.
    bool CanChangePicture() const { return HasPicture() && !IsWorkerRunning(); }
    // Starts body on worker (one of the three handles). When it has ended, the
    // document refreshes command states on the UI thread and finishes a close
    // that waited for it.
    bool StartWorker(CWorkerThread& worker, std::function<void()> body);
    // From any thread: the view's WM_IMAGE_DONE and WM_IMAGE_PROGRESS, queued
    // to the document's first view on the UI thread.
    void PostImageDone();
    void PostImageProgress(int percent);

    // --- display -------------------------------------------------------------
    // The picture as last seen on the UI thread with no worker changing it.
    const QImage& GetSnapshot() const { return m_snapshot; }
    // Retakes the snapshot unless a worker may be changing the picture.
    void RefreshSnapshot();
    // Fills the four histograms from the picture; false while a worker runs.
    bool ComputeHistograms();
    // Pointer readout of pane 0 for picture pixel (x, y), rows from the top.
    CString PixelReadout(int x, int y) const;

    // --- faces -----------------------------------------------------------------
    // Face i scaled by the zoom (cut toward zero); empty when i is no index.
    CRect GetFaceRect(int i) const;
    // The first face whose zoomed rectangle holds the zoomed point; sets m_nSelectedFace.
    int HitTestFace(CPoint point);

    int GetUndoLevel() const { return m_undo.Level(); }
    const CFaceImage* GetUndoSlot(int i) const { return m_undo.Slot(i); }

    // Commands (public for the views and the tests).
    void OnEditUndo();
    void OnEditRedo();
    void OnStretchMode();
    void OnSmooth();
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomNormal();

    // --- detection module (detectorhost.cpp) ------------------------------------
    // Unloads the current module and loads entry index of the main frame's list.
    void LoadDetector(int index);
    void OnDetectFace();
    void OnParaSet();
    void OnRegisterDetector();
    static int CompareVersion(CString a, CString b);
    static bool IsDigits(CString s);

    // --- the selected face to the face windows (facehandover.cpp) -----------------
    void OnAddToFaceDatabase();
    void OnRecognizeFace();

    CModuleLibrary m_hDetector;
    PFN_Detector_Init m_pfnDetectorInit = nullptr;
    PFN_Detector_Version m_pfnDetectorVersion = nullptr;
    PFN_Detector_Detect m_pfnDetectorDetect = nullptr;
    PFN_Detector_GetFace m_pfnDetectorGetFace = nullptr;
    PFN_Detector_ParaSet m_pfnDetectorParaSet = nullptr;
    bool m_bDetectorInitDone = false;
    int m_nDetector = 0;

    std::unique_ptr<CFaceImage> m_pImage;
    CWorkerThread m_hProcessThread;
    CWorkerThread m_hProgressThread;
    CWorkerThread m_hDetectThread;
    int m_nParam[5] = {};
    unsigned m_nCommand = 0;
    std::vector<CPoint> m_ptSelection = std::vector<CPoint>(kMaxSelectionPoints);
    int m_nSelectionPoints = 0;
    int m_nToolMode = 0;
    std::unique_ptr<std::vector<CRect>> m_pFaces = std::make_unique<std::vector<CRect>>();
    bool m_bRectSelection = false;
    long m_lHistRed[256] = {};
    long m_lHistGreen[256] = {};
    long m_lHistBlue[256] = {};
    long m_lHistGray[256] = {};
    long m_lHistMax = 0;
    bool m_bStretch = false;
    bool m_bSmooth = false;
    int m_nSelectedFace = -1;
    float m_fZoom = 1.0f;
    bool m_bPickTransparency = false;
    float m_fElapsed = 0;

private:
    void RegisterCommands();
    void RegisterDetectorCommands();
    int DetectorIndexOf(unsigned id) const;
    void OnChooseDetector(unsigned id);
    bool IsDetectorFree() const;
    void UnloadDetector();
    void DetectThreadProc(std::vector<CRect>& faces, bool callInit);
    void OnDetectionDone(std::vector<CRect>& faces, const CString& module);
    void RegisterFaceCommands();
    bool CanHandOverFace() const;
    bool CropSelectedFace(CFaceImage& face);
    void OnUpdateUndo(CCmdUI& cmdUI) const;
    void OnWorkerEnded();
    void OpenFurtherFrames(const CString& path, int type, int count);
    void SetStatusPane(int pane, const CString& text) const;
    void SetZoom(float zoom, const char* paneFormat);
    void RefreshViews();

    CUndoRing<CFaceImage> m_undo;
    std::chrono::steady_clock::time_point m_liStart;
    std::chrono::steady_clock::time_point m_liStop;
    QImage m_snapshot;
    // Size, depth and type of the picture as the snapshot shows it, for the
    // status bar while a worker may be changing the picture.
    struct {
        int width = 0, height = 0, bpp = 0, type = 0;
    } m_shown;
    bool m_bCloseWhenIdle = false;
};
