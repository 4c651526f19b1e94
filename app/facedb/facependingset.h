// FacePending rows: picture files that a change announced or stopped using,
// until a sweep has settled them (see picturefiles.h).
#pragma once

#include "app/facedb/facedbrecordset.h"

class CFacePendingSet : public CFaceDBRecordset {
public:
    explicit CFacePendingSet(CDatabase* database = nullptr) : CFaceDBRecordset(database) {}

    CString m_picPath;

    CString GetDefaultSQL() const override { return "FacePending"; }
    void DoFieldExchange(CFieldExchange& fx) override { RFX_Text(fx, "picPath", m_picPath); }
};
