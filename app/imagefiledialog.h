// CImageFileDialog: the open and save dialog for picture files, with a
// preview pane that shows the selected file scaled into it together with its
// width, height, colour count and file size. The preview box's state lasts for
// the rest of the run.
//
// Previews are decoded as jobs, one at a time, so a huge or slow file never
// holds the dialog: a selection made meanwhile waits (replacing any earlier
// waiting one), and a result the user has moved on from is dropped.
#pragma once

#include "platform/base/cstring.h"
#include "platform/ui/jobrunner.h"

#include <QFileDialog>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
struct PreviewResult;

// The pane that shows the preview picture, fitted and centred.
class CPreviewPane : public QWidget {
    Q_OBJECT
public:
    explicit CPreviewPane(QWidget* parent = nullptr);
    // Whether a preview bitmap exists now.
    static bool HasBitmap();

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Flags of the file dialogs (the values of the system dialog they stand for).
enum : unsigned {
    OFN_OVERWRITEPROMPT = 0x2,
    OFN_HIDEREADONLY = 0x4,
    OFN_PATHMUSTEXIST = 0x800,
    OFN_FILEMUSTEXIST = 0x1000,
};

class CImageFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // filter: "text|patterns|text|patterns||" as the framework writes it;
    // empty gives the single entry "所有文件 (*.*)".
    CImageFileDialog(bool open, const CString& defaultExt = CString(), const CString& fileName = CString(),
                     unsigned flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const CString& filter = CString(),
                     QWidget* parent = nullptr);
    ~CImageFileDialog() override;

    // Replaces the type list with (description, "*.a;*.b") pairs.
    void SetFilters(const std::vector<std::pair<CString, CString>>& filters);
    // The type list entry shown, counted from 1.
    void SetFilterIndex(int index);
    int GetFilterIndex() const;
    int GetFilterCount() const { return static_cast<int>(m_filters.size()); }

    // The runner of the preview jobs; without one the pane stays empty.
    void SetPreviewJobs(CJobRunner* jobs) { m_pJobs = jobs; }

    // IDOK or IDCANCEL.
    int DoModal();
    CString GetPathName() const;

    // The preview pane's parts, for the tests.
    QCheckBox* PreviewBox() const { return m_pPreviewBox; }
    CPreviewPane* Pane() const { return m_pPane; }
    CString InfoLine(int line) const;
    // The selection changed to path (the pane follows the selection once
    // its preview is decoded).
    void OnSelectionChanged(const QString& path);
    // A preview is being decoded or waits for its turn.
    bool IsPreviewPending() const { return m_previewJob.IsRunning() || m_bPreviewWaiting; }

    // Tests answer the modal dialog in place of the user.
    using ModalHook = std::function<int(CImageFileDialog& dialog)>;
    static ModalHook SetModalHook(ModalHook hook);

    // The preview box state, shared by all dialogs of the run.
    static bool s_bPreview;

private:
    void OnPreviewClicked(bool checked);
    // Drops the bitmap and whatever preview is on its way.
    void ReleasePreview();
    void StartPreviewJob();
    void OnPreviewReady(unsigned generation, PreviewResult result);
    void SetInfoLines(const CString& width, const CString& height, const CString& colours, const CString& size);

    std::vector<QString> m_filters;
    CPreviewPane* m_pPane = nullptr;
    QCheckBox* m_pPreviewBox = nullptr;
    QLabel* m_pInfo[4] = {};
    CJobRunner* m_pJobs = nullptr;
    CJobSlot m_previewJob;
    QString m_previewPath;        // the selection waiting for its preview
    bool m_bPreviewWaiting = false;
    unsigned m_nGeneration = 0;   // counts releases: older results are stale
};

// The image file prompt of File Open and Save As: preselects *type (BMP when
// null or 0), and on OK stores the type of the filter that was active (-1 for
// "Supported files"). True exactly when the user pressed OK. The preview is
// decoded by jobs of previewJobs.
bool PromptForImageFileName(CString& fileName, unsigned titleId, unsigned flags, bool open, int* type,
                            CJobRunner& previewJobs);

// The face windows' picture prompt (the database's "添加", the recognition
// window's "打开"): the same dialog, for an existing face picture, its preview
// decoded by jobs of previewJobs (none without). True exactly when the user
// pressed OK.
bool PromptForFacePicture(CString& path, QWidget* parent, CJobRunner* previewJobs);
