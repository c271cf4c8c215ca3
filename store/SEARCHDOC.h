// CSearchDoc, the document of a search-results window (Edit > Find...): the folder searched and
// what the search bar asks for, as the restriction the results' contents table carries. The
// words and the From, To and Subject fields become one query of the store's search language
// (mapi/SearchProps.h); the dates, "unread only" and "with attachments" become property
// restrictions beside it.
#pragma once

#include "store/STOREDOC.h"

#include <string>
#include <vector>

// What the search bar holds.
struct SSearchCriteria {
    CString strWords; // as typed: words, "phrases", from:/to:/subject:
    CString strFrom, strTo, strSubject; // each word a prefix in that field
    CString strSince, strUntil; // YYYY-MM-DD, either may be empty
    BOOL fUnread = FALSE;
    BOOL fAttach = FALSE;
    BOOL fAllFolders = FALSE; // every folder of the store, not only the selected one
};

// The query text for the criteria's words and fields: the words as typed, then each word of
// From, To and Subject with its field (quotes in the fields are dropped, so a field word never
// reaches beyond its field).
std::string ComposeSearchQuery(const SSearchCriteria& crit);
// A day written YYYY-MM-DD as FILETIME ticks at its start (UTC); FALSE when it is not a date.
BOOL ParseSearchDate(const CString& str, LONGLONG& ticks);

class CSearchDoc : public CStoreDoc {
    DECLARE_DYNCREATE(CSearchDoc)
public:
    CSearchDoc() = default;
    ~CSearchDoc() override;

    // The store of the selected folder, for searches of all its folders (one reference taken;
    // null: only the folder can be searched).
    void SetStore(IMsgStore* pmdb);
    BOOL CanSearchAllFolders() const { return m_pmdb != nullptr; }

    // Makes the restriction for crit; FALSE (keeping no date restriction for it) when a date
    // cannot be read. Sends no update.
    BOOL SetCriteria(const SSearchCriteria& crit);
    const SSearchCriteria& GetCriteria() const { return m_crit; }
    const SRestriction* GetRestriction() const override;
    HRESULT OpenContentsTable(LPMAPITABLE* pptbl) override;
    BOOL RowsSpanFolders() const override { return m_crit.fAllFolders && m_pmdb; }

private:
    IMsgStore* m_pmdb = nullptr; // one reference, owned
    SSearchCriteria m_crit;
    std::string m_strQuery; // the search property's text
    std::vector<SPropValue> m_vals; // the values the parts point at
    std::vector<SRestriction> m_parts; // AND-ed
    SRestriction m_res {};
};
