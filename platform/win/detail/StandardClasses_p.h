// The layer's standard window classes ("ListBox", the dialog class, ...): each registers itself
// through one function here, and the class registry calls them all before its first lookup. Private.
#pragma once

namespace tlv::win::detail {

// Registers every standard class once; later calls do nothing.
void EnsureStandardClasses();

void RegisterButtonClass();
void RegisterComboBoxClass();
void RegisterDialogClass();
void RegisterEditClass();
void RegisterListBoxClass();
void RegisterMessageBoxClass();
void RegisterScrollBarClass();
void RegisterStaticClass();

} // namespace tlv::win::detail
