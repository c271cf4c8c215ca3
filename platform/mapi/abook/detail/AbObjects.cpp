// The read-only mail user and the column sets of the address book's tables.
#include "mapi/abook/detail/AbObjects.h"

#include "mapi/abook/detail/PropConvert.h"

namespace tlv::mapi::abook {

// Creates mail users whose values are fixed at creation, and lists the columns that the hierarchy
// and contents tables show.
HRESULT CAbReadOnlyUser::Create(const std::vector<SPabProp>& props, CAbReadOnlyUser** lppUser)
{
    auto* p = new CAbReadOnlyUser;
    return detail::LoadAndHandOut(p, props, false, lppUser);
}

bool CAbReadOnlyUser::SupportsInterface(REFIID riid) const
{
    // Only the mail user interface is named here; MAPIPropT answers for the rest, so dropping that
    // call would lose the interfaces it supplies.
    return IsEqualIID(riid, IID_IMailUser) || MAPIPropT<IMailUser>::SupportsInterface(riid);
}

std::vector<ULONG> HierarchyColumns()
{
    return { PR_ENTRYID, PR_DISPLAY_NAME, PR_CONTAINER_FLAGS, PR_DEPTH, PR_OBJECT_TYPE, PR_DISPLAY_TYPE };
}

std::vector<ULONG> ContentsColumns()
{
    return { PR_ENTRYID, PR_DISPLAY_NAME, PR_ADDRTYPE, PR_EMAIL_ADDRESS, PR_COMMENT, PR_OBJECT_TYPE,
        PR_DISPLAY_TYPE, PR_SEARCH_KEY, PR_LAST_MODIFICATION_TIME, PR_INSTANCE_KEY };
}

} // namespace tlv::mapi::abook
