/*
 * Writes the browse page of all stored faces into a fresh temporary folder on the first update,
 * then shows it from there. The destructor removes the page file and then the folder.
 */
#include "app/facedb/facebrowview.h"

#include "app/facedb/facebrowpage.h"
#include "platform/ui/msgbox.h"

#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

CFaceBrowView::~CFaceBrowView()
{
    // The file is unlinked first because rmdir only removes an empty folder.
    if (!m_strPage.IsEmpty()) unlink(m_strPage);
    if (!m_strFolder.IsEmpty()) rmdir(m_strFolder);
}

void CFaceBrowView::OnInitialUpdate()
{
    CView::OnInitialUpdate();
    CFaceStore store;
    std::vector<FacePicRow> rows;
    // Passing an empty name selects no single person, so the page lists every stored sample.
    if (!store.ReadPicRows(CString(), rows)) {
        AfxMessageBox(store.GetLastError(), MB_ICONERROR);
        return;
    }
    const CString page = BuildFaceBrowsePage(rows);

    // Uses TMPDIR when it is set and non-empty, otherwise /tmp. mkdtemp replaces the six X
    // characters with a unique suffix and creates the folder with owner-only permissions.
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/orvane-browse-XXXXXX";
    // If mkdtemp fails, m_strFolder stays empty and the destructor removes nothing.
    if (!mkdtemp(pattern.data())) return;
    m_strFolder = CString(pattern);
    const CString path = m_strFolder + "/faceDB.html";
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return;
    // Writes GetLength bytes, which is the text without its terminator. A short write or a failed
    // close deletes the partial file and leaves m_strPage empty.
    const bool written = std::fwrite(page.GetString(), 1, page.GetLength(), file) == static_cast<size_t>(page.GetLength());
    if (std::fclose(file) != 0 || !written) {
        unlink(path);
        return;
    }
    m_strPage = path;
    // The path is kept and the page loaded only after a complete write.
    setSource(QUrl::fromLocalFile(QString::fromUtf8(path.GetString())));
}
