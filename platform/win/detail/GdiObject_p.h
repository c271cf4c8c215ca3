// The objects behind GDI handles. Each object derives from its handle type, so a handle is the
// object's own address and the casts between HGDIOBJ and HBRUSH etc. stay valid; a registry tells
// live handles from stale ones. Objects selected into a DC are counted and deleted only when freed.
#pragma once

#include "win/Brush.h"
#include "win/Font.h"
#include "win/Pen.h"
#include "win/Types.h"

#include <QFont>
#include <QImage>
#include <QRegion>
#include <memory>

namespace tlv::win::detail {

class DeviceContext;

enum class GdiKind { Bitmap, Brush, Pen, Font, Region };

class GdiObject {
public:
    virtual ~GdiObject() = default;
    virtual GdiKind Kind() const = 0;
    virtual HGDIOBJ Handle() = 0;

    bool stock = false; // never deleted
    bool deletePending = false; // DeleteObject was called while the object was in use
    int uses = 0; // selections in DCs, current and saved
};

class BitmapObject final : public GdiObject, public HBITMAP__ {
public:
    GdiKind Kind() const override { return GdiKind::Bitmap; }
    HGDIOBJ Handle() override { return static_cast<HBITMAP__*>(this); }
    bool IsMono() const { return image.depth() == 1; }

    QImage image; // Format_Mono (index 0 black, 1 white) or Format_RGB32
    DeviceContext* selectedInto = nullptr; // a bitmap is selected into one memory DC at a time
};

class BrushObject final : public GdiObject, public HBRUSH__ {
public:
    GdiKind Kind() const override { return GdiKind::Brush; }
    HGDIOBJ Handle() override { return static_cast<HBRUSH__*>(this); }

    UINT style = BS_SOLID;
    COLORREF color = 0;
    int hatch = 0;
    QImage pattern; // the bitmap of a BS_PATTERN brush
    HBITMAP patternHandle = nullptr; // as the caller gave it, for GetObject
    int sysColorIndex = -1; // a system colour brush takes its colour from the palette when used
};

class PenObject final : public GdiObject, public HPEN__ {
public:
    GdiKind Kind() const override { return GdiKind::Pen; }
    HGDIOBJ Handle() override { return static_cast<HPEN__*>(this); }

    LOGPEN pen {};
};

class FontObject final : public GdiObject, public HFONT__ {
public:
    GdiKind Kind() const override { return GdiKind::Font; }
    HGDIOBJ Handle() override { return static_cast<HFONT__*>(this); }

    LOGFONT font {};
    // The last realisation, for the device pixels per logical unit it was made for.
    double realisedScaleX = 0;
    double realisedScaleY = 0;
    int realisedDpi = 0; // negative for devices other than displays
    QFont realised;
};

class RegionObject final : public GdiObject, public HRGN__ {
public:
    GdiKind Kind() const override { return GdiKind::Region; }
    HGDIOBJ Handle() override { return static_cast<HRGN__*>(this); }

    QRegion region;
};

// Takes ownership and returns the object's handle.
HGDIOBJ RegisterObject(std::unique_ptr<GdiObject> object);

// The live object of a handle, or nullptr for NULL, stale or foreign handles.
GdiObject* LookupObject(HGDIOBJ h);

template<typename T> T* LookupAs(HGDIOBJ h)
{
    return dynamic_cast<T*>(LookupObject(h));
}

// A brush handle may also be a system colour index plus one, as window classes and FillRect allow.
BrushObject* LookupBrush(HBRUSH h);

// Counts a use by a DC; the last release of an object whose deletion was asked for deletes it.
void RetainObject(GdiObject* object);
void ReleaseObject(GdiObject* object);

// A counted reference from a DC's state to a selected object.
class ObjectRef {
public:
    ObjectRef() = default;
    explicit ObjectRef(GdiObject* object)
        : m_object(object)
    {
        RetainObject(m_object);
    }
    ObjectRef(const ObjectRef& other)
        : ObjectRef(other.m_object)
    {
    }
    ObjectRef& operator=(const ObjectRef& other)
    {
        if (this != &other) {
            RetainObject(other.m_object);
            ReleaseObject(m_object);
            m_object = other.m_object;
        }
        return *this;
    }
    ~ObjectRef() { ReleaseObject(m_object); }

    GdiObject* Get() const { return m_object; }
    template<typename T> T* As() const { return static_cast<T*>(m_object); }

private:
    GdiObject* m_object = nullptr;
};

} // namespace tlv::win::detail
