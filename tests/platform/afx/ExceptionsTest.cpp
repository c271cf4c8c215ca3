// Tests of the exception classes and the TRY/CATCH macros: each handler catches only its class,
// AND_CATCH order, THROW_LAST, CATCH_ALL, messages and ReportError through its hook.
#include "afx/Afx.h"

#include "platform/afx/DebugCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Counts live instances, so a test can see that the catcher's Delete freed the object.
class CCountedException : public CException {
    DECLARE_DYNAMIC(CCountedException)
public:
    static inline int s_nLive = 0;
    // With TRUE, Delete frees the object, which must then come from new. FALSE is for objects on
    // the stack, which Delete leaves alone.
    explicit CCountedException(BOOL bAutoDelete = TRUE)
        : CException(bAutoDelete)
    {
        ++s_nLive;
    }
    ~CCountedException() override { --s_nLive; }
};
IMPLEMENT_DYNAMIC(CCountedException, CException)

enum class Thrown { Memory, User, File, Counted, NotSupported };

void Raise(Thrown what)
{
    // The cases need no break, because each one throws and control never reaches the next label.
    switch (what) {
    case Thrown::Memory:
        AfxThrowMemoryException();
    case Thrown::User:
        AfxThrowUserException();
    case Thrown::File:
        AfxThrowFileException(CFileException::fileNotFound, 2, "a.txt");
    case Thrown::Counted:
        THROW(new CCountedException);
    case Thrown::NotSupported:
        AfxThrowNotSupportedException();
    }
}

// Which handler of a memory / file / catch-all chain took the exception.
std::string Handle(Thrown what)
{
    // Stays empty when no handler runs, which matches none of the expected strings.
    std::string handler;
    TRY
    {
        Raise(what);
    }
    CATCH(CMemoryException, e)
    {
        handler = "memory";
        e->Delete();
    }
    AND_CATCH(CFileException, e)
    {
        handler = "file:" + std::to_string(e->m_cause) + ":" + std::string(e->m_strFileName);
        e->Delete();
    }
    // Has to come last: CException is the base of the two classes above and would take their
    // exceptions if it stood first.
    AND_CATCH(CException, e)
    {
        // The class name is read before Delete, which may free the object.
        handler = std::string("other:") + e->GetRuntimeClass()->m_lpszClassName;
        e->Delete();
    }
    END_CATCH
    return handler;
}

} // namespace

TEST(ExceptionsTest, EachHandlerCatchesOnlyItsOwnClass)
{
    struct Case {
        Thrown what;
        const char* expected;
    } cases[] = {
        { Thrown::Memory, "memory" },
        { Thrown::File, "file:2:a.txt" },
        { Thrown::User, "other:CUserException" },
        { Thrown::Counted, "other:CCountedException" },
        { Thrown::NotSupported, "other:CNotSupportedException" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Handle(c.what), c.expected) << c.expected;
    // Only the Counted case creates such an object. A handler that failed to free it would leave
    // the count at 1.
    EXPECT_EQ(CCountedException::s_nLive, 0) << "Delete freed the heap exception";
}

TEST(ExceptionsTest, FirstMatchingHandlerInOrderWins)
{
    std::string handler;
    TRY
    {
        AfxThrowMemoryException();
    }
    // The thrown object is a CMemoryException, but handlers are tried from top to bottom and the
    // base class matches it first.
    CATCH(CException, e)
    {
        handler = "base first";
        e->Delete();
    }
    AND_CATCH(CMemoryException, e)
    {
        handler = "memory second";
        e->Delete();
    }
    END_CATCH
    EXPECT_EQ(handler, "base first");
}

TEST(ExceptionsTest, UnmatchedExceptionsPassToTheOuterHandler)
{
    std::string inner, outer;
    // The macros open and close blocks themselves, so the indentation does not show the nesting:
    // the first CATCH and END_CATCH belong to the inner TRY, the second pair to the outer one.
    TRY { TRY { THROW(new CCountedException);
}
CATCH(CMemoryException, e)
{
    inner = "wrong";
    e->Delete();
}
END_CATCH
}
CATCH(CCountedException, e)
{
    outer = "counted";
    e->Delete();
}
END_CATCH
EXPECT_EQ(inner, "");
EXPECT_EQ(outer, "counted");
EXPECT_EQ(CCountedException::s_nLive, 0);
}

TEST(ExceptionsTest, ThrowLastRethrowsTheSameObject)
{
    CException* pInner = nullptr;
    CException* pOuter = nullptr;
    TRY { TRY { AfxThrowUserException();
}
CATCH(CUserException, e)
{
    // No Delete here: the same object travels on to the outer handler, which is the one to delete
    // it.
    pInner = e;
    THROW_LAST();
}
END_CATCH
}
CATCH_ALL(e)
{
    pOuter = e;
    e->Delete();
}
END_CATCH_ALL
ASSERT_NE(pInner, nullptr);
// Only the addresses are compared. The outer handler has already called Delete, so neither pointer
// may be dereferenced here.
EXPECT_EQ(pOuter, pInner);
}

TEST(ExceptionsTest, CatchAllAndAndCatchAllTakeAnyException)
{
    std::string handler;
    TRY
    {
        AfxThrowFileException(CFileException::diskFull);
    }
    CATCH(CMemoryException, e)
    {
        handler = "memory";
    }
    AND_CATCH_ALL(e)
    {
        handler = e->IsKindOf(RUNTIME_CLASS(CFileException)) ? "all:file" : "all:other";
        e->Delete();
    }
    END_CATCH_ALL
    EXPECT_EQ(handler, "all:file");

    bool reached = false;
    TRY
    {
        reached = true;
    }
    CATCH_ALL(e)
    {
        // Would undo the TRUE set in the block, so the check below also fails if the handler ran
        // without a throw.
        reached = false;
    }
    END_CATCH_ALL
    EXPECT_TRUE(reached) << "a block without a throw runs to its end";
}

TEST(ExceptionsTest, MessagesAndReportError)
{
    char sz[64];
    // Starts at 99 so that the zero written by GetErrorMessage can be told from a value left
    // untouched.
    UINT nHelp = 99;
    CUserException user;
    EXPECT_FALSE(user.GetErrorMessage(sz, sizeof sz, &nHelp));
    EXPECT_STREQ(sz, "");
    EXPECT_EQ(nHelp, 0u);

    CFileException file(CFileException::fileNotFound, 2, "/tmp/x.msg");
    ASSERT_TRUE(file.GetErrorMessage(sz, sizeof sz));
    EXPECT_STREQ(sz, "/tmp/x.msg was not found.");
    // Five bytes hold four characters and the terminating null, so "/tmp/x.msg was not found." is
    // cut to "/tmp".
    char tiny[5];
    ASSERT_TRUE(file.GetErrorMessage(tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "/tmp") << "the message is cut to the buffer";

    // Static because the hook is a plain function pointer: the lambda below can convert to one
    // only if it captures nothing, so it cannot reach ordinary locals.
    static std::string s_text;
    static UINT s_nID, s_nType;
    const AfxReportErrorHook previous
        = AfxSetReportErrorHook([](LPCSTR lpszText, UINT nIDPrompt, UINT nType, UINT) {
              // A null text is stored under a visible name, as a std::string cannot be built from
              // a null pointer.
              s_text = lpszText ? lpszText : "<null>";
              s_nID = nIDPrompt;
              s_nType = nType;
              // An arbitrary result that ReportError has to hand back to its caller.
              return 7;
          });
    CMemoryException memory(FALSE);
    EXPECT_EQ(memory.ReportError(0x10), 7);
    EXPECT_EQ(s_text, "Out of memory.");
    EXPECT_EQ(s_nType, 0x10u);
    user.ReportError(0, 49159);
    EXPECT_EQ(s_text, "<null>") << "without a message of its own the string id is shown";
    EXPECT_EQ(s_nID, 49159u);
    user.ReportError();
    EXPECT_EQ(s_text, "No error message is available.");
    // The hook must be gone before the next part, which checks the traced output that replaces it.
    AfxSetReportErrorHook(previous);

    DebugCapture capture;
    memory.ReportError();
    EXPECT_EQ(capture.Text(), "CMemoryException: Out of memory.\n") << "without a hook the text is traced";
}

TEST(ExceptionsTest, DeleteFreesOnlyHeapExceptions)
{
    {
        // A stack object, so Delete must not free it. The count drops to 0 only when the block
        // ends and its destructor runs.
        CCountedException notOwned(FALSE);
        notOwned.Delete();
        EXPECT_EQ(CCountedException::s_nLive, 1) << "an exception not made to be thrown stays";
    }
    EXPECT_EQ(CCountedException::s_nLive, 0);
    // Handled twice on purpose: the second throw works only if the first handler's Delete left the
    // shared object intact.
    Handle(Thrown::Memory);
    EXPECT_EQ(Handle(Thrown::Memory), "memory") << "the shared memory exception survives Delete";
}

// A failed allocation inside TRY reaches the handlers as the memory exception, and only the
// memory handler; an inner TRY without one passes it on to the outer handler.
TEST(ExceptionsTest, FailedNewArrivesAsMemoryException)
{
    std::string inner, outer;
    // Throws what a failed new throws, without having to use up memory. The handlers still name
    // CMemoryException, so the macros must translate it, and the inner block must pass it on.
    TRY { TRY { throw std::bad_alloc();
}
CATCH(CUserException, e)
{
    inner = "user";
    e->Delete();
}
END_CATCH
}
CATCH(CFileException, e)
{
    outer = "file";
    e->Delete();
}
AND_CATCH(CMemoryException, e)
{
    outer = "memory";
    e->Delete();
}
END_CATCH
EXPECT_EQ(inner, "");
EXPECT_EQ(outer, "memory");
}
