// The file stream on real files in the scratch HOME: the edge cases of reading, growing, copying,
// seeking and opening as one table, clones that outlive their original, delete-on-release, and
// copies into a target that fails.
#include "streams/STREAM.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Every test works in a fresh folder named after itself, opens its streams through OpenFileStream
// or, for delete-on-release, by building a CFileStream on a descriptor, and checks both the status
// returned and the bytes left on disk. The static helpers turn seeking, asking for the position
// and draining a stream into single calls. Streams are raw counted pointers, so a test asks for
// positions first, then releases the stream and only then compares the file.
class FileStreamTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The test's own name keeps the folders apart. HOME must be set, because fs::path cannot
        // be built from a null pointer.
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        m_dir = fs::path(std::getenv("HOME")) / "streams-tests" / info->name();
        // Nothing cleans up after a test, so leftovers go here; a pipe left by an earlier run, for
        // one, would make mkfifo fail.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
    }

    std::string PathOf(const char* name) const { return (m_dir / name).string(); }

    static void WriteFile(const std::string& path, const std::string& content)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
    }

    // The file's bytes; nullopt when it does not exist.
    static std::optional<std::string> ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        // Buffer iterators skip no whitespace and keep zero bytes, which the SetSize row compares.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A seek by 0 from the current position moves nothing and reports where the stream stands.
    static ULONGLONG Position(IStream* pstm)
    {
        ULARGE_INTEGER pos {};
        LARGE_INTEGER zero {};
        EXPECT_EQ(pstm->Seek(zero, STREAM_SEEK_CUR, &pos), S_OK);
        return pos.QuadPart;
    }

    static HRESULT SeekTo(IStream* pstm, LONGLONG ll, DWORD dwOrigin, ULONGLONG* pNew = nullptr)
    {
        LARGE_INTEGER move {};
        move.QuadPart = ll;
        ULARGE_INTEGER pos {};
        HRESULT hr = pstm->Seek(move, dwOrigin, &pos);
        // Stored on failure too; pos starts at 0, so a Seek that fails without writing it gives 0.
        if (pNew)
            *pNew = pos.QuadPart;
        return hr;
    }

    // Reads from the present position, so callers seek to 0 first when they want the whole file,
    // and leaves the stream at its end. Ten bytes arrive as 7, 3 and then 0, which ends the loop;
    // a failed read ends it too, and shows only as missing text.
    static std::string ReadAll(IStream* pstm)
    {
        std::string text;
        char buf[7]; // small, so that several reads are needed
        ULONG cb = 0;
        while (SUCCEEDED(pstm->Read(buf, sizeof(buf), &cb)) && cb > 0)
            text.append(buf, cb);
        return text;
    }

    fs::path m_dir;
};

TEST_F(FileStreamTest, EdgeCases)
{
    struct Result {
        HRESULT hr = S_OK;
        ULONGLONG value = 0; // what the step reports: a count or a position
        ULONGLONG value2 = 0;
    };
    // One row of the table. When hrOpen is a failure, step, hr, the values and position are not
    // looked at, but after is still compared.
    struct Case {
        const char* name;
        std::optional<std::string> content; // nullopt: the file does not exist
        ULONG grfMode;
        HRESULT hrOpen;
        std::function<Result(IStream*, const std::string& dir)> step; // run when the open succeeded
        HRESULT hr;
        ULONGLONG value;
        ULONGLONG value2;
        std::optional<std::string> after; // the file afterwards
        ULONGLONG position; // the stream's position afterwards
    };
    const auto readAtEnd = [](IStream* p, const std::string&) {
        SeekTo(p, 0, STREAM_SEEK_END);
        char buf[16];
        // A value Read has to overwrite: the row expects 0, so a Read that left the count alone
        // would show up as 99.
        ULONG cb = 99;
        Result r;
        r.hr = p->Read(buf, sizeof(buf), &cb);
        r.value = cb;
        return r;
    };
    const auto setSize = [](ULONGLONG size) {
        // The size is captured by value, since the step runs long after setSize has returned.
        return [size](IStream* p, const std::string&) {
            // Position 2 is neither the start nor the end of the four bytes, so finding it again
            // afterwards proves that SetSize moved nothing, whether it failed or grew the file.
            SeekTo(p, 2, STREAM_SEEK_SET);
            ULARGE_INTEGER li {};
            li.QuadPart = size;
            return Result { p->SetSize(li), 0, 0 };
        };
    };
    // Starts at 1 in "hello" and asks for 100 bytes: four are left, so both counts are 4, the copy
    // is "ello" and the source ends at 5.
    const auto copyPastEnd = [](IStream* p, const std::string& dir) {
        IStream* pTarget = nullptr;
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
        // returns a Result.
        EXPECT_EQ(OpenFileStream((dir + "/copy").c_str(), 0x1001, &pTarget), S_OK);
        SeekTo(p, 1, STREAM_SEEK_SET);
        ULARGE_INTEGER cb {}, cbRead {}, cbWritten {};
        cb.QuadPart = 100;
        Result r;
        r.hr = p->CopyTo(pTarget, cb, &cbRead, &cbWritten);
        pTarget->Release();
        r.value = cbRead.QuadPart;
        r.value2 = cbWritten.QuadPart;
        EXPECT_EQ(ReadFile(dir + "/copy"), std::string("ello"));
        return r;
    };
    const auto seekZeroFromEnd = [](IStream* p, const std::string&) {
        Result r;
        r.hr = SeekTo(p, 0, STREAM_SEEK_END, &r.value);
        return r;
    };
    const auto nothing = [](IStream*, const std::string&) { return Result {}; };

    // After the step come hr, the two values, the file and the position. The grown file needs an
    // explicit length of 7, four letters and three zeros, as a plain literal would end at the
    // first zero.
    const Case cases[] = {
        { "read at the end gives 0 bytes", "abc", 0, S_OK, readAtEnd, S_OK, 0, 0, "abc", 3 },
        { "SetSize to the present size fails", "abcd", 2, S_OK, setSize(4), E_FAIL, 0, 0, "abcd", 2 },
        { "SetSize smaller fails", "abcd", 2, S_OK, setSize(1), E_FAIL, 0, 0, "abcd", 2 },
        { "SetSize larger appends zeros and keeps the position", "abcd", 2, S_OK, setSize(7), S_OK, 0, 0,
            std::string("abcd\0\0\0", 7), 2 },
        { "CopyTo past the end copies what there is", "hello", 0, S_OK, copyPastEnd, S_OK, 4, 4, "hello", 5 },
        { "seek by 0 from the end gives the size", "hello", 0, S_OK, seekZeroFromEnd, S_OK, 5, 0, "hello",
            5 },
        { "a missing file with mode 0", std::nullopt, 0, STG_E_ACCESSDENIED, nothing, S_OK, 0, 0,
            std::nullopt, 0 },
        { "a missing file with mode 0x1001 is created", std::nullopt, 0x1001, S_OK, nothing, S_OK, 0, 0, "",
            0 },
        { "0x1001 truncates an existing file", "old", 0x1001, S_OK, nothing, S_OK, 0, 0, "", 0 },
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each row, so that the missing files are really missing and one row's copy
        // cannot be taken for another's.
        std::string dir = (m_dir / std::to_string(++n)).string();
        fs::create_directories(dir);
        std::string path = dir + "/file";
        if (c.content)
            WriteFile(path, *c.content);
        // Not null on purpose: the null check below then proves that a failed open clears the
        // pointer.
        IStream* pstm = reinterpret_cast<IStream*>(1);
        // A failure here ends the whole test, so later rows do not run.
        ASSERT_EQ(OpenFileStream(path.c_str(), c.grfMode, &pstm), c.hrOpen);
        if (FAILED(c.hrOpen)) {
            EXPECT_EQ(pstm, nullptr);
        } else {
            ASSERT_NE(pstm, nullptr);
            Result r = c.step(pstm, dir);
            EXPECT_EQ(r.hr, c.hr);
            EXPECT_EQ(r.value, c.value);
            EXPECT_EQ(r.value2, c.value2);
            EXPECT_EQ(Position(pstm), c.position);
            // A count of 0 shows that the step left no reference behind.
            EXPECT_EQ(pstm->Release(), 0u);
        }
        // An absent file and an empty one differ here: nullopt after a refused open proves that
        // nothing was created, while "" asks for a file without content.
        EXPECT_EQ(ReadFile(path), c.after);
    }
}

TEST_F(FileStreamTest, WritesReadsAndCopiesInChunksExactly)
{
    std::string data;
    // The pattern repeats every 251 bytes (0, 138, 25 and so on), which does not divide the
    // 8192-byte chunk, so a chunk lost, repeated or swapped changes the data.
    for (int i = 0; i < 20000; ++i) // more than two chunks of the copy
        data += static_cast<char>((i * 7919) % 251);
    IStream* pstm = nullptr;
    // The mode has to allow writing and reading, as the same stream does both.
    ASSERT_EQ(OpenFileStream(PathOf("data").c_str(), 0x1012, &pstm), S_OK);
    ULONG cbWritten = 0;
    ASSERT_EQ(pstm->Write(data.data(), ULONG(data.size()), &cbWritten), S_OK);
    EXPECT_EQ(cbWritten, data.size());
    // The write left the position at the end, where ReadAll would find nothing; the same holds for
    // the copy below, after ReadAll.
    ASSERT_EQ(SeekTo(pstm, 0, STREAM_SEEK_SET), S_OK);
    EXPECT_EQ(ReadAll(pstm), data);

    IStream* pTarget = nullptr;
    ASSERT_EQ(OpenFileStream(PathOf("target").c_str(), 0x1001, &pTarget), S_OK);
    ASSERT_EQ(SeekTo(pstm, 0, STREAM_SEEK_SET), S_OK);
    ULARGE_INTEGER cb {}, cbRead {}, cbCopied {};
    cb.QuadPart = data.size();
    EXPECT_EQ(pstm->CopyTo(pTarget, cb, &cbRead, &cbCopied), S_OK);
    EXPECT_EQ(cbRead.QuadPart, data.size());
    EXPECT_EQ(cbCopied.QuadPart, data.size());
    pTarget->Release();
    pstm->Release();
    EXPECT_EQ(ReadFile(PathOf("target")), data);
}

TEST_F(FileStreamTest, ACloneOutlivesItsOriginalAndKeepsItsOwnPosition)
{
    WriteFile(PathOf("f"), "0123456789");
    IStream* pstm = nullptr;
    ASSERT_EQ(OpenFileStream(PathOf("f").c_str(), 0, &pstm), S_OK);
    ASSERT_EQ(SeekTo(pstm, 4, STREAM_SEEK_SET), S_OK);
    IStream* pClone = nullptr;
    ASSERT_EQ(pstm->Clone(&pClone), S_OK);
    ASSERT_NE(pClone, nullptr);
    EXPECT_EQ(Position(pClone), 4u); // it starts where the original stood

    ASSERT_EQ(SeekTo(pstm, 1, STREAM_SEEK_SET), S_OK);
    EXPECT_EQ(Position(pClone), 4u); // and moves on its own

    // The clone holds no reference to the original object: the count reaches 0 here, yet the clone
    // goes on reading from 4.
    EXPECT_EQ(pstm->Release(), 0u);
    EXPECT_EQ(ReadAll(pClone), "456789");
    ASSERT_EQ(SeekTo(pClone, 0, STREAM_SEEK_SET), S_OK);
    EXPECT_EQ(ReadAll(pClone), "0123456789");
    EXPECT_EQ(pClone->Release(), 0u);
}

TEST_F(FileStreamTest, DeleteOnReleaseRemovesTheFileWhenTheLastStreamGoes)
{
    std::string path = PathOf("temp");
    WriteFile(path, "x");
    int hFile = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(hFile, 0);
    // Built directly because the delete flag is an argument of the constructor.
    IStream* pstm = new CFileStream(hFile, path.c_str(), grfFileStreamDeleteOnRelease);
    IStream* pClone = nullptr;
    ASSERT_EQ(pstm->Clone(&pClone), S_OK);
    pstm->Release();
    EXPECT_TRUE(fs::exists(path)); // the clone still has it
    EXPECT_EQ(ReadAll(pClone), "x");
    pClone->Release();
    EXPECT_FALSE(fs::exists(path));

    // A stream made by OpenFileStream never deletes its file.
    WriteFile(path, "y");
    ASSERT_EQ(OpenFileStream(path.c_str(), 0, &pstm), S_OK);
    pstm->Release();
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(FileStreamTest, OnlyRegularFilesOpen)
{
    IStream* pstm = nullptr;
    // A plain read-only open of a folder succeeds on POSIX, so the refusal has to come from a
    // check of the file's type.
    fs::create_directories(PathOf("folder"));
    EXPECT_EQ(OpenFileStream(PathOf("folder").c_str(), 0, &pstm), STG_E_ACCESSDENIED);
    EXPECT_EQ(pstm, nullptr);
    // A named pipe without a writer would block a plain open.
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    EXPECT_EQ(OpenFileStream(PathOf("pipe").c_str(), 0, &pstm), STG_E_ACCESSDENIED);
    EXPECT_EQ(OpenFileStream(nullptr, 0, &pstm), STG_E_ACCESSDENIED);
    EXPECT_EQ(OpenFileStream(PathOf("x").c_str(), 3, &pstm), STG_E_ACCESSDENIED); // no such access
    // The bad mode must be refused before the file is created.
    EXPECT_FALSE(fs::exists(PathOf("x")));
}

// A target that takes the first write and then fails with a status of its own.
class CFullDisk final : public IStream {
public:
    STDMETHODIMP QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    // Fixed counts: the target lives on the test's stack, so taking and dropping references must
    // not destroy it.
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP Read(void*, ULONG, ULONG*) override { return E_NOTIMPL; }
    STDMETHODIMP Write(const void*, ULONG cb, ULONG* pcbWritten) override
    {
        // The counter also rises for refused writes, so it tells how often the copy tried. A
        // refused write leaves the caller's count untouched.
        if (m_cWrites++ > 0)
            return STG_E_MEDIUMFULL;
        m_cbTaken += cb;
        if (pcbWritten)
            *pcbWritten = cb;
        return S_OK;
    }
    STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    STDMETHODIMP SetSize(ULARGE_INTEGER) override { return E_NOTIMPL; }
    STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override
    {
        return E_NOTIMPL;
    }
    STDMETHODIMP Commit(DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Revert() override { return E_NOTIMPL; }
    STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Stat(STATSTG*, DWORD) override { return E_NOTIMPL; }
    STDMETHODIMP Clone(IStream**) override { return E_NOTIMPL; }
    int m_cWrites = 0;
    ULONG m_cbTaken = 0;
};

TEST_F(FileStreamTest, ACopyIntoAFailingTargetFails)
{
    WriteFile(PathOf("big"), std::string(3 * 8192, 'z'));
    IStream* pstm = nullptr;
    ASSERT_EQ(OpenFileStream(PathOf("big").c_str(), 0, &pstm), S_OK);
    CFullDisk target;
    ULARGE_INTEGER cb {}, cbRead {}, cbWritten {};
    cb.QuadPart = 3 * 8192;
    EXPECT_EQ(pstm->CopyTo(&target, cb, &cbRead, &cbWritten), STG_E_MEDIUMFULL);
    // The first chunk is read and written. The second is read, making 16384 bytes, but its write
    // is refused, so written stays at 8192 and the third chunk is never read.
    EXPECT_EQ(cbWritten.QuadPart, 8192u);
    EXPECT_EQ(cbRead.QuadPart, 2 * 8192u);
    EXPECT_EQ(target.m_cWrites, 2); // it stopped at the failure

    // A read-only target fails every write with E_FAIL.
    IStream* pReadOnly = nullptr;
    // The file has to exist beforehand, since mode 0 refuses a missing one.
    WriteFile(PathOf("ro"), "");
    ASSERT_EQ(OpenFileStream(PathOf("ro").c_str(), 0, &pReadOnly), S_OK);
    // The failed copy left the source partway through, so it is wound back to have bytes to write.
    ASSERT_EQ(SeekTo(pstm, 0, STREAM_SEEK_SET), S_OK);
    // The counts may be null when the caller does not want them.
    EXPECT_EQ(pstm->CopyTo(pReadOnly, cb, nullptr, nullptr), E_FAIL);
    pReadOnly->Release();
    pstm->Release();
}

} // namespace
