/*
 * Binds the system table's component and version columns by name.
 */
#include "app/registry/syscomset.h"

void CSysComSet::DoFieldExchange(CFieldExchange& fx)
{
    RFX_Text(fx, "component", m_component);
    RFX_Text(fx, "version", m_version);
}
