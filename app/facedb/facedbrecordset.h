// The face database file data/face.mdb under the program directory: its path,
// its tables, and the base of the recordsets on it.
#pragma once

#include "platform/db/recordset.h"

CString GetFaceDBPath();
// The picture folder, with a trailing slash.
CString GetFacePicDir();
std::vector<CString> GetFaceDBSchema();

class CFaceDBRecordset : public CRecordset {
public:
    using CRecordset::CRecordset;
    CString GetDefaultDBName() const override { return GetFaceDBPath(); }
    std::vector<CString> GetDefaultSchema() const override { return GetFaceDBSchema(); }

    // Narrows the recordset to one person's rows; names match without regard
    // to letter case, and literally.
    void SetPersonFilter(const CString& name);
};
