/*
 * Opens the face database and walks its picture rows once. Each row's name, picture file and grey
 * values go into a sample snapshot, and the walk stops with an error text at the first row of the
 * wrong size.
 */
#include "app/facedb/recogsampleload.h"

#include "app/facedb/facedbrecordset.h"
#include "app/facedb/facepicset.h"
#include "app/facedb/facestore.h"
#include "platform/image/faceimage.h"
#include "platform/image/qtconvert.h"

QImage ReadSamplePicture(const CString& picPath)
{
    const CString path = CFaceStore::PicturePath(picPath);
    CFaceImage picture;
    if (path.IsEmpty() || !picture.Load(path)) return QImage();
    return ToQImage(picture);
}

bool LoadRecogSamples(CRecogSamples& samples, CString& error)
{
    // Cleared first, so every early return leaves the snapshot empty.
    samples.Clear();
    CDatabase db;
    if (!db.Open(GetFaceDBPath(), GetFaceDBSchema())) {
        error = db.GetLastError();
        return false;
    }
    // One pass over the rows, so names, pictures and grey values belong together.
    CFacePicSet pics(&db);
    if (!pics.Open()) {
        error = pics.GetLastError();
        return false;
    }
    for (; !pics.IsEOF(); pics.MoveNext()) {
        if (!samples.Add({pics.m_name, ReadSamplePicture(pics.m_picPath)}, pics.m_picture)) {
            // GetCount here counts only the samples added before the refused row.
            error.Format("%s: 第 %d 个样本(%s)有 %d 字节,应为 %d", GetFaceDBPath().GetString(), samples.GetCount(),
                         pics.m_name.GetString(), static_cast<int>(pics.m_picture.size()), CRecogSamples::kSize);
            samples.Clear();
            return false;
        }
    }
    return true;
}
