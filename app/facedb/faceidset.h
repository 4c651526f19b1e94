// The persons: one FaceID row per person.
#pragma once

#include "app/facedb/facedbrecordset.h"

class CFaceIDSet : public CFaceDBRecordset {
public:
    explicit CFaceIDSet(CDatabase* database = nullptr) : CFaceDBRecordset(database) {}

    CString m_name;
    std::int32_t m_num = 0;  // samples at the last apply; never read back
    CString m_detail;

    CString GetDefaultSQL() const override { return "FaceID"; }
    void DoFieldExchange(CFieldExchange& fx) override
    {
        RFX_Text(fx, "name", m_name);
        RFX_Long(fx, "num", m_num);
        RFX_Text(fx, "detail", m_detail);
    }
};
