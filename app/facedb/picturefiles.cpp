#include "app/facedb/picturefiles.h"

#include "platform/image/faceimage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

CPictureFiles::CPictureFiles(CString folder) : m_folder(std::move(folder)) {}

CPictureFiles::~CPictureFiles()
{
    if (!m_bDone) Restore();
}

bool CPictureFiles::Fail(const CString& what)
{
    m_strError = what;
    return false;
}

bool CPictureFiles::MakeTemp(CString& path)
{
    std::string pattern = (m_folder + ".facedb-XXXXXX").str();
    const int fd = mkstemp(pattern.data());
    if (fd < 0) return Fail("cannot create a file in " + m_folder + ": " + strerror(errno));
    ::close(fd);
    path = CString(pattern);
    return true;
}

bool CPictureFiles::StagePicture(const CFaceImage& picture, const CString& name)
{
    CString temp;
    if (!MakeTemp(temp)) return false;
    m_staged.push_back({temp, name});
    // Save is not const: it records its error on the picture.
    CFaceImage copy(picture);
    if (!copy.Save(temp, FORMAT_JPG)) return Fail("cannot write the picture " + name + ": " + copy.GetLastError());
    return true;
}

bool CPictureFiles::StageCopy(const CString& source, const CString& name)
{
    CString temp;
    if (!MakeTemp(temp)) return false;
    m_staged.push_back({temp, name});
    std::ifstream in((m_folder + source).str(), std::ios::binary);
    std::ofstream out(temp.str(), std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    out.close();
    if (!in || !out) return Fail("cannot copy the picture " + source + " to " + name);
    return true;
}

void CPictureFiles::Remove(const CString& name) { m_removed.push_back(name); }

bool CPictureFiles::MoveAside(const CString& name)
{
    const CString path = m_folder + name;
    if (access(path, F_OK) != 0) return true;
    CString aside;
    if (!MakeTemp(aside)) return false;
    if (std::rename(path, aside) != 0) {
        unlink(aside);
        return Fail("cannot move " + path + ": " + strerror(errno));
    }
    m_moves.push_back({path, aside});
    m_aside.push_back(aside);
    return AfterMove();
}

bool CPictureFiles::AfterMove()
{
    if (m_moves.size() == 1 && m_afterFirstMove && !m_afterFirstMove()) return Fail("stopped by the test hook");
    return true;
}

bool CPictureFiles::Apply()
{
    for (const Staged& staged : m_staged) {
        if (!MoveAside(staged.name)) return false;
        const CString target = m_folder + staged.name;
        if (std::rename(staged.temp, target) != 0) return Fail("cannot write " + target + ": " + strerror(errno));
        m_moves.push_back({staged.temp, target});
        if (!AfterMove()) return false;
    }
    for (const CString& name : m_removed) {
        bool stillUsed = false;
        for (const Staged& staged : m_staged) stillUsed = stillUsed || staged.name == name;
        if (!stillUsed && !MoveAside(name)) return false;
    }
    return true;
}

void CPictureFiles::Restore()
{
    for (auto move = m_moves.rbegin(); move != m_moves.rend(); ++move) std::rename(move->to, move->from);
    m_moves.clear();
    m_aside.clear();
    for (const Staged& staged : m_staged) unlink(staged.temp);
    m_staged.clear();
    m_bDone = true;
}

void CPictureFiles::Finish()
{
    for (const CString& aside : m_aside) unlink(aside);
    m_moves.clear();
    m_aside.clear();
    m_staged.clear();
    m_bDone = true;
}
