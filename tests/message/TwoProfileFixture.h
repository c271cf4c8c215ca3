// The fixture of the tests that send between two profiles on one scratch post office: the program
// runs as A ("Ann Archer", mailbox ann), and B ("Bob Baker", mailbox bob) is a session of its own
// that reads what arrives and sends to A.
#pragma once

#include "FormFixture.h"
#include "platform/mapi/postoffice/PoSession.h"

#include "mapi/postoffice/Transport.h"

#include <algorithm>
#include <chrono>
#include <memory>

class TwoProfileTest : public FormTest {
protected:
    void SetUp() override
    {
        HeronTest::SetUp();
        DropPendingMessages();
        tlv::mapi::postoffice::SetSpoolerIdleInterval(std::chrono::milliseconds(0));
        const std::string strPostOffice = m_strBase + "/postoffice";
        ASSERT_EQ(MAPIInitialize(nullptr), S_OK);
        m_fInitialized = true;
        ASSERT_EQ(
            tlv::mapi::HrCreateProfile("A",
                { { "Mailbox", "ann" }, { "DisplayName", "Ann Archer" }, { "PostOffice", strPostOffice } },
                true),
            S_OK);
        ASSERT_EQ(
            tlv::mapi::HrCreateProfile("B",
                { { "Mailbox", "bob" }, { "DisplayName", "Bob Baker" }, { "PostOffice", strPostOffice } },
                false),
            S_OK);
        static char cmdLine[] = "";
        theApp.m_lpCmdLine = cmdLine;
        theApp.m_nCmdShow = SW_SHOWNORMAL;
        ASSERT_TRUE(theApp.InitInstance());
        m_pB = std::make_unique<tlv::mapi::postoffice::test::CProfileSession>("B");
        ASSERT_TRUE(m_pB->Ok());
        ClearTrace();
    }
    void TearDown() override
    {
        m_pB.reset();
        FormTest::TearDown();
        if (m_fInitialized)
            MAPIUninitialize();
    }

    static void PumpUntilIdle()
    {
        for (int i = 0; i < 50; ++i) {
            tlv::mapi::postoffice::test::PumpUntilIdle();
            Pump();
            if (!tlv::mapi::postoffice::SpoolersBusy())
                break;
        }
    }

    // The entry identifier of the message in A's inbox with this subject and class IPM.Note;
    // empty when there is none.
    static Bytes InboxMessageOfA(const std::string& strSubject)
    {
        LPMAPITABLE ptbl = nullptr;
        EXPECT_EQ(theApp.m_pfldrInBox->GetContentsTable(0, &ptbl), S_OK);
        SizedSPropTagArray(3, cols) = { 3, { PR_ENTRYID, PR_SUBJECT, PR_MESSAGE_CLASS } };
        EXPECT_EQ(ptbl->SetColumns(LPSPROPTAGARRAY_OF(cols), 0), S_OK);
        LPSRowSet prws = nullptr;
        EXPECT_EQ(ptbl->QueryRows(1000, 0, &prws), S_OK);
        Bytes eid;
        for (ULONG i = 0; prws && i < prws->cRows; ++i) {
            const SPropValue* pv = prws->aRow[i].lpProps;
            if (pv[1].ulPropTag == PR_SUBJECT && strSubject == pv[1].Value.lpszA
                && pv[2].ulPropTag == PR_MESSAGE_CLASS && std::string(pv[2].Value.lpszA) == "IPM.Note")
                eid.assign(pv[0].Value.bin.lpb, pv[0].Value.bin.lpb + pv[0].Value.bin.cb);
        }
        if (prws)
            FreeRowSet(prws);
        ptbl->Release();
        return eid;
    }

    // The message in B's inbox with this subject, or null.
    std::unique_ptr<tlv::mapi::postoffice::SMessageImage> InboxMessageOfB(const std::string& strSubject)
    {
        for (tlv::mapi::postoffice::SMessageImage& m : m_pB->Messages(m_pB->Inbox()))
            if (tlv::mapi::postoffice::BagString(m.props, PR_SUBJECT) == strSubject)
                return std::make_unique<tlv::mapi::postoffice::SMessageImage>(std::move(m));
        return nullptr;
    }

    bool m_fInitialized = false;
    std::unique_ptr<tlv::mapi::postoffice::test::CProfileSession> m_pB;
};
