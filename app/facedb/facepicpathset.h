// FacePic rows without their grey values: for readers that need only the
// person and the picture file (tree, grid, browse page, file bookkeeping).
#pragma once

#include "app/facedb/facedbrecordset.h"

class CFacePicPathSet : public CFaceDBRecordset {
public:
    explicit CFacePicPathSet(CDatabase* database = nullptr) : CFaceDBRecordset(database) {}

    CString m_name;
    CString m_picPath;

    CString GetDefaultSQL() const override { return "FacePic"; }
    void DoFieldExchange(CFieldExchange& fx) override
    {
        RFX_Text(fx, "name", m_name);
        RFX_Text(fx, "picPath", m_picPath);
    }
};
