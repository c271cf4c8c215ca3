// telvane-admin fetch: runs the profile's spooler until it has collected what waits in the post
// office, and counts the new mail the store announces.
#include "AdminSession.h"
#include "Commands.h"
#include "Report.h"

#include <set>

namespace tlv::admin {
namespace {

// Counts the distinct messages of new-mail notifications.
class NewMailCounter final : public mapi::UnknownT<IMAPIAdviseSink> {
public:
    STDMETHODIMP_(ULONG) OnNotify(ULONG cNotif, LPNOTIFICATION lpNotifications) override
    {
        for (ULONG i = 0; i < cNotif; ++i) {
            const NOTIFICATION& n = lpNotifications[i];
            if (n.ulEventType != fnevNewMail)
                continue;
            const BYTE* pb = reinterpret_cast<const BYTE*>(n.info.newmail.lpEntryID);
            m_seen.insert(std::vector<BYTE>(pb, pb + n.info.newmail.cbEntryID));
        }
        return 0;
    }
    size_t Count() const { return m_seen.size(); }

protected:
    bool SupportsInterface(REFIID riid) const override
    {
        return IsEqualIID(riid, IID_IMAPIAdviseSink) || UnknownT::SupportsInterface(riid);
    }

private:
    std::set<std::vector<BYTE>> m_seen;
};

int Fetch(const ParsedArgs& args)
{
    MapiRuntime runtime;
    if (FAILED(runtime.Result()))
        return FailHr("the messaging subsystem cannot start", runtime.Result());
    AdminSession session;
    if (int rc = session.Logon(args.Get("profile")))
        return rc;
    ComPtr<NewMailCounter> counter(new NewMailCounter);
    ULONG connection = 0;
    HRESULT hr = session.Store()->Advise(0, nullptr, fnevNewMail, counter.get(), &connection);
    if (FAILED(hr))
        return FailHr("the store cannot announce new mail", hr);
    // One run of the spooler: it collects a message per pump while the mailbox holds more.
    session.PumpUntil([] { return false; }, std::chrono::milliseconds(0));
    PumpOnce(); // delivers the last notifications
    session.Store()->Unadvise(connection);
    const size_t n = counter->Count();
    Print(std::to_string(n) + (n == 1 ? " message" : " messages") + " arrived\n");
    return kExitOk;
}

} // namespace

std::vector<CommandInfo> FetchCommands()
{
    return { { "fetch", "Collect the profile's incoming mail from its post office.", {},
        { { "profile", OptKind::Value, "NAME", "the profile whose mail is collected", true } }, Fetch,
        "Runs the spooler once and prints how many messages arrived." } };
}

} // namespace tlv::admin
