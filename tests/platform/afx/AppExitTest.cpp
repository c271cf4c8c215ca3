// The application's exit deletes the registered document templates (whose menus belong to the
// windowing layer) then, not among the static destructors; a second exit finds none left.
#include "AfxTestSupport.h"

namespace {

class CExitApp : public CWinApp {
public:
    CExitApp()
        : CWinApp("ExitTest")
    {
    }
};

class CCountedTemplate : public CMultiDocTemplate {
public:
    explicit CCountedTemplate(int* pcDeleted)
        : CMultiDocTemplate(0, nullptr, nullptr, nullptr)
        , m_pcDeleted(pcDeleted)
    {
    }
    ~CCountedTemplate() override { ++*m_pcDeleted; }
    int* m_pcDeleted;
};

TEST(AppExitTest, ExitInstanceDeletesTheRegisteredTemplates)
{
    CExitApp app;
    int cDeleted = 0;
    app.AddDocTemplate(new CCountedTemplate(&cDeleted));
    auto* pKept = new CCountedTemplate(&cDeleted);
    pKept->m_bAutoDelete = FALSE;
    app.AddDocTemplate(pKept);
    app.ExitInstance();
    EXPECT_EQ(cDeleted, 1);
    EXPECT_EQ(app.GetFirstDocTemplatePosition(), nullptr);
    app.ExitInstance();
    EXPECT_EQ(cDeleted, 1);
    delete pKept;
}

} // namespace
