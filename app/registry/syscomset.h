// The registry's table system: installed versions of system components, which
// the updater reads and writes.
#pragma once

#include "recordset.h"

class CSysComSet : public CRecordset {
public:
    explicit CSysComSet(CDatabase* database = nullptr) : CRecordset(database) {}

    CString m_component;
    CString m_version;

    bool Open();
    // Narrows the next Open to the rows whose component matches name, ignoring case.
    void FilterByComponent(const CString& name);

    CString GetDefaultDBName() const override;
    std::vector<CString> GetDefaultSchema() const override;
    CString GetDefaultSQL() const override { return "system"; }
    void DoFieldExchange(CFieldExchange& fx) override;
};
