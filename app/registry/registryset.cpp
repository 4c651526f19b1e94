/*
 * Given no database, Open first calls EnsureModuleRegistry, ignoring its result, then opens as a
 * plain CRecordset. FilterByKey sets the filter and its one bound value for that open.
 */
#include "app/registry/registryset.h"

#include "app/registry/moduleregistry.h"

bool CRegistrySet::Open()
{
    if (!GetDatabase()) EnsureModuleRegistry();
    return CRecordset::Open();
}

CString CRegistrySet::GetDefaultDBName() const { return ModuleRegistryPath(); }

std::vector<CString> CRegistrySet::GetDefaultSchema() const { return ModuleRegistrySchema(); }

void CRegistrySet::FilterByKey(const char* column, const CString& value)
{
    m_strFilter = NoCaseMatch(column);
    m_filterParams = {value};
}
