// CDemoDoc: one picture window's document. It owns the picture, eight undo
// copies, the display state (zoom, stretch, smooth), the selection outline and
// mouse tool that the view edits, the histograms for the histogram bar and a
// stopwatch, and reads and writes image files. Its image commands are the
// rows of the operation table; its detection side is the detector host.
//
// Work on the picture runs as jobs: a job gets a copy of the picture and the
// document takes its result on the UI thread, so no worker ever touches the
// document. While one runs, the commands that read or change the picture are
// disabled; a close waits for it without blocking (CDocument).
#pragma once

#include "app/detectorhost.h"
#include "app/imageops/imageoperation.h"
#include "app/undoring.h"
#include "platform/base/geometry.h"
#include "platform/image/faceimage.h"
#include "platform/image/faceimagejpg.h"
#include "platform/ui/document.h"
#include "platform/ui/jobrunner.h"

#include <QImage>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class CAppServices;
class CCmdUI;

// The outline the select tool draws, in picture pixels with rows from the top.
struct SelectionOutline {
    static constexpr int kMaxPoints = 8000;
    std::vector<CPoint> points = std::vector<CPoint>(kMaxPoints);
    int count = 0;
    bool rect = false;  // dragged with Shift as a five-point rectangle
};

// The four histograms of the picture for the histogram bar; max 0: not computed.
struct PictureHistograms {
    long red[256] = {}, green[256] = {}, blue[256] = {}, gray[256] = {};
    long max = 0;
};

class CDemoDoc : public CDocument {
    Q_OBJECT
public:
    explicit CDemoDoc(CAppServices& services);
    ~CDemoDoc() override;

    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdUI(CCmdUI& cmdUI) override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const CString& path) override;
    bool OnSaveDocument(const CString& path) override;
    // Save As: an empty path asks for a name.
    bool DoSave(const CString& path, bool replace = true) override;

    // Text after the last dot of the file-name part; "" when there is none.
    static CString FindExtension(const CString& name);
    // Image type of a lower-case extension; 0 (let the kit recognise it) otherwise.
    static int FindType(const CString& ext);

    CAppServices& Services() const { return m_services; }

    // A source of count > 1 frames whose first frame has opened: asks "File
    // with %d images. Read all?" and on OK opens frames 2..count as documents
    // of tmpl titled "name (n)". decodeFrame(i) gives frame i, or null when
    // it could not be read (and the user was told).
    using FrameDecoder = std::function<std::unique_ptr<CFaceImage>(int frame)>;
    static void OfferFurtherFrames(CDocTemplate* tmpl, int count, const CString& name,
                                   const FrameDecoder& decodeFrame);

    // Takes an undo step of the current picture; false when none was stored.
    bool SubmitUndo();
    // false: start the stopwatch; true: stop it and set the elapsed time.
    void MeasureTime(bool stop);
    float GetElapsed() const { return m_fElapsed; }
    void SetElapsed(float seconds) { m_fElapsed = seconds; }
    // Panes 4 (size and depth), 3 (file type) and 2 (elapsed time).
    void UpdateStatusBar();

    // Gives the document a new picture (commands that make picture windows).
    void SetPicture(std::unique_ptr<CFaceImage> picture);
    const CFaceImage* GetPicture() const { return m_pImage.get(); }
    CFaceImage* GetPicture() { return m_pImage.get(); }
    bool HasPicture() const { return m_pImage && m_pImage->IsValid(); }

    // --- jobs --------------------------------------------------------------
    bool IsWorkerRunning() const { return m_processJob.IsRunning() || m_detector.IsDetecting(); }
    // The rule that enables every command that reads or changes the picture.
    bool CanChangePicture() const { return HasPicture() && !IsWorkerRunning(); }
    // The enabling of an image command: the rule and the row's own condition.
    bool CanRun(const ImageOperation& op) const;
    // Carries out an image command (any row; the table's rows are the
    // document's commands). A job works on a copy of the picture, which
    // becomes the picture when it is done; pane 2 shows the kit's progress
    // meanwhile, and a close makes the kit give up.
    void RunOperation(const ImageOperation& op);
    // The parameters p0..p4 and the id of the last command run.
    const OpParams& GetParams() const { return m_nParam; }
    void SetParams(const OpParams& params) { m_nParam = params; }
    // After a job's result was taken: finishes a close that waited for it.
    void OnJobEnded();
    // A job changed what the views show: refresh them and the status bar.
    void RefreshAfterWork();

    // --- views -----------------------------------------------------------
    // The picture or the zoom changed: views resize their scroll area, fit
    // their frame and recompute the histograms (pictureChanged). Redraw only
    // repaints (displayChanged).
    void RefreshViews() { emit pictureChanged(); }
    void RedrawViews() { emit displayChanged(); }
    // The picture as the views paint it, retaken when the picture changed.
    const QImage& GetSnapshot() const { return m_snapshot; }
    void RefreshSnapshot();
    // Fills the four histograms from the picture; false without one.
    bool ComputeHistograms();
    const PictureHistograms& GetHistograms() const { return m_hist; }
    void DropHistograms() { m_hist.max = 0; }
    // Pointer readout of pane 0 for picture pixel (x, y), rows from the top.
    CString PixelReadout(int x, int y) const;

    float GetZoom() const { return m_fZoom; }
    void SetZoom(float zoom) { m_fZoom = zoom; }
    bool IsStretched() const { return m_bStretch; }
    bool IsSmooth() const { return m_bSmooth; }
    // The view's mouse tool: 0 pan, 1 select, 2 zoom, 3 text, 4 tracker, -1 none.
    int GetToolMode() const { return m_nToolMode; }
    void SetToolMode(int mode) { m_nToolMode = mode; }
    SelectionOutline& Outline() { return *m_pOutline; }
    const SelectionOutline& Outline() const { return *m_pOutline; }
    // The transparent-colour pick is armed: the view's next left click takes it.
    bool IsPickingTransparency() const { return m_bPickTransparency; }
    void SetPickTransparency(bool armed) { m_bPickTransparency = armed; }
    // The view's left click at picture pixel (x, y), rows from the top, while
    // the pick is armed: disarms it and, inside the picture, makes that
    // pixel's index and colour the transparent ones.
    void PickTransparentColour(long x, long y);
    // The text tool's click: stamps the text of the text-tool settings with
    // its top at (x, y), rows from the top, after an undo step.
    void StampText(long x, long y);
    // The camera data of the JPEG file the picture was read from.
    const CFaceImageJPG::EXIFINFO& GetExif() const { return m_exif; }

    // --- faces (the detection host keeps them) -------------------------------
    CDetectorHost& Detector() { return m_detector; }
    const CDetectorHost& Detector() const { return m_detector; }
    // Face i scaled by the zoom (cut toward zero); empty when i is no index.
    CRect GetFaceRect(int i) const { return m_detector.GetFaceRect(i, m_fZoom); }
    // The first face whose zoomed rectangle holds the zoomed point; it becomes the selected face.
    int HitTestFace(CPoint point) { return m_detector.HitTestFace(point, m_fZoom); }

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
    void OnToolText();

signals:
    void pictureChanged();
    void displayChanged();
    // A job's progress in percent, every 333 ms while it runs.
    void progress(int percent);

protected:
    bool IsBusy() const override { return IsWorkerRunning(); }
    void StopWork() override;

private:
    void RegisterCommands();
    void OnUpdateUndo(CCmdUI& cmdUI) const;
    // before: the picture's size when the command started.
    void FinishOperation(const ImageOperation& op, std::shared_ptr<CFaceImage> changed, OpRun run, double seconds,
                         CSize before);
    CSize PictureSize() const;
    // The pixels moved: the picture gets a new layout, and faces found in the
    // old one are dropped.
    void NewLayout();
    // After undo or redo: faces stay only when the picture that came back has
    // the layout they were found in.
    void ShowStep(unsigned layoutBefore);
    // The outline frames the picture's selection or goes with it.
    void FitOutline(const ImageOperation& op, const OpRun& run);
    void OpenNewWindows(std::vector<NewPicture> windows, OpNumbering numbering);
    void ShowProgress();
    void ApplyZoom(float zoom, const char* paneFormat);

    CAppServices& m_services;
    CDetectorHost m_detector;
    std::unique_ptr<CFaceImage> m_pImage;
    OpParams m_nParam{};
    unsigned m_nCommand = 0;
    std::unique_ptr<SelectionOutline> m_pOutline = std::make_unique<SelectionOutline>();
    int m_nToolMode = 0;
    PictureHistograms m_hist;
    bool m_bStretch = false;
    bool m_bSmooth = false;
    float m_fZoom = 1.0f;
    bool m_bPickTransparency = false;
    CFaceImageJPG::EXIFINFO m_exif;
    float m_fElapsed = 0;
    CJobSlot m_processJob;
    // The running job's copy of the picture: its progress is shown and a
    // close sets its cancel value; both are atomic in the kit.
    std::shared_ptr<CFaceImage> m_pWorking;
    QTimer m_progressTimer;
    CUndoRing<CFaceImage> m_undo;
    // The outline of each step, in step with the pictures: undo brings back
    // the outline that framed the picture's selection.
    CUndoRing<SelectionOutline> m_outlineUndo;
    // The picture's layout: a new number whenever its pixels move or its size
    // changes, kept with each step as the outline is, so undo and redo know
    // whether the faces still frame what they were found on.
    std::unique_ptr<unsigned> m_pLayout = std::make_unique<unsigned>(0);
    unsigned m_nLastLayout = 0;
    CUndoRing<unsigned> m_layoutUndo;
    std::chrono::steady_clock::time_point m_liStart;
    std::chrono::steady_clock::time_point m_liStop;
    QImage m_snapshot;
};
