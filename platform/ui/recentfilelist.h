// The recent-file list: most recent first, kept in the profile section
// "Recent File List" as File1..FileN, shown as numbered items of the File menu.
#pragma once

#include "platform/base/cstring.h"

#include <vector>

class QMenu;
class QSettings;

class CRecentFileList {
public:
    explicit CRecentFileList(int size) : m_nSize(size) {}

    void Add(const CString& path);
    void Remove(int index);
    int GetSize() const { return m_nSize; }
    const std::vector<CString>& Entries() const { return m_files; }

    void ReadList(QSettings& profile);
    void WriteList(QSettings& profile) const;

    // Replaces the items after the first recent-file item of popup.
    void UpdateMenu(QMenu* popup) const;

private:
    int m_nSize;
    std::vector<CString> m_files;
};
