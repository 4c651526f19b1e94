// The module registry data/module.dat: which detection and recognition modules
// are installed in the program directory, and the installed versions of system
// components. An SQLite file with the tables detector, recognizer and system.
#pragma once

#include "app/registry/modulekind.h"
#include "app/registry/modulemenuentry.h"

#include <vector>

CString ModuleRegistryPath();
std::vector<CString> ModuleRegistrySchema();

// Creates the registry when it does not exist yet and registers the shipped
// modules found beside the program. The file appears complete or not at all.
bool EnsureModuleRegistry(CString* error = nullptr);

// Condition matching a text column against one bound value, ignoring case.
CString NoCaseMatch(const char* column);

// The registered modules of one kind in table order, as menu entries with the
// command ids of their rows. An unreadable registry gives an empty list and
// the reason in error.
std::vector<ModuleMenuEntry> ReadModuleMenu(ModuleKind kind, CString* error = nullptr);
