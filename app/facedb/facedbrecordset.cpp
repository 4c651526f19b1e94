/*
 * Locates the face database file and picture folder under the program directory. Also lists the
 * statements that create the tables and narrows recordsets to one person.
 */
#include "app/facedb/facedbrecordset.h"

#include "platform/base/appdir.h"

CString GetFaceDBPath() { return GetAppDir() + "/data/face.mdb"; }

CString GetFacePicDir() { return GetAppDir() + "/pic/"; }

std::vector<CString> GetFaceDBSchema()
{
    // IF NOT EXISTS lets these statements run against an existing file without error.
    return {
        "CREATE TABLE IF NOT EXISTS FaceID (name TEXT, num INTEGER, detail TEXT)",
        "CREATE TABLE IF NOT EXISTS FacePic (name TEXT, picPath TEXT, picture BLOB)",
        // Picture files of changes not yet settled (picturefiles.h).
        "CREATE TABLE IF NOT EXISTS FacePending (picPath TEXT)",
    };
}

void CFaceDBRecordset::SetPersonFilter(const CString& name)
{
    // The name is passed as the bound value of the placeholder rather than spliced into the filter
    // text.
    m_strFilter = "name = ? COLLATE UNICODE_NOCASE";
    m_filterParams = {name};
}
