// A base for classes whose objects own something that must not be shared or handed over: a lock, a
// handle, a scope. Deriving from it deletes the copy (and with it the move) of the derived class, in
// place of writing the two deleted members into every such class.
#pragma once

namespace tlv {

class NonCopyable {
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

} // namespace tlv
