// Where reports are filed and filing one: a delivery, non-delivery, receipt or non-receipt report
// goes to the folder registered for its class, or, when none is registered for it, beside the mail
// it reports on (the folder of "IPM.Note" for "REPORT.IPM.Note.NDR"), where the tracker of sent
// messages reads them. The transports file the reports they make themselves through here.
#pragma once

#include "mapi/MsgStore.h"
#include "mapi/postoffice/MessageImage.h"

#include <string>
#include <vector>

namespace tlv::mapi::postoffice {

// The folder a message of this class is filed in: the receive folder registered for the class;
// for a report without a registration of its own, the one of the class it reports on. out eid:
// empty when no folder is registered.
void ReceiveFolderOf(IMsgStore* lpMDB, const std::string& messageClass, std::vector<BYTE>& eid);

// Saves report as a new unread message, delivered now, in the folder ReceiveFolderOf names (the
// store's root when none is registered).
HRESULT HrFileReport(IMsgStore* lpMDB, const SMessageImage& report);

} // namespace tlv::mapi::postoffice
