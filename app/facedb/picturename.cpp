/*
 * Builds and checks picture file names of the form "<stem>_<i>.jpg". A person's name becomes a
 * stem with forbidden characters replaced and its byte length capped. ChoosePicPathStem appends
 * "-2", "-3", ... until no other person's picture matches the stem. IsSafePicPath screens stored
 * names before they are joined to the folder path.
 */
#include "app/facedb/picturename.h"

#include <QString>

namespace {

// "_" + the index + ".jpg" + a "-NNNNN" disambiguation stay below this.
constexpr int kMaxStemBytes = 255 - 32;

// True for stem, "_", one or more digits and ".jpg", ignoring case: for stem "Ann", "ann_3.JPG"
// matches, but "Ann_.jpg", "Ann_x.jpg" and "Ann-2_1.jpg" do not.
bool MatchesStem(const CString& picPath, const QString& stem)
{
    const QString path = QString::fromUtf8(picPath.GetString());
    if (!path.startsWith(stem + '_', Qt::CaseInsensitive) || !path.endsWith(".jpg", Qt::CaseInsensitive))
        return false;
    // The digits lie between the "_" and the four-character ".jpg": for "ann_12.jpg" and stem
    // "ann", mid(4, 10-3-5 = 2) gives "12".
    const QString number = path.mid(stem.size() + 1, path.size() - stem.size() - 5);
    if (number.isEmpty()) return false;
    for (const QChar ch : number)
        if (ch < '0' || ch > '9') return false;
    return true;
}

}  // namespace

CString PicPathStem(const CString& name)
{
    CString stem = name;
    for (const char bad : {'\\', '/', ':', '*', '?', '"', '<', '>', '|'}) stem.Replace(bad, '_');
    if (stem.GetLength() > kMaxStemBytes) {
        // The cut backs off over UTF-8 continuation bytes (10xxxxxx), so it never splits a
        // multi-byte character.
        int cut = kMaxStemBytes;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem = stem.Left(cut);
    }
    return stem;
}

CString MakePicPath(const CString& stem, int index)
{
    CString path;
    path.Format("%s_%d.jpg", stem.GetString(), index);
    return path;
}

CString ChoosePicPathStem(const CString& name, const std::vector<CString>& otherPicPaths)
{
    const CString base = PicPathStem(name);
    CString stem = base;
    // The base is tried first, then base-2, base-3, and so on; the first stem that no other
    // picture matches is returned.
    for (int n = 2;; ++n) {
        const QString candidate = QString::fromUtf8(stem.GetString());
        bool taken = false;
        for (const CString& other : otherPicPaths)
            if (MatchesStem(other, candidate)) {
                taken = true;
                break;
            }
        if (!taken) return stem;
        stem.Format("%s-%d", base.GetString(), n);
    }
}

bool IsSafePicPath(const CString& picPath)
{
    if (picPath.IsEmpty() || picPath.Find('/') >= 0 || picPath.Find('\\') >= 0) return false;
    for (const char ch : picPath.view())
        if (ch != '.') return true;
    return false;
}
