// Recordsets of the registry's tables detector and recognizer.
#pragma once

#include "app/registry/modulekind.h"
#include "app/registry/registryset.h"

struct ModuleInfo;

class CModuleSet : public CRegistrySet {
public:
    explicit CModuleSet(ModuleKind kind, CDatabase* database = nullptr) : CRegistrySet(database), m_kind(kind) {}

    CString m_author;
    CString m_dllname;
    CString m_modulename;
    CString m_version;

    void FilterByDllName(const CString& name) { FilterByKey("dllname", name); }
    // Writes info into the current row, or into a new row when there is none.
    bool Record(const ModuleInfo& info);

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
