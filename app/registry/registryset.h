// Base of the module registry's recordsets. Opened without a database they
// connect to data/module.dat under the program directory, creating it (with
// the shipped modules registered) on first use.
#pragma once

#include "platform/db/recordset.h"

class CRegistrySet : public CRecordset {
public:
    explicit CRegistrySet(CDatabase* database = nullptr) : CRecordset(database) {}

    bool Open();

    CString GetDefaultDBName() const override;
    std::vector<CString> GetDefaultSchema() const override;

protected:
    // Narrows the next Open to the rows whose column matches value, ignoring
    // letter case; the value is bound, so quotes and brackets match literally.
    void FilterByKey(const char* column, const CString& value);
};
