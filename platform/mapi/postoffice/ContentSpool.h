// The post office's content spool: attachment data too large to travel inside a queued message
// waits as a file in the post office's "spool" folder, and the queued message names it. Every
// queued copy holds a hard link of its own, so the collector of one copy removes only its own link
// and the data goes with the last. Files are written under a temporary name, flushed and renamed,
// so a name in the spool always stands for complete data.
#pragma once

#include "mapi/Provider.h"
#include "mapi/postoffice/MessageImage.h"
#include "ole/NonCopyable.h"

#include <chrono>
#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

class CPostOffice;

inline constexpr const char* kSpoolFolderName = "spool";
// Attachment data up to this size travels inside the queued message; larger data by the spool.
inline constexpr ULONGLONG kInlineAttachmentBytes = 64 * 1024;
// The most data one attachment carries through the post office (1 TiB): what the store keeps in
// one attachment. Must match the store's own limit on attachment data.
inline constexpr ULONGLONG kMaxContentBytes = 1ULL << 40;
// A spool file that no queued message names is removed once it is this old (a submission or a
// collection cut short left it); a younger one may belong to a submission about to queue.
inline constexpr std::chrono::seconds kSpoolGrace { 3600 };

class CContentSpool {
public:
    // postOfficeFolder: the folder of the post office database; the spool is its "spool" folder.
    explicit CContentSpool(const std::string& postOfficeFolder);

    const std::string& Folder() const { return m_strFolder; }
    const std::string& PostOfficeFolder() const { return m_strPostOffice; }
    std::string PathOf(const std::string& name) const;

    // Copies what source gives, to its end, into a new spool file (made with the folder when
    // missing). out ref: its name and size. MAPI_E_TOO_BIG beyond kMaxContentBytes.
    HRESULT Add(ISequentialStream* source, SContentRef& ref) const;
    // Copies a regular file of the disk into a new spool file. out ref; out why: the reason in
    // words when it fails.
    HRESULT AddFile(const std::string& path, SContentRef& ref, std::string& why) const;
    // Gives the data of ref a further name (a hard link). out link: the new name, same size.
    HRESULT Link(const SContentRef& ref, SContentRef& link) const;
    // Makes the names added so far durable (flushes the folder).
    HRESULT Sync() const;
    // Opens the data of ref for reading: a regular file of exactly ref.cb bytes (else
    // MAPI_E_NOT_FOUND or MAPI_E_CORRUPT_DATA). out fd: an open descriptor the caller closes.
    HRESULT Open(const SContentRef& ref, int& fd) const;
    // Removes one name; a name already gone is not an error.
    void Remove(const std::string& name) const;
    // Removes the files older than grace that no message queued at po names. Nothing is removed
    // when the queue cannot be read whole.
    void Sweep(CPostOffice& po, std::chrono::seconds grace = kSpoolGrace) const;

private:
    HRESULT EnsureFolder() const;

    std::string m_strPostOffice;
    std::string m_strFolder;
};

// Sweeps the spool of po when this process has not done so for a while.
void SweepContentIfDue(CPostOffice& po);

// The spool files of one submission: the data it copied out of the store and the links of the
// copies it queues. Until Commit, the batch removes them all when it goes; after Commit only the
// data's first names (the links belong to the queued messages).
class CContentBatch : private tlv::NonCopyable {
public:
    explicit CContentBatch(CPostOffice& po);
    ~CContentBatch();

    const CContentSpool& Spool() const { return m_spool; }
    // Records data the submission added to the spool.
    void Added(const SContentRef& ref);
    // The queued form of one copy of the message: every content reference of image is renamed to a
    // link of its own first (image changes). Empty when a link cannot be made or the message is too
    // large for the queue, and for every copy after such a failure.
    std::vector<BYTE> Encode(SMessageImage& image);
    // The copies are queued: their links stay.
    void Commit();

private:
    CContentSpool m_spool;
    std::vector<std::string> m_data;
    std::vector<std::string> m_links;
    HRESULT m_hr = S_OK;
};

// Whether outgoing fits in one queued message (its attachments over kInlineAttachmentBytes not
// counted). When it does not, why says so in words and original no longer asks for its content
// back in a report, which could not carry it either.
bool LimitToTheQueue(const SMessageImage& outgoing, SMessageImage& original, std::string& why);

// After a collected message left the queue: removes its own links.
void ReleaseContent(CPostOffice& po, const SMessageImage& image);

} // namespace tlv::mapi::postoffice
