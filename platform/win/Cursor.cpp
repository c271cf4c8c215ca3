// Cursors: the standard shapes as toolkit cursors, cursors from images, the shape under the
// pointer, the show counter and the ClipCursor rectangle.
#include "win/Cursor.h"

#include "win/Input.h"
#include "win/detail/Cursor_p.h"
#include "win/detail/ResourceImage_p.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <map>
#include <memory>
#include <optional>
#include <set>

// What a cursor handle points to. Handles are plain pointers to this, so one must not be used
// after its cursor is destroyed.
struct HCURSOR__ {
    QCursor cursor;
};

namespace tlv::win::detail {
namespace {

struct CursorState {
    // Standard cursors are owned here, made on first use and kept, so loading the same id again
    // gives the same handle.
    std::map<ULONG_PTR, std::unique_ptr<HCURSOR__>> standard;
    // Cursors made from images. Membership in this set is what allows DestroyCursor to delete a
    // handle.
    std::set<HCURSOR> made;
    HCURSOR current = nullptr;
    // Becomes null by itself when the widget is deleted, which Apply checks for.
    QPointer<QWidget> widget;
    // The cursor is visible while this is 0 or more.
    int showCount = 0;
    // The allowed area in screen pixels, with inclusive edges; empty when the pointer may go
    // anywhere.
    std::optional<QRect> clip;
};

CursorState& C()
{
    static CursorState state;
    return state;
}

std::optional<Qt::CursorShape> ShapeOf(ULONG_PTR id)
{
    switch (id) {
    case 32512:
        return Qt::ArrowCursor;
    case 32513:
        return Qt::IBeamCursor;
    case 32514:
        return Qt::WaitCursor;
    case 32515:
        return Qt::CrossCursor;
    case 32516:
        return Qt::UpArrowCursor;
    case 32640:
    case 32646:
        return Qt::SizeAllCursor;
    case 32641:
        return Qt::ArrowCursor;
    case 32642:
        return Qt::SizeFDiagCursor;
    case 32643:
        return Qt::SizeBDiagCursor;
    case 32644:
        return Qt::SizeHorCursor;
    case 32645:
        return Qt::SizeVerCursor;
    case 32648:
        return Qt::ForbiddenCursor;
    case 32649:
        return Qt::PointingHandCursor;
    case 32650:
        return Qt::BusyCursor;
    case 32651:
        return Qt::WhatsThisCursor;
    default:
        return std::nullopt;
    }
}

// Brings the widget into line with the state. It must run after a change to the current cursor or
// the counter, as neither has an effect on the screen by itself.
void Apply()
{
    CursorState& c = C();
    if (!c.widget)
        return;
    if (!c.current || c.showCount < 0)
        c.widget->setCursor(Qt::BlankCursor);
    else
        c.widget->setCursor(c.current->cursor);
}

} // namespace

HCURSOR LoadStandardCursor(LPCSTR id)
{
    if (!IS_INTRESOURCE(id))
        return nullptr;
    auto key = reinterpret_cast<ULONG_PTR>(id);
    auto shape = ShapeOf(key);
    // Leaving before the map is indexed keeps unknown ids from adding empty entries.
    if (!shape)
        return nullptr;
    auto& slot = C().standard[key];
    if (!slot)
        slot = std::make_unique<HCURSOR__>(HCURSOR__ { QCursor(*shape) });
    return slot.get();
}

HCURSOR CreateCursorFromImage(const QImage& image, QPoint hotSpot)
{
    // The set holds plain pointers, so the cursor lives until DestroyCursor is called for it.
    auto* cursor = new HCURSOR__ { QCursor(QPixmap::fromImage(image), hotSpot.x(), hotSpot.y()) };
    C().made.insert(cursor);
    return cursor;
}

const QCursor* ToQCursor(HCURSOR cursor)
{
    return cursor ? &cursor->cursor : nullptr;
}

void SetCursorWidget(QWidget* widget)
{
    // Only records the target; the shape reaches it with the next SetCursor or ShowCursor.
    C().widget = widget;
}

bool ClampToClipCursor(QPoint& screenPos)
{
    const auto& clip = C().clip;
    // The result tells the caller whether the position was changed, so the pointer is moved only
    // when needed. With a clip from 0 to 99, an x of 150 becomes 99.
    if (!clip || clip->contains(screenPos))
        return false;
    screenPos.setX(std::clamp(screenPos.x(), clip->left(), clip->right()));
    screenPos.setY(std::clamp(screenPos.y(), clip->top(), clip->bottom()));
    return true;
}

} // namespace tlv::win::detail

using namespace tlv::win::detail;

HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    return hInstance ? LoadResourceCursor(hInstance, lpCursorName) : LoadStandardCursor(lpCursorName);
}

HCURSOR SetCursor(HCURSOR hCursor)
{
    // The previous handle is returned so that the caller can put it back later. Setting null hides
    // the cursor.
    HCURSOR old = C().current;
    C().current = hCursor;
    Apply();
    return old;
}

HCURSOR GetCursor()
{
    return C().current;
}

BOOL DestroyCursor(HCURSOR hCursor)
{
    CursorState& c = C();
    // Standard cursors are not in the set, so they are refused here and stay valid for others who
    // loaded them.
    if (!c.made.erase(hCursor))
        return FALSE;
    // The handle is forgotten before the delete so that Apply cannot reach a freed cursor. The
    // widget keeps its own copy of the shape until the next Apply.
    if (c.current == hCursor)
        c.current = nullptr;
    delete hCursor;
    return TRUE;
}

int ShowCursor(BOOL bShow)
{
    // Calls nest: after two hides the count is -2, and it takes two shows to bring the cursor
    // back.
    C().showCount += bShow ? 1 : -1;
    Apply();
    return C().showCount;
}

BOOL ClipCursor(LPCRECT lpRect)
{
    if (!lpRect) {
        C().clip.reset();
        return TRUE;
    }
    // RECT's right and bottom lie just outside the area, so one is taken off here and added again
    // in GetClipCursor.
    C().clip = QRect(QPoint(lpRect->left, lpRect->top), QPoint(lpRect->right - 1, lpRect->bottom - 1));
    QPoint pos = QCursor::pos();
    // A pointer already outside is brought in at once, without waiting for it to move.
    if (ClampToClipCursor(pos))
        QCursor::setPos(pos);
    return TRUE;
}

BOOL GetClipCursor(LPRECT lpRect)
{
    if (!lpRect)
        return FALSE;
    if (C().clip) {
        const QRect& r = *C().clip;
        *lpRect = RECT { r.left(), r.top(), r.right() + 1, r.bottom() + 1 };
    } else {
        *lpRect = RECT { -32768, -32768, 32767, 32767 };
    }
    return TRUE;
}

BOOL GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    QPoint p = QCursor::pos();
    *lpPoint = POINT { p.x(), p.y() };
    return TRUE;
}

BOOL SetCursorPos(int X, int Y)
{
    QPoint p(X, Y);
    // A requested position outside the clip rectangle is moved to its nearest edge, and the call
    // still succeeds.
    ClampToClipCursor(p);
    QCursor::setPos(p);
    return TRUE;
}
