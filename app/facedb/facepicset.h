// The face samples: one FacePic row per sample, with the name of its person,
// the file name of its colour picture in the picture folder and its grey values.
#pragma once

#include "app/facedb/facedbrecordset.h"

class CFacePicSet : public CFaceDBRecordset {
public:
    explicit CFacePicSet(CDatabase* database = nullptr) : CFaceDBRecordset(database) {}

    CString m_name;
    CString m_picPath;
    CByteArray m_picture;

    CString GetDefaultSQL() const override { return "FacePic"; }
    void DoFieldExchange(CFieldExchange& fx) override
    {
        RFX_Text(fx, "name", m_name);
        RFX_Text(fx, "picPath", m_picPath);
        RFX_Binary(fx, "picture", m_picture);
    }
};
