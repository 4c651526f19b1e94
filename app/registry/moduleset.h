// Recordsets of the module registry's tables. Opened without a database they
// connect to data/module.dat under the program directory, creating it (with the
// shipped modules registered) on first use.
#pragma once

#include "modulekind.h"
#include "recordset.h"

struct ModuleInfo;

// A row of the tables detector and recognizer.
class CModuleSet : public CRecordset {
public:
    explicit CModuleSet(ModuleKind kind, CDatabase* database = nullptr) : CRecordset(database), m_kind(kind) {}

    CString m_author;
    CString m_dllname;
    CString m_modulename;
    CString m_version;

    bool Open();
    // Narrows the next Open to the rows whose dllname matches name, ignoring
    // letter case; the name is bound, so quotes and brackets match literally.
    void FilterByDllName(const CString& name);
    // Writes info into the current row, or into a new row when there is none.
    bool Record(const ModuleInfo& info);

    CString GetDefaultDBName() const override;
    std::vector<CString> GetDefaultSchema() const override;
    CString GetDefaultSQL() const override;
    void DoFieldExchange(CFieldExchange& fx) override;

private:
    ModuleKind m_kind;
};

class CDetectorSet : public CModuleSet {
public:
    explicit CDetectorSet(CDatabase* database = nullptr) : CModuleSet(ModuleKind::Detector, database) {}
};

class CRecognizerSet : public CModuleSet {
public:
    explicit CRecognizerSet(CDatabase* database = nullptr) : CModuleSet(ModuleKind::Recognizer, database) {}
};
