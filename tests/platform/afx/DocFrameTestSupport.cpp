// The run-time classes and message maps of the document/view test classes, and answering the
// message boxes they raise through the layer's modal hook.
#include "DocFrameTestSupport.h"

#include <QApplication>
#include <QMessageBox>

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

// The text of the message box that is up: the layer shows it in the toolkit's message box.
std::string ShownMessageBoxText()
{
    for (QWidget* pWidget : QApplication::topLevelWidgets())
        if (auto* pBox = qobject_cast<QMessageBox*>(pWidget); pBox && pBox->isVisible())
            return pBox->text().toStdString();
    for (QWidget* pWidget : QApplication::allWidgets())
        if (auto* pBox = qobject_cast<QMessageBox*>(pWidget); pBox && pBox->isVisible())
            return pBox->text().toStdString();
    return "(no message box)";
}

} // namespace

void AnswerMessageBoxes(std::vector<int> answers, std::vector<std::string>* pTexts)
{
    if (answers.empty() && !pTexts) {
        tlv::win::SetModalHook({});
        return;
    }
    // Each box that comes up is answered with the next button; IDCANCEL once the list is used up.
    auto pending = std::make_shared<std::vector<int>>(std::move(answers));
    tlv::win::SetModalHook([pending, pTexts](HWND hwndBox) {
        if (pTexts)
            pTexts->push_back(ShownMessageBoxText());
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
