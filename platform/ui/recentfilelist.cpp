/*
 * Keeps the recent-file list most recent first, capped at m_nSize, stores it in the profile, and
 * mirrors it into the File menu. Add moves an existing path to the front, and ReadList and
 * WriteList use keys numbered from File1 in one group. UpdateMenu keeps the popup's first
 * recent-file item as an anchor and rebuilds the items after it on every call.
 */
#include "platform/ui/recentfilelist.h"

#include "platform/ui/menubuild.h"
#include "platform/ui/stdcmdids.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>

namespace {
const char* const kSection = "Recent File List";
}

void CRecentFileList::Add(const CString& path)
{
    if (path.IsEmpty())
        return;
    // Paths are compared as exact strings, and only the first match is removed before the path
    // goes to the front.
    for (size_t i = 0; i < m_files.size(); ++i)
        if (m_files[i] == path) {
            m_files.erase(m_files.begin() + i);
            break;
        }
    m_files.insert(m_files.begin(), path);
    // With a size of 4 and four entries, adding a new path makes five, and the oldest is cut off.
    if (static_cast<int>(m_files.size()) > m_nSize)
        m_files.resize(m_nSize);
}

void CRecentFileList::Remove(int index)
{
    if (index >= 0 && index < static_cast<int>(m_files.size()))
        m_files.erase(m_files.begin() + index);
}

void CRecentFileList::ReadList(QSettings& profile)
{
    m_files.clear();
    profile.beginGroup(kSection);
    // Keys File1 up to File<m_nSize> are read. Missing or empty ones are skipped, so gaps close
    // up.
    for (int i = 1; i <= m_nSize; ++i) {
        QString f = profile.value(QString("File%1").arg(i)).toString();
        if (!f.isEmpty())
            m_files.emplace_back(f.toStdString());
    }
    profile.endGroup();
}

void CRecentFileList::WriteList(QSettings& profile) const
{
    // The whole section is cleared first, so keys beyond the current count left by a longer list
    // do not survive.
    profile.remove(kSection);
    profile.beginGroup(kSection);
    for (size_t i = 0; i < m_files.size(); ++i)
        profile.setValue(QString("File%1").arg(i + 1), QString::fromUtf8(m_files[i].GetString()));
    profile.endGroup();
}

void CRecentFileList::UpdateMenu(QMenu* popup) const
{
    QAction* first = nullptr;
    // actions() returns a copy, so deleting entries while looping is allowed; a deleted action
    // leaves the popup.
    for (QAction* a : popup->actions()) {
        unsigned id = CommandIdOf(a);
        if (id == ID_FILE_MRU_FILE1)
            first = a;
        else if (id > ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST)
            delete a;
    }
    if (!first)
        return;
    // With no files the anchor stays as a placeholder item.
    if (m_files.empty()) {
        first->setText("最近文件");
        first->setData(QString());
        return;
    }
    // Items keep their command ids; the app's handler opens entry id - first.
    QList<QAction*> all = popup->actions();
    QAction* before = nullptr;
    int at = all.indexOf(first);
    // New items go before the entry that follows the anchor. With none, before stays null and
    // insertAction appends at the end.
    if (at + 1 < all.size())
        before = all[at + 1];
    for (size_t i = 0; i < m_files.size(); ++i) {
        // Item 0 reads "&1 " followed by the file name only, and its digit serves as the mnemonic.
        QString text = QString("&%1 %2").arg(i + 1).arg(QFileInfo(QString::fromUtf8(m_files[i].GetString())).fileName());
        if (i == 0) {
            first->setText(text);
            continue;
        }
        // Item appends at the end, so the action is moved. Each one goes before the same entry,
        // which keeps the order anchor, 2, 3, then the rest.
        QAction* a = MenuBuild::Item(popup, ID_FILE_MRU_FILE1 + static_cast<unsigned>(i), text);
        popup->removeAction(a);
        popup->insertAction(before, a);
    }
}
