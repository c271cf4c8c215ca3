// Registration of the standard window classes before the first class lookup.
#include "win/detail/StandardClasses_p.h"

#include "win/detail/Mdi_p.h"

namespace tlv::win::detail {

void EnsureStandardClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    RegisterButtonClass();
    RegisterComboBoxClass();
    RegisterDialogClass();
    RegisterEditClass();
    RegisterListBoxClass();
    RegisterMdiClientClass();
    RegisterMessageBoxClass();
    RegisterScrollBarClass();
    RegisterStaticClass();
}

} // namespace tlv::win::detail
