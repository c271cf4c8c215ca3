// Receive folders of reports and filing a report in one.
#include "mapi/postoffice/ReportFiling.h"

#include "mapi/Memory.h"
#include "mapi/PropTags.h"
#include "mapi/postoffice/StoreImage.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <string_view>

namespace tlv::mapi::postoffice {

// Makes at most two lookups: the full class, then the class without "REPORT.". If the second one
// fails, eid keeps what the first one found.
void ReceiveFolderOf(IMsgStore* lpMDB, const std::string& messageClass, std::vector<BYTE>& eid)
{
    // The registered folder for a class, and the class it was registered for ("" for the default).
    auto lookup = [lpMDB](const std::string& cls, std::vector<BYTE>& out, std::string& explicitClass) {
        ULONG cb = 0;
        LPENTRYID lpEid = nullptr;
        LPSTR lpClass = nullptr;
        // out and explicitClass are written only on success, so a failed lookup leaves the
        // caller's eid untouched.
        if (FAILED(lpMDB->GetReceiveFolder(cls.c_str(), 0, &cb, &lpEid, &lpClass)) || !lpEid) {
            MAPIFreeBuffer(lpClass);
            return false;
        }
        out.assign(reinterpret_cast<BYTE*>(lpEid), reinterpret_cast<BYTE*>(lpEid) + cb);
        explicitClass = lpClass ? lpClass : "";
        MAPIFreeBuffer(lpEid);
        MAPIFreeBuffer(lpClass);
        return true;
    };
    eid.clear();
    std::string explicitClass;
    bool found = lookup(messageClass, eid, explicitClass);
    constexpr std::string_view reportPrefix = "REPORT.";
    bool report = messageClass.size() > reportPrefix.size()
        && std::equal(reportPrefix.begin(), reportPrefix.end(), messageClass.begin(),
            [](char a, char b) { return a == std::toupper(static_cast<unsigned char>(b)); });
    // An empty class means the store fell back on its default folder. With only "IPM.Note"
    // registered, "REPORT.IPM.Note.NDR" gives "" here, and the second lookup asks for
    // "IPM.Note.NDR", which the store matches to "IPM.Note".
    if (report && (!found || explicitClass.empty())) {
        std::vector<BYTE> reported;
        std::string reportedClass;
        if (lookup(messageClass.substr(reportPrefix.size()), reported, reportedClass))
            eid = std::move(reported);
    }
}

HRESULT HrFileReport(IMsgStore* lpMDB, const SMessageImage& report)
{
    // The delivery time goes on a copy, because report is the caller's and const.
    SMessageImage image;
    if (HRESULT hr = CopyImage(report, image); FAILED(hr))
        return hr;
    // Turns seconds since 1970 into 100 ns units since 1601: second 0 becomes 11644473600 *
    // 10000000 = 116444736000000000, split below into low and high halves.
    unsigned long long t
        = (static_cast<unsigned long long>(std::time(nullptr)) + 11644473600ULL) * 10000000ULL;
    BagSetTime(image.props, PR_MESSAGE_DELIVERY_TIME,
        FILETIME { static_cast<DWORD>(t), static_cast<DWORD>(t >> 32) });
    std::vector<BYTE> eid;
    ReceiveFolderOf(lpMDB, BagString(image.props, PR_MESSAGE_CLASS), eid);
    ULONG type = 0;
    IMAPIFolder* lpFolder = nullptr;
    HRESULT hr = lpMDB->OpenEntry(static_cast<ULONG>(eid.size()),
        eid.empty() ? nullptr : reinterpret_cast<LPENTRYID>(eid.data()), nullptr, MAPI_MODIFY, &type,
        reinterpret_cast<LPUNKNOWN*>(&lpFolder));
    // A registered folder that is gone: the root rather than nowhere.
    if (FAILED(hr) && !eid.empty())
        hr = lpMDB->OpenEntry(
            0, nullptr, nullptr, MAPI_MODIFY, &type, reinterpret_cast<LPUNKNOWN*>(&lpFolder));
    if (FAILED(hr))
        return hr;
    IMessage* lpMessage = nullptr;
    hr = lpFolder->CreateMessage(nullptr, 0, &lpMessage);
    lpFolder->Release();
    if (FAILED(hr))
        return hr;
    hr = HrWriteMessageImage(lpMessage, image);
    if (SUCCEEDED(hr)) {
        // A report arrives unread, as mail does.
        SPropValue flags {};
        // This has to precede the first SaveChanges, after which MAPI no longer takes the flags
        // through SetProps. Zero leaves both MSGFLAG_READ and MSGFLAG_UNSENT clear.
        flags.ulPropTag = PR_MESSAGE_FLAGS;
        flags.Value.l = 0;
        LPSPropProblemArray problems = nullptr;
        hr = lpMessage->SetProps(1, &flags, &problems);
        // SetProps can succeed as a call and still refuse a property, so a reported problem
        // becomes the result and stops the save.
        if (SUCCEEDED(hr) && problems && problems->cProblem > 0)
            hr = problems->aProblem[0].scode;
        MAPIFreeBuffer(problems);
    }
    if (SUCCEEDED(hr))
        hr = lpMessage->SaveChanges(0);
    lpMessage->Release();
    return hr;
}

} // namespace tlv::mapi::postoffice
