// The namespace names the post office and the administration tool still write while they move to
// tlv::mapi and tlv::mapi::abook; nothing new uses them.
#pragma once

namespace tlv::mapi::abook {
}
namespace mapi = tlv::mapi;
namespace tlv {
namespace abook = mapi::abook;
}
