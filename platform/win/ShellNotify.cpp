// Shell_NotifyIcon over the freedesktop notification service: each entry shows at most one notice
// at a time (a new one replaces it), and the service's ActionInvoked and NotificationClosed
// signals come back as the entry's callback message. Calls to the service are asynchronous.
#include "win/ShellNotify.h"

#include "win/LastError.h"
#include "win/MessageQueue.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Keeps a list of entries keyed by window and uID and turns balloon requests into D-Bus calls.
// Shell_NotifyIcon checks a request, updates its entry and has the single CNotifier show or close
// the notice. The reply to Notify later stores the service's id in the entry, and the signal slots
// use that id to find the entry and post its callback message. Replies and signals come through
// the event loop, so an entry may have changed or gone by then.
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// NotificationClosed's reason for a notice that expired.
constexpr uint kClosedExpired = 1;

struct SEntry {
    HWND hwnd = nullptr;
    UINT uID = 0;
    UINT uCallbackMessage = 0; // 0: no callback
    uint notice = 0; // the service's id of the notice shown; 0: none
    QString strTip; // the application name the notices carry
};

// Bounded copy of a fixed-size text field that may lack its terminator.
QString FieldText(const CHAR* psz, size_t cch)
{
    return QString::fromUtf8(psz, qsizetype(strnlen(psz, cch)));
}

class CNotifier : public QObject {
    Q_OBJECT
public:
    static CNotifier& Get()
    {
        // Created on first use and never deleted, so no destructor runs at exit.
        static CNotifier* s_p = new CNotifier;
        return *s_p;
    }

    bool Available()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        // The service must be registered at each call, even once the signals are connected. The
        // question goes to the bus, not to the service itself.
        if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService))
            return false;
        if (!m_fConnected) {
            m_fConnected = bus.connect(kService, kPath, kInterface, "ActionInvoked", this,
                               SLOT(OnActionInvoked(uint, QString)))
                && bus.connect(
                    kService, kPath, kInterface, "NotificationClosed", this, SLOT(OnClosed(uint, uint)));
        }
        return m_fConnected;
    }

    // The pointer holds only until the next Add or Remove, which can move the vector's elements.
    SEntry* Find(HWND hwnd, UINT uID)
    {
        for (SEntry& e : m_entries)
            if (e.hwnd == hwnd && e.uID == uID)
                return &e;
        return nullptr;
    }
    SEntry& Add(HWND hwnd, UINT uID)
    {
        m_entries.push_back({ hwnd, uID, 0, 0, {} });
        return m_entries.back();
    }
    void Remove(HWND hwnd, UINT uID)
    {
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->hwnd == hwnd && it->uID == uID) {
                // Closed first, since the id is lost with the entry. The closing signal that
                // follows then matches no entry, so no callback is posted.
                Close(it->notice);
                m_entries.erase(it);
                return;
            }
        }
    }

    void Show(SEntry& e, const QString& title, const QString& text)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
        const QString app = e.strTip.isEmpty() ? QCoreApplication::applicationName() : e.strTip;
        // The argument types make up the D-Bus signature, so the id must stay uint and the timeout
        // int. An id of 0 asks for a new notice, another id replaces that notice, and -1 leaves
        // the expiry to the service.
        call << app << e.notice << QString("mail-unread") << title << text
             << QStringList { "default", "Open" } << QVariantMap {} << int(-1);
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
        // The lambda takes the key by value: when the reply comes, e may refer to a moved or
        // erased element, so the entry is looked up again.
        HWND hwnd = e.hwnd;
        UINT uID = e.uID;
        connect(
            watcher, &QDBusPendingCallWatcher::finished, this, [this, hwnd, uID](QDBusPendingCallWatcher* w) {
                QDBusPendingReply<uint> reply = *w;
                // A failed call leaves the earlier id in place.
                if (SEntry* p = Find(hwnd, uID); p && reply.isValid())
                    p->notice = reply.value();
                w->deleteLater();
            });
    }
    // Does not touch the entry that holds the id; the caller clears or erases it. An id of 0 means
    // nothing is shown.
    void Close(uint notice)
    {
        if (!notice)
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
        call << notice;
        QDBusConnection::sessionBus().asyncCall(call);
    }

private slots:
    // The id is kept, so the closing of the notice after a click is still reported.
    void OnActionInvoked(uint notice, const QString&) { Report(notice, NIN_BALLOONUSERCLICK, false); }
    void OnClosed(uint notice, uint reason)
    {
        Report(notice, reason == kClosedExpired ? NIN_BALLOONTIMEOUT : NIN_BALLOONHIDE, true);
    }

private:
    void Report(uint notice, UINT uEvent, bool fGone)
    {
        // Ids that match no entry are passed over, as a signal can concern another program's
        // notice.
        for (SEntry& e : m_entries) {
            if (!notice || e.notice != notice)
                continue;
            if (fGone)
                e.notice = 0;
            // Posted, not sent: the window's handler runs after this loop, so it can call
            // Shell_NotifyIcon without changing m_entries during the walk.
            if (e.uCallbackMessage)
                ::PostMessage(e.hwnd, e.uCallbackMessage, WPARAM(e.uID), LPARAM(uEvent));
        }
    }

    std::vector<SEntry> m_entries;
    bool m_fConnected = false;
};

} // namespace

BOOL Shell_NotifyIcon(DWORD dwMessage, PNOTIFYICONDATA lpData)
{
    if (!lpData || (dwMessage != NIM_ADD && dwMessage != NIM_MODIFY && dwMessage != NIM_DELETE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CNotifier& n = CNotifier::Get();
    // Handled before the Available check, so an entry can be removed even when the service is
    // gone.
    if (dwMessage == NIM_DELETE) {
        if (!n.Find(lpData->hWnd, lpData->uID)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        n.Remove(lpData->hWnd, lpData->uID);
        return TRUE;
    }
    SEntry* e = n.Find(lpData->hWnd, lpData->uID);
    // NIM_ADD needs an absent entry and NIM_MODIFY a present one. Adding an existing entry
    // compares true with true, modifying a missing one false with false, and both fail.
    if ((dwMessage == NIM_ADD) == (e != nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Checked before Add, so a failed NIM_ADD leaves no entry behind.
    if (!n.Available()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    if (!e)
        e = &n.Add(lpData->hWnd, lpData->uID);
    if (lpData->uFlags & NIF_MESSAGE)
        e->uCallbackMessage = lpData->uCallbackMessage;
    // Done before NIF_INFO, so a notice in the same call already carries the new tip.
    if (lpData->uFlags & NIF_TIP)
        e->strTip = FieldText(lpData->szTip, sizeof lpData->szTip);
    if (lpData->uFlags & NIF_INFO) {
        QString text = FieldText(lpData->szInfo, sizeof lpData->szInfo);
        if (text.isEmpty()) {
            n.Close(e->notice);
            // Cleared at once, so the closing signal for this notice finds no entry and posts
            // nothing.
            e->notice = 0;
        } else {
            n.Show(*e, FieldText(lpData->szInfoTitle, sizeof lpData->szInfoTitle), text);
        }
    }
    return TRUE;
}

#include "ShellNotify.moc"
