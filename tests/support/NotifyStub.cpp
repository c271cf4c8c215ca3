// A stand-in for the desktop's notification service, for tests: it owns the name
// org.freedesktop.Notifications on the session bus it is started on, appends each notice it is
// asked to show to the file named by its argument (one line: the notice's number, application,
// title and text joined by tabs), and on its own method Click(id) (interface org.telvane.test.NotifyStub,
// path /stub) sends the ActionInvoked signal a user's click would. It writes "<file>.ready" once it owns the
// name.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

namespace {

QString g_strRecord;

void Append(const QString& line)
{
    QFile f(g_strRecord);
    if (f.open(QIODevice::Append | QIODevice::WriteOnly))
        f.write((line + "\n").toUtf8());
}

class CNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public slots:
    uint Notify(const QString& app, uint replaces, const QString&, const QString& summary,
        const QString& body, const QStringList&, const QVariantMap&, int)
    {
        const uint id = replaces ? replaces : ++m_uLast;
        Append(QString::number(id) + "\t" + app + "\t" + summary + "\t" + body);
        return id;
    }
    void CloseNotification(uint id)
    {
        Append("closed\t" + QString::number(id));
        QDBusMessage sig = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "NotificationClosed");
        sig << id << uint(3);
        QDBusConnection::sessionBus().send(sig);
    }
    QStringList GetCapabilities() { return { "actions", "body" }; }
    QString GetServerInformation(QString& vendor, QString& version, QString& spec)
    {
        vendor = "Telvane tests";
        version = "1";
        spec = "1.2";
        return "notify-stub";
    }

private:
    uint m_uLast = 0;
};

class CStubControl : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.telvane.test.NotifyStub")
public slots:
    void Click(uint id)
    {
        QDBusMessage sig = QDBusMessage::createSignal(
            "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked");
        sig << id << QString("default");
        QDBusConnection::sessionBus().send(sig);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: notify-stub RECORD-FILE\n");
        return 2;
    }
    g_strRecord = QString::fromLocal8Bit(argv[1]);
    QDBusConnection bus = QDBusConnection::sessionBus();
    CNotifications notifications;
    CStubControl control;
    if (!bus.isConnected()
        || !bus.registerObject(
            "/org/freedesktop/Notifications", &notifications, QDBusConnection::ExportAllSlots)
        || !bus.registerObject("/stub", &control, QDBusConnection::ExportAllSlots)
        || !bus.registerService("org.freedesktop.Notifications")) {
        std::fprintf(
            stderr, "notify-stub: cannot take the service name: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    QFile ready(g_strRecord + ".ready");
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    return app.exec();
}

#include "NotifyStub.moc"
