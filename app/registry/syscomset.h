// The registry's table system: installed versions of system components, which
// the updater reads and writes.
#pragma once

#include "app/registry/registryset.h"

class CSysComSet : public CRegistrySet {
public:
    explicit CSysComSet(CDatabase* database = nullptr) : CRegistrySet(database) {}

    CString m_component;
    CString m_version;

    void FilterByComponent(const CString& name) { FilterByKey("component", name); }

    CString GetDefaultSQL() const override { return "system"; }
    void DoFieldExchange(CFieldExchange& fx) override;
};
