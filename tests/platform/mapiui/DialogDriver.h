// Drives the subsystem's modal dialogs from tests with real toolkit input: a script of steps run
// one after another from the modal loops (through the windowing layer's modal hook), each step
// retried until the dialog it expects is up. Keys go to the widget of the focused control, clicks
// to the widget under a control's centre; a script that cannot go on cancels every dialog left, so
// a test never blocks.
#pragma once

#include "win/Win32.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

namespace mapiuitest {

inline std::string TextOf(HWND h)
{
    char buf[512] = {};
    ::GetWindowText(h, buf, sizeof buf);
    return buf;
}

class CDialogDriver {
public:
    // A step returns true when it has done its work, false to be tried again a little later.
    using Step = std::function<bool()>;

    explicit CDialogDriver(std::vector<Step> steps)
        : m_steps(std::move(steps))
    {
        s_current = this;
        m_previous = tlv::win::SetModalHook([](HWND h) {
            if (s_current)
                s_current->OnModal(h);
        });
    }
    ~CDialogDriver()
    {
        tlv::win::SetModalHook(m_previous);
        s_current = nullptr;
    }
    CDialogDriver(const CDialogDriver&) = delete;
    CDialogDriver& operator=(const CDialogDriver&) = delete;

    static CDialogDriver* Current() { return s_current; }
    bool Finished() const { return m_next == m_steps.size() && m_failure.empty(); }
    const std::string& Failure() const { return m_failure; }

    // The newest modal window still open.
    HWND Top() const
    {
        for (auto it = m_modals.rbegin(); it != m_modals.rend(); ++it)
            if (::IsWindow(*it) && ::IsWindowVisible(*it))
                return *it;
        return nullptr;
    }
    // The newest modal window with this caption, or null.
    HWND Dialog(const std::string& caption) const
    {
        HWND h = Top();
        return h && TextOf(h) == caption ? h : nullptr;
    }

    // The toolkit widget under the centre of a window of the layer (its built-in widget for
    // controls), found through the top-level widget of the window's dialog.
    static QWidget* WidgetOf(HWND h)
    {
        RECT r {};
        if (!::GetWindowRect(h, &r))
            return nullptr;
        QPoint centre((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        HWND hTop = h;
        while (::GetWindowLong(hTop, GWL_STYLE) & WS_CHILD)
            hTop = ::GetParent(hTop);
        std::string title = TextOf(hTop);
        QWidget* best = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle().toStdString() == title
                && QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).contains(centre))
                best = w;
        if (!best)
            return nullptr;
        if (h == hTop)
            return best;
        QWidget* child = best->childAt(best->mapFromGlobal(centre));
        return child ? child : best;
    }
    static void Click(HWND hDlg, int nID)
    {
        HWND h = ::GetDlgItem(hDlg, nID);
        QWidget* w = WidgetOf(h);
        if (!w)
            return;
        RECT r {};
        ::GetWindowRect(h, &r);
        QPoint centre = w->mapFromGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, centre);
    }
    // The widget of the focused control; the top dialog's own while no control has the focus
    // (as just after a nested dialog closed).
    static QWidget* FocusWidget()
    {
        HWND h = ::GetFocus();
        if (!h && s_current)
            h = s_current->Top();
        return h ? WidgetOf(h) : nullptr;
    }
    static void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        if (QWidget* w = FocusWidget())
            QTest::keyClick(w, key, mods);
    }
    static void Alt(char c) { Key(static_cast<Qt::Key>(Qt::Key_A + (c - 'a')), Qt::AltModifier); }
    static void Type(const std::string& text)
    {
        if (QWidget* w = FocusWidget())
            QTest::keyClicks(w, QString::fromStdString(text));
    }

private:
    void OnModal(HWND h)
    {
        m_modals.push_back(h);
        if (!m_started) {
            m_started = true;
            Schedule(0);
        }
    }
    void Schedule(int ms)
    {
        QTimer::singleShot(ms, [this] { RunNext(); });
    }
    void RunNext()
    {
        if (s_current != this)
            return;
        if (!m_failure.empty()) {
            CancelAll();
            return;
        }
        if (m_next == m_steps.size()) {
            // Every step done: a dialog still up after a while is one the script did not expect.
            if (Top() && ++m_retries > 300) {
                m_failure = "a dialog was left open: '" + TextOf(Top()) + "'";
                CancelAll();
            } else if (Top()) {
                Schedule(10);
            }
            return;
        }
        if (m_steps[m_next]()) {
            ++m_next;
            m_retries = 0;
            Schedule(5);
            return;
        }
        if (++m_retries > 400) {
            m_failure = "step " + std::to_string(m_next) + " did not find its dialog (top: '" + TextOf(Top())
                + "')";
            CancelAll();
            return;
        }
        Schedule(10);
    }
    // Ends every modal window left, newest first, until none is.
    void CancelAll()
    {
        if (HWND h = Top()) {
            for (int id : { IDCANCEL, IDNO, IDOK })
                if (tlv::win::PressMessageBoxButton(h, id))
                    break;
            ::PostMessage(h, WM_COMMAND, IDCANCEL, 0);
            ::PostMessage(h, WM_CLOSE, 0, 0);
            Schedule(20);
        }
    }

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    int m_retries = 0;
    bool m_started = false;
    std::string m_failure;
    std::vector<HWND> m_modals;
    tlv::win::ModalHook m_previous;
    static inline CDialogDriver* s_current = nullptr;
};

} // namespace mapiuitest
