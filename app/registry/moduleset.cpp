/*
 * Maps the detector and recognizer tables to four text fields. The table name comes from the set's
 * kind.
 */
#include "app/registry/moduleset.h"

#include "modules/interface/moduleinterface.h"

bool CModuleSet::Record(const ModuleInfo& info)
{
    // After FilterByDllName, an existing row for that name is edited, so reinstalling a name
    // updates its row instead of adding one.
    if (!(IsEOF() ? AddNew() : Edit())) return false;
    m_author = info.author;
    m_dllname = info.dllName;
    m_modulename = info.moduleName;
    m_version = info.version;
    return Update();
}

CString CModuleSet::GetDefaultSQL() const { return GetModuleKindInfo(m_kind).table; }

void CModuleSet::DoFieldExchange(CFieldExchange& fx)
{
    RFX_Text(fx, "author", m_author);
    RFX_Text(fx, "dllname", m_dllname);
    RFX_Text(fx, "modulename", m_modulename);
    RFX_Text(fx, "version", m_version);
}
