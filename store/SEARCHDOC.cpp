// CSearchDoc: the search bar's criteria as a contents-table restriction.
#include "store/SEARCHDOC.h"

#include "mapi/SearchProps.h"
#include "mapi/store/StoreSearch.h"

#include <cctype>
#include <cstdio>

// Turns the search bar's fields into one MAPI restriction tree. SetCriteria composes the query
// text, adds a part for each readable date and each ticked condition, and joins them with AND. The
// tree holds raw pointers into m_strQuery, m_vals and m_parts, so those members must stay
// untouched until the next SetCriteria rebuilds them all.
IMPLEMENT_DYNCREATE(CSearchDoc, CStoreDoc)

namespace {

// Appends each whitespace-separated word of pszField as "field:word".
void AppendFieldWords(std::string& query, const char* pszField, const CString& strText)
{
    std::string word;
    // The text Ann "Lee" with the field from: becomes from:Ann from:Lee. The blank ends the first
    // word, the quotes are dropped, and the flush after the loop writes the last word.
    auto flush = [&] {
        if (word.empty())
            return;
        if (!query.empty())
            query += ' ';
        query += pszField;
        query += word;
        word.clear();
    };
    for (const char* p = strText; *p; ++p) {
        if (std::isspace(static_cast<unsigned char>(*p)))
            flush();
        else if (*p != '"')
            word += *p;
    }
    flush();
}

} // namespace

std::string ComposeSearchQuery(const SSearchCriteria& crit)
{
    std::string query = static_cast<const char*>(crit.strWords);
    AppendFieldWords(query, "from:", crit.strFrom);
    AppendFieldWords(query, "to:", crit.strTo);
    AppendFieldWords(query, "subject:", crit.strSubject);
    return query;
}

BOOL ParseSearchDate(const CString& str, LONGLONG& ticks)
{
    int y = 0, m = 0, d = 0;
    char extra = 0;
    // The final %c catches trailing text: 2024-05-06x converts four items and is refused, while
    // trailing blanks still give three.
    if (std::sscanf(static_cast<const char*>(str), " %d-%d-%d %c", &y, &m, &d, &extra) != 3)
        return FALSE;
    SYSTEMTIME st {};
    st.wYear = WORD(y);
    st.wMonth = WORD(m);
    st.wDay = WORD(d);
    FILETIME ft {};
    // Tested as ints because the WORD casts wrap: year 67560 would pass as 2024.
    if (y < 1601 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 || !::SystemTimeToFileTime(&st, &ft))
        return FALSE;
    // SystemTimeToFileTime does not check the day against the month: the 31st of April is refused
    // by reading it back.
    SYSTEMTIME back {};
    if (!::FileTimeToSystemTime(&ft, &back) || back.wDay != st.wDay)
        return FALSE;
    ticks = LONGLONG((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
    return TRUE;
}

CSearchDoc::~CSearchDoc()
{
    if (m_pmdb)
        m_pmdb->Release();
}

void CSearchDoc::SetStore(IMsgStore* pmdb)
{
    // AddRef comes first so that passing the store already held cannot drop its last reference.
    if (pmdb)
        pmdb->AddRef();
    if (m_pmdb)
        m_pmdb->Release();
    m_pmdb = pmdb;
}

HRESULT CSearchDoc::OpenContentsTable(LPMAPITABLE* pptbl)
{
    if (!RowsSpanFolders())
        return CStoreDoc::OpenContentsTable(pptbl);
    return tlv::mapi::store::HrOpenStoreMessagesTable(m_pmdb, pptbl);
}

BOOL CSearchDoc::SetCriteria(const SSearchCriteria& crit)
{
    m_crit = crit;
    m_strQuery = ComposeSearchQuery(crit);
    // Sized once and not grown below, since the parts keep addresses of its elements.
    m_vals.assign(4, SPropValue {});
    m_parts.clear();
    SRestriction r {};
    m_vals[0].ulPropTag = PR_TLV_SEARCH;
    m_vals[0].Value.lpszA = m_strQuery.data();
    r.rt = RES_CONTENT;
    r.res.resContent = { FL_SUBSTRING | FL_IGNORECASE, PR_TLV_SEARCH, &m_vals[0] };
    m_parts.push_back(r);
    BOOL fDatesRead = TRUE;
    auto addDate = [&](const CString& str, ULONG relop, LONGLONG offset, SPropValue& val) {
        LONGLONG ticks = 0;
        if (str.IsEmpty())
            return;
        if (!ParseSearchDate(str, ticks)) {
            fDatesRead = FALSE;
            return;
        }
        ticks += offset;
        val.ulPropTag = PR_MESSAGE_DELIVERY_TIME;
        val.Value.ft.dwLowDateTime = DWORD(ticks & 0xFFFFFFFF);
        val.Value.ft.dwHighDateTime = DWORD(ULONGLONG(ticks) >> 32);
        SRestriction d {};
        d.rt = RES_PROPERTY;
        d.res.resProperty = { relop, PR_MESSAGE_DELIVERY_TIME, &val };
        m_parts.push_back(d);
    };
    // The until day is included: the bound is the start of the next day.
    constexpr LONGLONG kDay = 24LL * 3600 * 10000000;
    // With both dates 2024-03-05 the bounds are 00:00 UTC on the 5th, included, and 00:00 on the
    // 6th, excluded.
    addDate(crit.strSince, RELOP_GE, 0, m_vals[1]);
    addDate(crit.strUntil, RELOP_LT, kDay, m_vals[2]);
    if (crit.fUnread) {
        SRestriction u {};
        u.rt = RES_BITMASK;
        // BMR_EQZ matches when the read bit is clear.
        u.res.resBitMask = { BMR_EQZ, PR_MESSAGE_FLAGS, MSGFLAG_READ };
        m_parts.push_back(u);
    }
    if (crit.fAttach) {
        m_vals[3].ulPropTag = PR_HASATTACH;
        m_vals[3].Value.b = TRUE;
        SRestriction a {};
        a.rt = RES_PROPERTY;
        a.res.resProperty = { RELOP_EQ, PR_HASATTACH, &m_vals[3] };
        m_parts.push_back(a);
    }
    m_res = {};
    m_res.rt = RES_AND;
    // Taken after the last push_back, which may move the array.
    m_res.res.resAnd = { ULONG(m_parts.size()), m_parts.data() };
    return fDatesRead;
}

const SRestriction* CSearchDoc::GetRestriction() const
{
    // Null only before the first SetCriteria, which always adds the query part.
    return m_parts.empty() ? nullptr : &m_res;
}
