// The handle maps of the class library: for each kind of handle (windows, DCs, GDI objects,
// menus) the permanent wrappers attached by the program and the temporary ones FromHandle makes,
// which the idle pass frees.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

namespace tlv::afx::detail {

template<typename Handle, typename Object> class HandleMap {
public:
    // clear empties a temporary wrapper's handle so that its destructor leaves the handle alone.
    explicit HandleMap(std::function<void(Object*)> clear)
        : m_clear(std::move(clear))
    {
    }
    ~HandleMap() { DeleteTemp(); }

    Object* LookupPermanent(Handle h) const
    {
        auto it = m_permanent.find(h);
        return it == m_permanent.end() ? nullptr : it->second;
    }
    void SetPermanent(Handle h, Object* p) { m_permanent[h] = p; }
    void RemovePermanent(Handle h) { m_permanent.erase(h); }

    // Gives a wrapper's empty handle member the handle h and records the wrapper as its permanent one;
    // false, changing nothing, when h is null or the member already holds a handle.
    bool Attach(Handle& member, Handle h, Object* p)
    {
        if (!h || member)
            return false;
        member = h;
        SetPermanent(h, p);
        return true;
    }

    // Empties a wrapper's handle member and returns the handle it held, forgotten by the map when p
    // was its permanent wrapper.
    Handle Detach(Handle& member, Object* p)
    {
        Handle h = member;
        if (h && LookupPermanent(h) == p)
            RemovePermanent(h);
        member = nullptr;
        return h;
    }

    // The permanent wrapper, else the temporary one, else a new temporary one from make(h).
    template<typename Make> Object* FromHandle(Handle h, Make make)
    {
        if (!h)
            return nullptr;
        if (Object* p = LookupPermanent(h))
            return p;
        auto& slot = m_temporary[h];
        if (!slot)
            slot.reset(make(h));
        return slot.get();
    }

    void DeleteTemp()
    {
        // Destructors may look handles up again, so the map is emptied before they run.
        auto temporary = std::move(m_temporary);
        m_temporary.clear();
        for (auto& [h, p] : temporary)
            m_clear(p.get());
        temporary.clear();
    }

private:
    std::function<void(Object*)> m_clear;
    std::unordered_map<Handle, Object*> m_permanent;
    std::unordered_map<Handle, std::unique_ptr<Object>> m_temporary;
};

} // namespace tlv::afx::detail
