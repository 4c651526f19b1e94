// CImageFileDialog: the open and save dialog for picture files, with a
// preview pane that shows the selected file scaled into it together with its
// width, height, colour count and file size. The preview box's state lasts for
// the rest of the run.
#pragma once

#include "platform/base/cstring.h"

#include <QFileDialog>

#include <functional>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;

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

    // IDOK or IDCANCEL.
    int DoModal();
    CString GetPathName() const;

    // The preview pane's parts, for the tests.
    QCheckBox* PreviewBox() const { return m_pPreviewBox; }
    CPreviewPane* Pane() const { return m_pPane; }
    CString InfoLine(int line) const;
    // The selection changed to path (the pane follows the selection).
    void OnSelectionChanged(const QString& path);

    // Tests answer the modal dialog in place of the user.
    using ModalHook = std::function<int(CImageFileDialog& dialog)>;
    static ModalHook SetModalHook(ModalHook hook);

    // The preview box state, shared by all dialogs of the run.
    static bool s_bPreview;

private:
    void OnPreviewClicked(bool checked);
    void ReleasePreview();
    void SetInfoLines(const CString& width, const CString& height, const CString& colours, const CString& size);

    std::vector<QString> m_filters;
    CPreviewPane* m_pPane = nullptr;
    QCheckBox* m_pPreviewBox = nullptr;
    QLabel* m_pInfo[4] = {};
};

// The image file prompt of File Open and Save As: preselects *type (BMP when
// null or 0), and on OK stores the type of the filter that was active (-1 for
// "Supported files"). True exactly when the user pressed OK.
bool PromptForImageFileName(CString& fileName, unsigned titleId, unsigned flags, bool open, int* type);

// The face windows' picture prompt (the database's "添加", the recognition
// window's "打开"): the same dialog with its preview, for an existing face
// picture. True exactly when the user pressed OK.
bool PromptForFacePicture(CString& path, QWidget* parent);
