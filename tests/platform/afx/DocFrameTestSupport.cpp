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
std::vector<int> g_answers;
std::vector<std::string>* g_pTexts = nullptr;
} // namespace

void AnswerMessageBoxes(std::vector<int> answers, std::vector<std::string>* pTexts)
{
    g_answers = std::move(answers);
    g_pTexts = pTexts;
}

// FIXME: the class library's message box is not there yet; until it is, this weak stand-in answers
// from the list above. Remove it (and answer through tlv::win::SetModalHook) when AfxMessageBox lands.
[[gnu::weak]] int AfxMessageBox(LPCSTR lpszText, UINT, UINT)
{
    if (g_pTexts)
        g_pTexts->push_back(lpszText ? lpszText : "");
    if (g_answers.empty())
        return IDCANCEL;
    int answer = g_answers.front();
    g_answers.erase(g_answers.begin());
    return answer;
}

IMPLEMENT_DYNCREATE(CNoteView, CView)
IMPLEMENT_DYNCREATE(CTestMainFrame, CMDIFrameWnd)
