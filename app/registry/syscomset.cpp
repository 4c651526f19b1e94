#include "syscomset.h"

#include "moduleregistry.h"

bool CSysComSet::Open()
{
    if (!GetDatabase()) EnsureModuleRegistry();
    return CRecordset::Open();
}

void CSysComSet::FilterByComponent(const CString& name)
{
    m_strFilter = NoCaseMatch("component");
    m_filterParams = {name};
}

CString CSysComSet::GetDefaultDBName() const { return ModuleRegistryPath(); }

std::vector<CString> CSysComSet::GetDefaultSchema() const { return ModuleRegistrySchema(); }

void CSysComSet::DoFieldExchange(CFieldExchange& fx)
{
    RFX_Text(fx, "component", m_component);
    RFX_Text(fx, "version", m_version);
}
