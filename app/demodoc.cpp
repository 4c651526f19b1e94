/*
 * Implements the picture document: opening and saving image files by their extension, the command
 * table built from the image operation rows with their enabling rules, undo and redo kept in three
 * rings that move together (picture, outline, layout), zoom and display toggles, and the status
 * panes. An operation either runs on the UI thread under a wait cursor or as a job on a full copy
 * of the picture. FinishOperation applies both kinds of result on the UI thread. A 333 ms timer
 * emits the copy's progress while a job runs. Views learn of changes only through the
 * pictureChanged and displayChanged signals.
 */
#include "app/demodoc.h"

#include "app/commandids.h"
#include "app/dialogs/textdlg.h"
#include "app/imagefiledialog.h"
#include "app/imagetypes.h"
#include "app/safesave.h"
#include "app/services/appservices.h"
#include "app/textstamp.h"
#include "app/zoomsteps.h"
#include "platform/base/stopwatch.h"
#include "platform/image/qtconvert.h"
#include "platform/ui/cmdui.h"
#include "platform/ui/doctemplate.h"
#include "platform/ui/msgbox.h"

#include <QApplication>

#include <cstdio>
#include <exception>

namespace {

// The wait cursor while a command works on the UI thread, however it ends.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted so that one push of the override cursor is never restored twice.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Decodes only the EXIF block, with a fresh JPEG reader; when fopen fails nothing is decoded and
// the untouched reader's EXIF info is returned.
CFaceImageJPG::EXIFINFO ReadExif(const CString& path)
{
    CFaceImageJPG reader;
    if (std::FILE* file = std::fopen(path.GetString(), "rb")) {
        reader.DecodeExif(file);
        std::fclose(file);
    }
    return reader.GetExifInfo();
}

// The progress signal fires about three times a second while a job runs.
constexpr int kProgressPeriodMs = 333;

// Lookup is by exact match and the first row wins; several extensions may share one type, as jpg
// and jpeg do.
struct ExtensionType {
    const char* ext;
    int type;
};
// "cur" is left to the kit's own recognition (type 0).
constexpr ExtensionType kExtensionTypes[] = {
    {"bmp", FORMAT_BMP}, {"gif", FORMAT_GIF}, {"jpg", FORMAT_JPG}, {"jpeg", FORMAT_JPG}, {"png", FORMAT_PNG},
    {"ico", FORMAT_ICO}, {"tif", FORMAT_TIF}, {"tiff", FORMAT_TIF}, {"tga", FORMAT_TGA}, {"pcx", FORMAT_PCX},
    {"wbmp", FORMAT_WBMP}, {"wmf", FORMAT_WMF}, {"emf", FORMAT_WMF}, {"jp2", FORMAT_JP2}, {"j2k", FORMAT_JP2},
    {"jpc", FORMAT_JPC}, {"j2c", FORMAT_JPC}, {"pgx", FORMAT_PGX}, {"pnm", FORMAT_PNM}, {"pgm", FORMAT_PNM},
    {"ppm", FORMAT_PNM}, {"ras", FORMAT_RAS},
};

// Everything after the last '/', or the whole path when there is none; "a/b/c.png" gives "c.png".
CString FileNamePart(const CString& path)
{
    int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

std::unique_ptr<CFaceImage> FullCopy(const CFaceImage& picture)
{
    auto copy = std::make_unique<CFaceImage>(picture, true, true, true);
    if (!copy->IsValid()) return nullptr;
    return copy;
}

// Lower-cased so that FindType's exact match finds "JPG" as "jpg".
CString LowerExtension(const CString& path)
{
    CString ext = CDemoDoc::FindExtension(path);
    ext.MakeLower();
    return ext;
}

} // namespace

// The progress timer is only given its period and slot here; RunOperation starts it when a job
// begins.
CDemoDoc::CDemoDoc(CAppServices& services) : m_services(services), m_detector(services, *this)
{
    RegisterCommands();
    m_progressTimer.setInterval(kProgressPeriodMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &CDemoDoc::ShowProgress);
    m_detector.LoadDetector(0);
}

// Jobs hold copies of what they use, so nothing here waits for one.
CDemoDoc::~CDemoDoc() = default;

// The document's own command table is asked first; the detector host sees only ids the document
// did not handle.
bool CDemoDoc::OnCmdMsg(unsigned id)
{
    return CDocument::OnCmdMsg(id) || m_detector.OnCmdMsg(id);
}

// The same order as OnCmdMsg, so a command and its enabling come from one place.
bool CDemoDoc::OnUpdateCmdUI(CCmdUI& cmdUI)
{
    return CDocument::OnUpdateCmdUI(cmdUI) || m_detector.OnUpdateCmdUI(cmdUI);
}

void CDemoDoc::RegisterCommands()
{
    // Each operation row becomes one command, enabled through CanRun.
    for (const ImageOperation& op : ImageOperations())
        OnCommand(op.id, [this, &op] { RunOperation(op); }, [this, &op](CCmdUI& ui) { ui.Enable(CanRun(op)); });
    auto pictureRule = [this](CCmdUI& ui) { ui.Enable(CanChangePicture()); };
    // Plain Save is kept disabled; saving goes through Save As, which follows the picture rule.
    OnUpdate(ID_FILE_SAVE, [](CCmdUI& ui) { ui.Enable(false); });
    OnUpdate(ID_FILE_SAVE_AS, pictureRule);
    OnCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); }, [this](CCmdUI& ui) { OnUpdateUndo(ui); });
    OnCommand(ID_EDIT_REDO, [this] { OnEditRedo(); },
              [this](CCmdUI& ui) { ui.Enable(CanChangePicture() && m_undo.CanRedo()); });
    OnCommand(ID_STRETCH_MODE, [this] { OnStretchMode(); }, [this](CCmdUI& ui) { ui.SetCheck(m_bStretch); });
    OnCommand(ID_SMOOTH, [this] { OnSmooth(); }, [this](CCmdUI& ui) { ui.SetCheck(m_bSmooth); });
    OnCommand(ID_ZOOM_IN, [this] { OnZoomIn(); },
              [this](CCmdUI& ui) { ui.Enable(!m_bStretch && m_fZoom < ZoomSteps::kMax); });
    OnCommand(ID_ZOOM_OUT, [this] { OnZoomOut(); },
              [this](CCmdUI& ui) { ui.Enable(!m_bStretch && m_fZoom > ZoomSteps::kMin); });
    OnCommand(ID_ZOOM_NORMAL, [this] { OnZoomNormal(); },
              [this](CCmdUI& ui) { ui.Enable(!m_bStretch && m_fZoom != 1.0f); });

    // Text mode 3 is set only after the text dialog is accepted (OnToolText), so text has no entry
    // in the table below.
    OnCommand(ID_TOOL_TEXT, [this] { OnToolText(); }, [this](CCmdUI& ui) { ui.SetCheck(m_nToolMode == 3); });
    OnCommand(ID_SET_TRANSPARENCY, [this] { if (CanChangePicture()) m_bPickTransparency = true; }, pictureRule);
    const std::pair<unsigned, int> tools[] = {
        {ID_TOOL_MOVE, 0}, {ID_TOOL_SELECT, 1}, {ID_TOOL_ZOOM, 2}, {ID_TOOL_TRACKER, 4}};
    // mode = mode copies the structured binding, because a structured binding cannot be captured
    // directly before C++20.
    for (auto [id, mode] : tools)
        OnCommand(id, [this, mode = mode] { m_nToolMode = mode; },
                  [this, mode = mode](CCmdUI& ui) { ui.SetCheck(m_nToolMode == mode); });
}

void CDemoDoc::OnUpdateUndo(CCmdUI& ui) const
{
    ui.Enable(CanChangePicture() && m_undo.CanUndo());
    CString text;
    // With Level() at 3, the menu reads "Undo (3)\tCtrl+Z".
    text.Format("Undo (%d)\tCtrl+Z", m_undo.Level());
    ui.SetText(text);
}

bool CDemoDoc::OnNewDocument()
{
    // A refusal from the base class is passed on; otherwise the picture is dropped and HasPicture
    // becomes false.
    if (!CDocument::OnNewDocument()) return false;
    m_pImage.reset();
    return true;
}

CString CDemoDoc::FindExtension(const CString& name)
{
    CString file = FileNamePart(name);
    // Only the file-name part is searched: "photo.v2.JPG" gives "JPG", and "dir.d/file" gives "".
    int dot = file.ReverseFind('.');
    return dot < 0 ? CString() : file.Mid(dot + 1);
}

int CDemoDoc::FindType(const CString& ext)
{
    // Anything outside the table gives FORMAT_UNKNOWN, "cur" and upper-case text included.
    for (const ExtensionType& e : kExtensionTypes)
        if (ext == e.ext) return e.type;
    return FORMAT_UNKNOWN;
}

bool CDemoDoc::OnOpenDocument(const CString& path)
{
    // A name without a known extension is still a picture the kit may know.
    const int type = FindType(LowerExtension(path));
    // The stopwatch brackets only the decode, so pane 2 shows the load time.
    MeasureTime(false);
    auto picture = std::make_unique<CFaceImage>(path.GetString(), type);
    MeasureTime(true);
    // A failed decode keeps the previous picture and shows the kit's error.
    if (!picture->IsValid()) {
        AfxMessageBox(picture->GetLastError());
        return false;
    }
    m_pImage = std::move(picture);
    // EXIF is read from the file a second time, only for JPEG pictures; any other type resets it
    // to a value-initialised record.
    m_exif = m_pImage->GetType() == FORMAT_JPG ? ReadExif(path) : CFaceImageJPG::EXIFINFO{};
    UpdateStatusBar();
    RefreshViews();

    // The further frames are documents of this one's own (the image) template.
    OfferFurtherFrames(GetDocTemplate(), m_pImage->GetNumFrames(), FileNamePart(path),
                       [&path, type](int frame) -> std::unique_ptr<CFaceImage> {
                           // Each further frame is a fresh decode with the frame chosen before
                           // Load. Capturing path by reference holds because OfferFurtherFrames
                           // calls the decoder before it returns.
                           auto picture = std::make_unique<CFaceImage>();
                           picture->SetFrame(frame);
                           if (picture->Load(path.GetString(), type)) return picture;
                           AfxMessageBox(picture->GetLastError());
                           return nullptr;
                       });
    return true;
}

void CDemoDoc::OfferFurtherFrames(CDocTemplate* tmpl, int count, const CString& name,
                                  const FrameDecoder& decodeFrame)
{
    // With no template, or with a single frame, nothing is asked.
    if (!tmpl || count <= 1) return;
    CString question;
    question.Format("File with %d images. Read all?", count);
    if (AfxMessageBox(question, MB_OKCANCEL) != IDOK) return;
    // Frame 0 is the calling document, so frames 1 to count-1 open; titles count from 2, and frame
    // 1 of "a.gif" becomes "a.gif (2)".
    for (int i = 1; i < count; ++i) {
        std::unique_ptr<CFaceImage> picture = decodeFrame(i);
        // A frame that failed to decode, or a template that made no document, is skipped and the
        // remaining frames still open.
        if (!picture) continue;
        auto* doc = dynamic_cast<CDemoDoc*>(tmpl->OpenDocumentFile(CString()));
        if (!doc) continue;
        doc->SetPicture(std::move(picture));
        CString title;
        title.Format("%s (%d)", name.GetString(), i + 1);
        doc->SetTitle(title);
        doc->RefreshAfterWork();
    }
}

bool CDemoDoc::OnSaveDocument(const CString& path)
{
    if (!HasPicture()) return false;
    // The type comes from the target name and not from the picture, so a JPEG picture saved as
    // "x.png" is written as PNG.
    const int type = FindType(LowerExtension(path));
    if (type == FORMAT_UNKNOWN || !ImageTypes::CanSaveType(type)) {
        CString text;
        text.Format("%s: the file name has no extension of a picture type that can be written.\n"
                    "The picture was not saved.",
                    FileNamePart(path).GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Only a notice: a GIF deeper than 8 bits is still written.
    if (type == FORMAT_GIF && m_pImage->GetBpp() > 8)
        AfxMessageBox("The image will be saved as a true color GIF!\nThis is ok for this program, but not for many "
                      "other programs.\nFor better compatibility, please use DecreaseBpp to 8 bits or less.",
                      MB_OK | MB_ICONINFORMATION);

    MeasureTime(false);
    CString error;
    // Failure is reported through error; the status bar updates either way, so pane 2 shows the
    // save time.
    const bool saved = SaveReplacing(*m_pImage, path, type, error);
    MeasureTime(true);
    UpdateStatusBar();
    if (!saved) {
        AfxMessageBox(error);
        return false;
    }
    return true;
}

bool CDemoDoc::DoSave(const CString& path, bool replace)
{
    if (!HasPicture()) return false;
    // The flag is remembered so that a copy save (replace false) leaves it unchanged, while
    // replace renames the document.
    const bool modified = IsModified();
    CString name = path;
    int type = m_pImage->GetType();
    // A given path with a savable picture type skips the dialog. Otherwise the proposal is the
    // document's path or, for an unsaved document on Save As, its title plus the type's default
    // extension: title "Image 3" of a PNG picture proposes "Image 3.png".
    if (name.IsEmpty() || !ImageTypes::CanSaveType(type)) {
        name = GetPathName();
        if (replace && name.IsEmpty()) {
            name = GetTitle();
            // A title holding '#', '%', ';' or a slash is replaced by a fixed name.
            if (name.FindOneOf("#%;/\\") >= 0) name = "UntitledImage";
            CString ext = ImageTypes::DefaultExtensionOfType(type);
            if (type != FORMAT_UNKNOWN && !ext.IsEmpty()) name += "." + ext;
        }
        if (!PromptForImageFileName(name, 0, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, false, &type, m_services.Jobs()))
            return false;
    }

    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(name);
    QApplication::restoreOverrideCursor();
    if (!saved) return false;
    if (replace) SetPathName(name);
    else SetModifiedFlag(modified);
    return true;
}

bool CDemoDoc::SubmitUndo()
{
    // A missing or invalid picture submits null. The outline and layout rings get null whenever no
    // picture step was stored, which keeps the three rings' steps aligned.
    const bool stored = m_undo.Submit(m_pImage && m_pImage->IsValid() ? m_pImage.get() : nullptr, FullCopy);
    m_outlineUndo.Submit(stored ? m_pOutline.get() : nullptr,
                         [](const SelectionOutline& o) { return std::make_unique<SelectionOutline>(o); });
    m_layoutUndo.Submit(stored ? m_pLayout.get() : nullptr,
                        [](unsigned layout) { return std::make_unique<unsigned>(layout); });
    return stored;
}

void CDemoDoc::OnEditUndo()
{
    // The picture ring decides: with nothing to undo, the outline and layout rings stay untouched.
    if (!CanChangePicture() || !m_undo.Undo(m_pImage)) return;
    m_outlineUndo.Undo(m_pOutline);
    // The layout before the step is kept so that ShowStep can compare it with the layout that
    // comes back.
    const unsigned layout = *m_pLayout;
    m_layoutUndo.Undo(m_pLayout);
    ShowStep(layout);
}

void CDemoDoc::OnEditRedo()
{
    if (!CanChangePicture() || !m_undo.Redo(m_pImage)) return;
    m_outlineUndo.Redo(m_pOutline);
    const unsigned layout = *m_pLayout;
    m_layoutUndo.Redo(m_pLayout);
    ShowStep(layout);
}

void CDemoDoc::ShowStep(unsigned layoutBefore)
{
    // Undoing a filter that kept the layout leaves the faces; undoing a rotation that made layout
    // 3 from layout 2 brings back 2 and clears them.
    if (*m_pLayout != layoutBefore) m_detector.SetFaces({});
    RefreshViews();
    UpdateStatusBar();
}

CSize CDemoDoc::PictureSize() const
{
    return HasPicture() ? CSize(m_pImage->GetWidth(), m_pImage->GetHeight()) : CSize();
}

void CDemoDoc::NewLayout()
{
    *m_pLayout = ++m_nLastLayout;
    m_detector.SetFaces({});
}

void CDemoDoc::OnStretchMode()
{
    // A display toggle leaves the picture's size alone, so views only repaint.
    m_bStretch = !m_bStretch;
    RedrawViews();
}

void CDemoDoc::OnSmooth()
{
    m_bSmooth = !m_bSmooth;
    RedrawViews();
}

void CDemoDoc::OnZoomIn()
{
    // ZoomSteps gives the next step. The menu also disables this in stretch mode, but the handler
    // checks only the bound.
    if (m_fZoom < ZoomSteps::kMax) ApplyZoom(ZoomSteps::In(m_fZoom), "%4.0f %%");
}

void CDemoDoc::OnZoomOut()
{
    // One decimal here, none when zooming in.
    if (m_fZoom > ZoomSteps::kMin) ApplyZoom(ZoomSteps::Out(m_fZoom), "%4.1f %%");
}

void CDemoDoc::ApplyZoom(float zoom, const char* paneFormat)
{
    m_fZoom = zoom;
    CString text;
    // Zoom 1.5 with "%4.0f %%" shows " 150 %"; zoom 0.5 with "%4.1f %%" shows "50.0 %".
    text.Format(paneFormat, m_fZoom * 100);
    m_services.SetStatusPane(2, text);
    RefreshViews();
}

void CDemoDoc::OnZoomNormal()
{
    // Unlike the step commands, this reset leaves pane 2 unchanged.
    m_fZoom = 1.0f;
    RefreshViews();
}

void CDemoDoc::MeasureTime(bool stop)
{
    if (!stop) {
        m_liStart = std::chrono::steady_clock::now();
        return;
    }
    m_liStop = std::chrono::steady_clock::now();
    // The steady clock is used, so changes to the system clock during the measurement do not skew
    // it.
    m_fElapsed = std::chrono::duration<float>(m_liStop - m_liStart).count();
}

void CDemoDoc::UpdateStatusBar()
{
    // Without a picture the panes keep their previous text.
    if (!HasPicture()) return;
    CString text;
    text.Format("(%dx%dx%d)", m_pImage->GetWidth(), m_pImage->GetHeight(), m_pImage->GetBpp());
    m_services.SetStatusPane(4, text);
    // Only the first three characters of the type description go to pane 3.
    m_services.SetStatusPane(3, ImageTypes::DescriptionOfType(m_pImage->GetType()).Left(3));
    text.Format("花费时间(s): %.3f", m_fElapsed);
    m_services.SetStatusPane(2, text);
}

void CDemoDoc::SetPicture(std::unique_ptr<CFaceImage> picture)
{
    // No refresh, undo step or layout change happens here; the callers shown follow with
    // RefreshAfterWork.
    m_pImage = std::move(picture);
}

bool CDemoDoc::CanRun(const ImageOperation& op) const
{
    // A row without its own enable test needs only the document rule.
    return CanChangePicture() && (!op.enable || op.enable(*m_pImage));
}

void CDemoDoc::RunOperation(const ImageOperation& op)
{
    if (!CanRun(op)) return;
    OpRun run;
    run.params = m_nParam;  // parameters a command does not set keep their values
    // The ask step may cancel the command; its parameters are stored only when it goes ahead.
    if (op.ask && !op.ask(*this, run)) return;
    m_nParam = run.params;
    m_nCommand = op.id;
    // The undo step is taken before the run, from the unchanged picture.
    if (op.undoStep) SubmitUndo();
    // The size is recorded so that FinishOperation can tell a resize from a same-size change.
    const CSize before = PictureSize();
    // A UI-thread row changes m_pImage in place, so FinishOperation gets no copy.
    if (op.thread == OpThread::Ui) {
        WaitCursor wait;
        CStopwatch watch;
        op.run(*m_pImage, run);
        FinishOperation(op, nullptr, std::move(run), watch.ElapsedSeconds(), before);
        return;
    }
    m_pWorking = std::make_shared<CFaceImage>(*m_pImage, true, true, true);
    // Progress and cancel start at zero, whatever the copy took over from the picture.
    m_pWorking->SetProgress(0);
    m_pWorking->SetEscape(0);
    // The job captures the copy, the kit call and the run by value, so it reaches nothing of the
    // document.
    auto work = [picture = m_pWorking, kitCall = op.run, run = std::move(run)]() mutable {
        CStopwatch watch;
        // The kit's result is not examined; nothing thrown leaves the job,
        // and the picture stays as the kit left it.
        try {
            kitCall(*picture, run);
        } catch (const std::exception&) {
            // An exception drops the windows the run meant to open, but its result is still taken.
            run.windows.clear();
        }
        // Progress reads 100 at the end, even when the kit gave up early.
        picture->SetProgress(100);
        return std::make_pair(std::move(run), watch.ElapsedSeconds());
    };
    m_services.Jobs().Start(m_processJob, this, std::move(work),
                            [this, op, picture = m_pWorking, before](std::pair<OpRun, double> done) {
                                // This runs on the UI thread. The timer stops and the working copy
                                // is released before the result is applied; a document waiting to
                                // close skips applying it, and OnJobEnded lets that close finish.
                                m_progressTimer.stop();
                                m_pWorking.reset();
                                if (!IsClosePending())
                                    FinishOperation(op, picture, std::move(done.first), done.second, before);
                                OnJobEnded();
                            });
    m_progressTimer.start();
    // The menus re-query their enabling now that a job runs.
    m_services.CommandsChanged();
}

void CDemoDoc::FinishOperation(const ImageOperation& op, std::shared_ptr<CFaceImage> changed, OpRun run,
                               double seconds, CSize before)
{
    // The job's copy moves into a new picture; UI-thread rows pass null because m_pImage already
    // changed.
    if (op.changesPicture && changed) m_pImage = std::make_unique<CFaceImage>(std::move(*changed));
    if (op.timed) m_fElapsed = static_cast<float>(seconds);
    if (op.changesPicture) {
        // A 640x480 picture cropped to 320x240 gets a new layout even when the row does not move
        // pixels, so its faces are dropped.
        if (op.movesPixels || PictureSize() != before) NewLayout();
        FitOutline(op, run);
        RefreshViews();
    }
    UpdateStatusBar();
    OpenNewWindows(std::move(run.windows), op.numbering);
}

void CDemoDoc::FitOutline(const ImageOperation& op, const OpRun& run)
{
    // An invalid selection empties the outline; otherwise a row with moveOutline moves it, and
    // other rows leave it as it is.
    if (!HasPicture() || !m_pImage->SelectionIsValid())
        m_pOutline->count = 0;
    else if (op.moveOutline)
        op.moveOutline(*m_pOutline, *m_pImage, run);
}

void CDemoDoc::OpenNewWindows(std::vector<NewPicture> windows, OpNumbering numbering)
{
    // With SharedNew, all windows of one run share one number, drawn only when there are windows;
    // any other numbering takes one number per window.
    const int shared = numbering == OpNumbering::SharedNew && !windows.empty() ? m_services.NewImageNumber() : 0;
    for (NewPicture& window : windows) {
        const int number = numbering == OpNumbering::SharedNew ? shared : m_services.TakeImageNumber();
        CString title;
        // The row's title is a format whose first conversion takes the number and whose second
        // takes this document's title.
        title.Format(window.title.GetString(), number, GetTitle().GetString());
        m_services.ShowPictureWindow(std::move(window.picture), title);
    }
}

void CDemoDoc::OnToolText()
{
    if (!HasPicture()) return;
    CTextDlg dlg;
    dlg.m_textInfo = m_services.TextInfo();
    // The settings change only on OK; the text mode then makes the view's next click stamp.
    if (dlg.DoModal() != IDOK) return;
    m_services.TextInfo() = dlg.m_textInfo;
    m_nToolMode = 3;
}

void CDemoDoc::StampText(long x, long y)
{
    // A job's result would replace the stamped picture.
    if (!CanChangePicture()) return;
    SubmitUndo();
    CFaceImage::tagTextInfo info;
    ToKitTextInfo(m_services.TextInfo(), info);
    m_pImage->DrawStringEx(x, y, &info, false);
    RefreshViews();
}

void CDemoDoc::PickTransparentColour(long x, long y)
{
    // The pick disarms on every click, including a click outside the picture or while a job runs.
    m_bPickTransparency = false;
    if (!CanChangePicture() || !m_pImage->IsInside(x, y)) return;
    SubmitUndo();
    // The kit counts rows from the bottom: a click on top row 0 of a 100-row picture reads kit row
    // 99.
    const long row = m_pImage->GetHeight() - y - 1;
    m_pImage->SetTransIndex(m_pImage->GetPixelIndex(x, row));
    m_pImage->SetTransColor(m_pImage->GetPixelColor(x, row, true));
    RefreshViews();
}

void CDemoDoc::ShowProgress()
{
    // The kit's progress value is truncated to int.
    if (m_pWorking) emit progress(static_cast<int>(m_pWorking->GetProgress()));
}

void CDemoDoc::StopWork()
{
    // Sets the kit's cancel value on the job's copy; the done callback then skips the result while
    // the close is pending.
    if (m_pWorking) m_pWorking->SetEscape(1);
}

void CDemoDoc::OnJobEnded()
{
    FinishPendingClose();
}

void CDemoDoc::RefreshAfterWork()
{
    RefreshViews();
    UpdateStatusBar();
}

void CDemoDoc::RefreshSnapshot()
{
    m_snapshot = HasPicture() ? ToQImage(*m_pImage) : QImage();
}

bool CDemoDoc::ComputeHistograms()
{
    if (!HasPicture()) return false;
    // Histogram's return becomes max, so a zero return leaves the histograms marked as not
    // computed.
    m_hist.max = m_pImage->Histogram(m_hist.red, m_hist.green, m_hist.blue, m_hist.gray, 0);
    return true;
}

CString CDemoDoc::PixelReadout(int x, int y) const
{
    CString text;
    text.Format("坐标(%d,%d)", x, y);
    if (!HasPicture()) return text;
    // For a 480-row picture, y 0 becomes kit row 479.
    const long row = m_pImage->GetHeight() - 1 - y;
    const RGBQUAD c = m_pImage->GetPixelColor(x, row);
    // The fourth value is alpha when the picture has an alpha channel; otherwise it is the
    // reserved byte of the palette entry at the pixel's index.
    const int fourth = m_pImage->AlphaIsValid() ? m_pImage->AlphaGet(x, row)
                                                : m_pImage->GetPaletteColor(m_pImage->GetPixelIndex(x, row)).rgbReserved;
    text.AppendFormat(" 象素值(%d, %d, %d, %d)", c.rgbRed, c.rgbGreen, c.rgbBlue, fourth);
    return text;
}
