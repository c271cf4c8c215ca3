// The row sources behind a folder's contents and hierarchy tables: rows are message or folder
// numbers read from the store file on demand, ordered by SQL where the sort allows it, and kept
// current from the store's change log (this process's saves and, at each pump, other processes').
#pragma once

#include "mapi/store/detail/StoreContext.h"

#include <memory>

namespace tlv::mapi::store {

// The folder of a contents source over every folder's messages (StoreSearch.h).
inline constexpr ObjectId kAllFolders = 0;

class ContentsSource final : public mapi::RowSource, public ChangeListener {
public:
    // folder kAllFolders: the messages of every folder, each row's parent its own folder.
    ContentsSource(std::shared_ptr<StoreContext> ctx, ObjectId folder);
    ~ContentsSource() override;

    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override;
    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override;
    HRESULT GetOrderedKeys(
        const SRestriction* lpRes, const SSortOrderSet* lpSort, std::vector<mapi::RowKey>& keys) override;
    HRESULT OpenOrder(const SRestriction* lpRes, const SSortOrderSet* lpSort,
        std::unique_ptr<mapi::RowOrder>& lppOrder) override;
    void GetDefaultColumns(std::vector<ULONG>& tags) override;
    void GetAllColumns(std::vector<ULONG>& tags) override;
    // Tests compare the indexed path with the row-by-row one on the same store.
    void SetIndexedOrders(bool fIndexed) { m_indexedOrders = fIndexed; }

    void OnStoreChange(const ChangeRecord& change) override;
    void OnStoreReset() override { NotifyReload(); }

private:
    std::shared_ptr<StoreContext> m_ctx;
    ObjectId m_folder = 0;
    bool m_indexedOrders = true;
};

class HierarchySource final : public mapi::RowSource, public ChangeListener {
public:
    // allLevels: every folder below (CONVENIENT_DEPTH), in depth-first order; else direct subfolders.
    HierarchySource(std::shared_ptr<StoreContext> ctx, ObjectId parent, bool allLevels);
    ~HierarchySource() override;

    HRESULT GetAllKeys(std::vector<mapi::RowKey>& keys) override;
    HRESULT GetRowProps(
        mapi::RowKey key, const SPropTagArray& cols, LPVOID lpParent, LPSPropValue lpProps) override;
    void GetDefaultColumns(std::vector<ULONG>& tags) override;

    void OnStoreChange(const ChangeRecord& change) override;
    void OnStoreReset() override { NotifyReload(); }

private:
    // The row's PR_DEPTH: 1 for direct subfolders. 0 when the folder is not below the parent.
    int DepthOf(ObjectId folder);

    std::shared_ptr<StoreContext> m_ctx;
    ObjectId m_parent = 0;
    bool m_allLevels = false;
};

} // namespace tlv::mapi::store
