// The run-time classes and message maps of the document/view test classes.
#include "DocFrameTestSupport.h"

int CLetterDoc::s_nDestroyed = 0;
std::vector<std::string> CLetterDoc::s_saved;
BOOL CLetterDoc::s_bFailOpen = FALSE;
BOOL CLetterDoc::s_bFailNew = FALSE;

IMPLEMENT_DYNCREATE(CLetterDoc, CDocument)
BEGIN_MESSAGE_MAP(CLetterDoc, CDocument)
ON_COMMAND(kCmdLetter, OnLetter)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(CParcelDoc, CLetterDoc)
BEGIN_MESSAGE_MAP(CParcelDoc, CLetterDoc)
ON_COMMAND(kCmdParcel, OnParcel)
END_MESSAGE_MAP()

namespace {
std::vector<std::string>* g_pTexts = nullptr;
} // namespace

void AnswerMessageBoxes(std::vector<int> answers, std::vector<std::string>* pTexts)
{
    g_pTexts = pTexts;
    if (answers.empty() && !pTexts) {
        tlv::win::SetModalHook({});
        return;
    }
    // Each box that comes up is answered with the next button; IDCANCEL once the list is used up.
    auto pending = std::make_shared<std::vector<int>>(std::move(answers));
    tlv::win::SetModalHook([pending](HWND hwndBox) {
        if (g_pTexts)
            g_pTexts->push_back(tlv::win::GetMessageBoxText(hwndBox));
        int id = IDCANCEL;
        if (!pending->empty()) {
            id = pending->front();
            pending->erase(pending->begin());
        }
        tlv::win::PressMessageBoxButton(hwndBox, id);
    });
}

IMPLEMENT_DYNCREATE(CNoteView, CView)
IMPLEMENT_DYNCREATE(CTestMainFrame, CMDIFrameWnd)
