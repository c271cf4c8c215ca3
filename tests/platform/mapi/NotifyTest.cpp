// Tests of notification delivery: advise lists with entry filters, cancelling on Unadvise, pump
// hooks running before delivery, and notifications queued by a sink during delivery.
#include "MapiTestSupport.h"

using namespace mapitest;

namespace {

// Events travel in two steps here: AdviseList::Notify queues a notification for the sinks whose
// mask and entry filter match, and HrDispatchNotifications hands the queued ones to OnNotify. The
// tests therefore advise a sink, notify, and see nothing recorded until they dispatch. The queue
// and the pump hooks are shared by the process, while the sinks are plain locals whose reference
// count is just a number to check.
NOTIFICATION NewMail(LPENTRYID lpEntryID, ULONG cb)
{
    NOTIFICATION n {};
    n.ulEventType = fnevNewMail;
    n.info.newmail.cbEntryID = cb;
    n.info.newmail.lpEntryID = lpEntryID;
    n.info.newmail.lpszMessageClass = const_cast<LPSTR>("IPM.Note");
    return n;
}

TEST(NotifyTest, AdviseListsFilterByEventAndEntry)
{
    tlv::mapi::AdviseList list;
    RecordingSink all, mailOnly, oneEntry;
    BYTE entry[] = { 0, 0, 0, 0, 9, 9 };
    ULONG c1 = 0, c2 = 0, c3 = 0;
    ASSERT_EQ(list.Advise(fnevNewMail | fnevObjectModified, &all, &c1), S_OK);
    ASSERT_EQ(list.Advise(fnevObjectModified, &mailOnly, &c2), S_OK);
    ASSERT_EQ(list.Advise(fnevNewMail, &oneEntry, &c3, std::vector<BYTE>(entry, entry + 6)), S_OK);
    EXPECT_EQ(list.Advise(0, &all, &c1), MAPI_E_INVALID_PARAMETER);

    NOTIFICATION n = NewMail(reinterpret_cast<LPENTRYID>(entry), 6);
    // The first call matches the six-byte key given to oneEntry; the second, with five other
    // bytes, does not. So `all`, which has no entry filter, gets two events, oneEntry gets one,
    // and mailOnly gets none because its mask lacks fnevNewMail.
    list.Notify(n, 6, entry);
    BYTE other[] = { 0, 0, 0, 0, 1 };
    list.Notify(n, 5, other);
    EXPECT_TRUE(all.events.empty());
    HrDispatchNotifications(0);
    EXPECT_EQ(all.events.size(), 2u);
    EXPECT_TRUE(mailOnly.events.empty());
    EXPECT_EQ(oneEntry.events.size(), 1u);
    EXPECT_EQ(list.Unadvise(c2), S_OK);
    EXPECT_EQ(list.Unadvise(c2), MAPI_E_NOT_FOUND);
}

TEST(NotifyTest, QueuedCopiesOutliveTheCallersData)
{
    tlv::mapi::AdviseList list;
    RecordingSink sink;
    struct Capture : RecordingSink {
        std::string cls;
        STDMETHODIMP_(ULONG) OnNotify(ULONG, LPNOTIFICATION n) override
        {
            cls = n->info.newmail.lpszMessageClass;
            return 0;
        }
    } capture;
    ULONG c = 0;
    ASSERT_EQ(list.Advise(fnevNewMail, &capture, &c), S_OK);
    {
        char cls[] = "IPM.Note.Temporary";
        NOTIFICATION n = NewMail(nullptr, 0);
        n.info.newmail.lpszMessageClass = cls;
        list.Notify(n);
        // Overwriting the buffer after Notify, then letting it go out of scope, shows whether the
        // queue copied the string or kept the caller's pointer.
        cls[0] = 'X';
    }
    HrDispatchNotifications(0);
    EXPECT_EQ(capture.cls, "IPM.Note.Temporary");
}

TEST(NotifyTest, ClearingTheListDropsPendingNotificationsAndReferences)
{
    RecordingSink sink;
    {
        // The inner scope ends the list's life before the dispatch, so its destructor has to drop
        // the queued notification and give back its references.
        tlv::mapi::AdviseList list;
        ULONG c = 0;
        ASSERT_EQ(list.Advise(fnevNewMail, &sink, &c), S_OK);
        list.Notify(NewMail(nullptr, 0));
        EXPECT_EQ(tlv::mapi::PendingNotificationCount(), 1u);
        EXPECT_GT(sink.cRef, 1u);
    }
    EXPECT_EQ(tlv::mapi::PendingNotificationCount(), 0u);
    EXPECT_EQ(sink.cRef, 1u);
    HrDispatchNotifications(0);
    EXPECT_TRUE(sink.events.empty());
}

TEST(NotifyTest, PumpHooksRunFirstAndSinksMayQueueMore)
{
    tlv::mapi::AdviseList list;
    struct Chain : RecordingSink {
        tlv::mapi::AdviseList* list = nullptr;
        int remaining = 0;
        STDMETHODIMP_(ULONG) OnNotify(ULONG c, LPNOTIFICATION n) override
        {
            RecordingSink::OnNotify(c, n);
            // With remaining at 2, the first and second deliveries each queue one more and the
            // third queues none.
            if (remaining-- > 0)
                list->Notify(NewMail(nullptr, 0));
            return 0;
        }
    } sink;
    sink.list = &list;
    sink.remaining = 2;
    ULONG c = 0;
    ASSERT_EQ(list.Advise(fnevNewMail, &sink, &c), S_OK);
    int hookRuns = 0;
    ULONG hook = tlv::mapi::RegisterPumpHook([&] {
        ++hookRuns;
        // Queues on the first run only; together with the sink's two this makes three events from
        // a single dispatch.
        if (hookRuns == 1)
            list.Notify(NewMail(nullptr, 0)); // e.g. a change found in another process
    });
    HrDispatchNotifications(0);
    EXPECT_EQ(hookRuns, 1);
    EXPECT_EQ(sink.events.size(), 3u) << "the hook's notification and the two the sink caused";
    // The hook captures locals by reference, so it must be gone before the test returns.
    tlv::mapi::UnregisterPumpHook(hook);
    HrDispatchNotifications(0);
    EXPECT_EQ(hookRuns, 1);
}

} // namespace
