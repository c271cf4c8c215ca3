// Import and export of mail files through the MIME codec and the store's own interfaces.
#include "MailTransfer.h"

#include "ComPtr.h"

#include "mapi/MapiFlags.h"
#include "mapi/mime/MimeCodec.h"
#include "mapi/mime/MimeReports.h"
#include "mapi/postoffice/StoreImage.h"
#include "mapi/postoffice/TransportProps.h"
#include "mapi/store/StoreBatch.h"

#include <unordered_set>

namespace tlv::admin {

namespace mime = tlv::mapi::mime;
namespace po = tlv::mapi::postoffice;
namespace store = tlv::mapi::store;

namespace {

// Messages per store transaction, as seed commits them.
constexpr size_t kImportBatch = 2000;

HRESULT ExistingIds(IMAPIFolder* lpFolder, std::unordered_set<std::string>& ids)
{
    ComPtr<IMAPITable> table;
    HRESULT hr = lpFolder->GetContentsTable(0, table.put());
    SizedSPropTagArray(1, cols) = { 1, { PR_INTERNET_MESSAGE_ID } };
    if (SUCCEEDED(hr))
        hr = table->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
    while (SUCCEEDED(hr)) {
        RowSet rows;
        if (FAILED(hr = table->QueryRows(500, 0, rows.put())) || rows.size() == 0)
            break;
        for (ULONG i = 0; i < rows.size(); ++i) {
            const SPropValue& v = rows[i].lpProps[0];
            if (v.ulPropTag == PR_INTERNET_MESSAGE_ID && v.Value.lpszA)
                ids.insert(v.Value.lpszA);
        }
    }
    return hr;
}

HRESULT SaveImage(IMAPIFolder* lpFolder, po::SMessageImage& image, bool fRead)
{
    ComPtr<IMessage> msg;
    HRESULT hr = lpFolder->CreateMessage(nullptr, 0, msg.put());
    if (SUCCEEDED(hr))
        hr = po::HrWriteMessageImage(msg.get(), image);
    if (SUCCEEDED(hr)) {
        SPropValue flags {};
        flags.ulPropTag = PR_MESSAGE_FLAGS;
        flags.Value.l = fRead ? MSGFLAG_READ : 0;
        LPSPropProblemArray problems = nullptr;
        hr = msg->SetProps(1, &flags, &problems);
        if (SUCCEEDED(hr) && problems && problems->cProblem > 0)
            hr = problems->aProblem[0].scode;
        MAPIFreeBuffer(problems);
    }
    if (SUCCEEDED(hr))
        hr = msg->SaveChanges(0);
    return hr;
}

} // namespace

HRESULT HrImportMail(IMsgStore* lpMDB, IMAPIFolder* lpFolder, const std::string& path,
    mime::MailFormat format, const SImportOptions& options, SImportResult& result, std::string& error)
{
    result = SImportResult {};
    std::unordered_set<std::string> ids;
    bool skip = options.duplicates == SImportOptions::Duplicates::Skip;
    if (skip) {
        if (HRESULT hr = ExistingIds(lpFolder, ids); FAILED(hr)) {
            error = "the folder's messages cannot be read";
            return hr;
        }
    }
    HRESULT failure = S_OK;
    bool inBatch = false;
    size_t inThisBatch = 0, read = 0;
    auto endBatch = [&](bool commit) -> HRESULT {
        if (!inBatch)
            return S_OK;
        inBatch = false;
        inThisBatch = 0;
        return store::HrEndStoreBatch(lpMDB, commit);
    };
    HRESULT hr = mime::HrReadMail(
        path, format,
        [&](mime::SMailItem& item) {
            ++read;
            std::vector<po::SMessageImage> messages;
            if (FAILED(mime::HrDecodeMail(item.bytes.data(), item.bytes.size(), messages))) {
                ++result.unreadable;
            }
            for (po::SMessageImage& m : messages) {
                std::string id = po::BagString(m.props, PR_INTERNET_MESSAGE_ID);
                if (skip && !id.empty() && !ids.insert(id).second) {
                    ++result.skipped;
                    continue;
                }
                if (!inBatch) {
                    if (FAILED(failure = store::HrBeginStoreBatch(lpMDB))) {
                        error = "the store cannot start a batch";
                        return false;
                    }
                    inBatch = true;
                }
                if (FAILED(failure = SaveImage(lpFolder, m, item.fRead))) {
                    error = "message " + std::to_string(read) + " cannot be saved";
                    endBatch(false);
                    return false;
                }
                ++result.imported;
                if (++inThisBatch >= kImportBatch && FAILED(failure = endBatch(true))) {
                    error = "the store cannot commit a batch";
                    return false;
                }
            }
            if (options.progress)
                options.progress(read);
            return true;
        },
        error);
    if (FAILED(failure))
        return failure;
    if (FAILED(hr)) {
        endBatch(true);
        return hr;
    }
    if (HRESULT commit = endBatch(true); FAILED(commit)) {
        error = "the store cannot commit the last batch";
        return commit;
    }
    return S_OK;
}

HRESULT HrExportMail(IMAPIFolder* lpFolder, const std::string& path, mime::MailFormat format,
    const std::function<void(size_t, size_t)>& progress, size_t& exported, std::string& error)
{
    exported = 0;
    ComPtr<IMAPITable> table;
    HRESULT hr = lpFolder->GetContentsTable(0, table.put());
    SizedSPropTagArray(2, cols) = { 2, { PR_ENTRYID, PR_MESSAGE_FLAGS } };
    SizedSSortOrderSet(1, sort) = { 1, 0, 0, { { PR_MESSAGE_DELIVERY_TIME, TABLE_SORT_ASCEND } } };
    ULONG total = 0;
    if (SUCCEEDED(hr))
        hr = table->SetColumns(LPSPROPTAGARRAY_OF(cols), 0);
    if (SUCCEEDED(hr))
        hr = table->SortTable(LPSSORTORDERSET_OF(sort), 0);
    if (SUCCEEDED(hr))
        hr = table->GetRowCount(0, &total);
    if (FAILED(hr)) {
        error = "the folder's messages cannot be listed";
        return hr;
    }
    std::unique_ptr<mime::CMailWriter> writer;
    if (FAILED(hr = mime::HrOpenMailWriter(path, format, writer, error)))
        return hr;
    for (;;) {
        RowSet rows;
        if (FAILED(hr = table->QueryRows(200, 0, rows.put()))) {
            error = "the folder's messages cannot be listed";
            return hr;
        }
        if (rows.size() == 0)
            break;
        for (ULONG i = 0; i < rows.size(); ++i) {
            const SPropValue* p = rows[i].lpProps;
            if (p[0].ulPropTag != PR_ENTRYID)
                continue;
            bool read = p[1].ulPropTag == PR_MESSAGE_FLAGS && (p[1].Value.l & MSGFLAG_READ);
            ULONG type = 0;
            ComPtr<IMessage> msg;
            if (FAILED(hr
                    = lpFolder->OpenEntry(p[0].Value.bin.cb, reinterpret_cast<LPENTRYID>(p[0].Value.bin.lpb),
                        nullptr, 0, &type, msg.putUnknown()))) {
                error = "message " + std::to_string(exported + 1) + " cannot be opened";
                return hr;
            }
            po::SMessageImage image;
            std::string text;
            if (FAILED(hr = po::HrReadMessageImage(msg.get(), image))) {
                error = "message " + std::to_string(exported + 1) + " cannot be read";
                return hr;
            }
            // Files attached by reference go out whole with the message, or the export stops.
            std::string why;
            if (FAILED(hr = po::HrReadAttachedFiles(image, why))) {
                error = "message " + std::to_string(exported + 1) + ": " + why;
                return hr;
            }
            if (FAILED(hr = mime::HrEncodeMime(image, text))) {
                error = "message " + std::to_string(exported + 1) + " cannot be read";
                return hr;
            }
            if (FAILED(hr = writer->Write(text, read))) {
                error = "cannot write to " + path;
                return hr;
            }
            ++exported;
            if (progress)
                progress(exported, total);
        }
    }
    if (FAILED(hr = writer->Close()))
        error = "cannot finish writing " + path;
    return hr;
}

} // namespace tlv::admin
