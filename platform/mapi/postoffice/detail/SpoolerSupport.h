// Small helpers the spooler's parts share: times, identifiers of submissions and reports, single
// properties, and the party properties of a report or receipt. Private to the post office.
#pragma once

#include "mapi/postoffice/Spooler.h"
#include "mapi/postoffice/detail/Owners.h"

#include <memory>
#include <string>
#include <vector>

namespace tlv::mapi::postoffice::detail {

FILETIME FileTimeNow();
std::string Lower(std::string s);
std::vector<BYTE> NewSubmissionId();
// The id of a report, derived from its original so that a submission repeated after a crash
// queues the same report once.
std::vector<BYTE> ReportSubmissionId(const std::vector<BYTE>& original, ReportKind kind, std::uint32_t n);
HRESULT GetOne(IMAPIProp* lpObj, ULONG ulPropTag, std::unique_ptr<SPropValue, Buffer>& out);
// The PT_BINARY value of the property, empty when it is missing or of another type.
std::vector<BYTE> BinaryProp(IMAPIProp* lpObj, ULONG ulPropTag);
void SetPartyProps(tlv::mapi::PropBag& bag, ULONG name, ULONG entryId, ULONG addrType, ULONG email,
    ULONG searchKey, const SParty& p);

} // namespace tlv::mapi::postoffice::detail
