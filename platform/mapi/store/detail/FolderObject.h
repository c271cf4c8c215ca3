// IMAPIFolder of the store: folder properties (written through at SetProps, so a rename shows in
// hierarchy tables at once), contents and hierarchy tables, subfolders, messages, copies and moves,
// deletion and read flags. Every operation that changes the store is one transaction.
#pragma once

#include "mapi/store/detail/StoreContext.h"
#include "mapi/store/detail/StoreProp.h"

namespace tlv::mapi::store {

class FolderObject final : public StorePropT<IMAPIFolder, IID_IMAPIFolder, IID_IMAPIContainer> {
public:
    // out *ppFolder: one reference. MAPI_E_NOT_FOUND when the folder does not exist.
    static HRESULT Open(
        std::shared_ptr<StoreContext> ctx, ObjectId id, bool writable, FolderObject** ppFolder);

    STDMETHODIMP GetProps(
        LPSPropTagArray lpPropTagArray, ULONG ulFlags, ULONG* lpcValues, LPSPropValue* lppPropArray) override;
    STDMETHODIMP SetProps(ULONG cValues, LPSPropValue lpPropArray, LPSPropProblemArray* lppProblems) override;
    STDMETHODIMP DeleteProps(LPSPropTagArray lpPropTagArray, LPSPropProblemArray* lppProblems) override;

    STDMETHODIMP GetContentsTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    STDMETHODIMP GetHierarchyTable(ULONG ulFlags, LPMAPITABLE* lppTable) override;
    STDMETHODIMP OpenEntry(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, ULONG ulFlags,
        ULONG* lpulObjType, LPUNKNOWN* lppUnk) override;
    // Answering MAPI_E_NO_SUPPORT, here and in GetSearchCriteria, tells clients that a folder of
    // this store cannot act as a search folder.
    STDMETHODIMP SetSearchCriteria(LPSRestriction, LPENTRYLIST, ULONG) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP GetSearchCriteria(ULONG, LPSRestriction*, LPENTRYLIST*, ULONG*) override
    {
        return MAPI_E_NO_SUPPORT;
    }

    STDMETHODIMP CreateMessage(LPCIID lpInterface, ULONG ulFlags, LPMESSAGE* lppMessage) override;
    STDMETHODIMP CopyMessages(LPENTRYLIST lpMsgList, LPCIID lpInterface, LPVOID lpDestFolder,
        ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    STDMETHODIMP DeleteMessages(
        LPENTRYLIST lpMsgList, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    STDMETHODIMP CreateFolder(ULONG ulFolderType, LPCSTR lpszFolderName, LPCSTR lpszFolderComment,
        LPCIID lpInterface, ULONG ulFlags, LPMAPIFOLDER* lppFolder) override;
    STDMETHODIMP CopyFolder(ULONG cbEntryID, LPENTRYID lpEntryID, LPCIID lpInterface, LPVOID lpDestFolder,
        LPCSTR lpszNewFolderName, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    STDMETHODIMP DeleteFolder(ULONG cbEntryID, LPENTRYID lpEntryID, ULONG_PTR ulUIParam,
        LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    STDMETHODIMP SetReadFlags(
        LPENTRYLIST lpMsgList, ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;
    STDMETHODIMP GetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG*) override { return MAPI_E_NO_SUPPORT; }
    STDMETHODIMP SetMessageStatus(ULONG, LPENTRYID, ULONG, ULONG, ULONG*) override
    {
        return MAPI_E_NO_SUPPORT;
    }
    STDMETHODIMP EmptyFolder(ULONG_PTR ulUIParam, LPMAPIPROGRESS lpProgress, ULONG ulFlags) override;

    ObjectId id() const { return m_id; }

protected:
    HRESULT GetComputedProp(ULONG ulPropTag, LPVOID lpParent, LPSPropValue lpProp) override;
    void GetComputedTags(std::vector<ULONG>& tags) override;
    SCODE CheckSetProp(const SPropValue& value) override;
    SCODE CheckDeleteProp(ULONG ulPropTag) override;
    HRESULT OnSaveChanges(ULONG ulFlags) override;

private:
    FolderObject(std::shared_ptr<StoreContext> ctx, ObjectId id)
        : m_ctx(std::move(ctx))
        , m_id(id)
    {
    }
    HRESULT Reload();
    HRESULT Persist();
    // The folder number of a destination folder object of this store; MAPI_E_NO_SUPPORT for another store.
    HRESULT DestinationFolder(LPVOID lpDestFolder, ObjectId& out);
    HRESULT MessageInThisFolder(const SBinary& entry, ObjectId& id);
    // The number and record of a folder directly below this one, for a change through this object:
    // MAPI_E_NO_ACCESS when it is read-only, MAPI_E_NOT_FOUND for any other folder.
    HRESULT SubfolderToChange(ULONG cbEntryID, LPENTRYID lpEntryID, ObjectId& id, FolderRecord& rec);
    HRESULT Finish(DbStatus status, Transaction& tx, const char* what);

    // Shared ownership keeps the context alive for as long as this folder object exists, whatever
    // order clients release their objects in.
    std::shared_ptr<StoreContext> m_ctx;
    ObjectId m_id = 0;
    FolderRecord m_record;
    int m_depth = 0;
};

} // namespace tlv::mapi::store
