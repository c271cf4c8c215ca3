// Scope owners of the post office's handles: a held reference released when its owner ends, and
// a MAPIAllocateBuffer block freed when its owner ends.
#pragma once

#include "mapi/PropBag.h"
#include "ole/Unknown.h"

#include <memory>

namespace tlv::mapi::postoffice::detail {

struct Unknown {
    void operator()(IUnknown* p) const
    {
        if (p)
            p->Release();
    }
};
template<class T> using Ref = std::unique_ptr<T, Unknown>;

using Buffer = tlv::mapi::BufferDeleter;

} // namespace tlv::mapi::postoffice::detail
