// mbox, maildir and .eml files: finding the messages in them and writing messages into them.
#include "mapi/mime/MailFiles.h"

#include "mapi/MapiCodes.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tlv::mapi::mime {

namespace {

// stat follows symbolic links, so a link to a folder counts as a folder. A path that cannot be
// examined counts as none.
bool IsDir(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st { };
    return stat(path.c_str(), &st) == 0;
}

// The regular files of a folder, by name, without hidden ones.
std::vector<std::string> FilesOf(const std::string& dir, const char* suffix = nullptr)
{
    // A folder that cannot be opened gives the same empty list as an empty one, so a maildir
    // lacking new or cur still reads as having no messages there.
    std::vector<std::string> out;
    DIR* d = opendir(dir.c_str());
    if (!d)
        return out;
    while (dirent* e = readdir(d)) {
        std::string name = e->d_name;
        // This also drops the "." and ".." entries.
        if (name.empty() || name[0] == '.')
            continue;
        if (suffix) {
            size_t n = strlen(suffix);
            // The length test comes first because the pointer arithmetic after it needs a name at
            // least as long as the suffix. Case is ignored, so "A.EML" matches ".eml".
            if (name.size() < n || strcasecmp(name.c_str() + name.size() - n, suffix) != 0)
                continue;
        }
        struct stat st { };
        if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            out.push_back(name);
    }
    closedir(d);
    // readdir promises no order; sorting makes repeated reads of an unchanged folder deliver the
    // messages in the same sequence.
    std::sort(out.begin(), out.end());
    return out;
}

// Sizes the buffer from the end position and reads the file in one go. An empty file succeeds with
// empty bytes; a read that comes up short fails.
bool ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    in.seekg(0);
    bytes.resize(size > 0 ? static_cast<size_t>(size) : 0);
    return static_cast<bool>(in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())));
}

// The space matters: a header field "From: a" has a colon in fifth place and is not a separator.
bool IsFromLine(const std::string& line)
{
    return line.compare(0, 5, "From ") == 0;
}

// ">From ", ">>From ": one quoting level of a line that starts with "From " (mboxrd).
bool IsQuotedFromLine(const std::string& line)
{
    size_t i = 0;
    while (i < line.size() && line[i] == '>')
        ++i;
    return i > 0 && line.compare(i, 5, "From ") == 0;
}

// Looks for the S flag after the last ":2,", so "1.a:2,RS" is read and "1.a:2,R" is not. A name
// without that part is unread.
bool ReadFlagOfMaildirName(const std::string& name)
{
    size_t info = name.rfind(":2,");
    return info != std::string::npos && name.find('S', info + 3) != std::string::npos;
}

// The Status field of an mbox message's header says whether it was read.
bool ReadFlagOfHeader(const std::string& bytes)
{
    size_t end = bytes.find("\n\n");
    size_t pos = 0;
    while (pos < bytes.size() && (end == std::string::npos || pos < end)) {
        // The first Status field decides. "RO" contains an R and means read, while "O" alone means
        // unread.
        if (bytes.compare(pos, 7, "Status:") == 0) {
            size_t eol = bytes.find('\n', pos);
            return bytes.substr(pos + 7, eol - pos - 7).find('R') != std::string::npos;
        }
        size_t eol = bytes.find('\n', pos);
        if (eol == std::string::npos)
            break;
        pos = eol + 1;
    }
    return false;
}

// Splits the file at "From " lines that follow a blank line or open the file. Each message is
// gathered in item and handed to fn when the next separator or the end of the file arrives. When
// fn returns false, reading stops and the result is still S_OK.
HRESULT ReadMbox(const std::string& path, const std::function<bool(SMailItem&)>& fn, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read " + path + ": " + strerror(errno);
        return MAPI_E_NOT_FOUND;
    }
    SMailItem item;
    bool inMessage = false, prevBlank = true;
    std::string line;
    auto deliver = [&]() -> bool {
        // The first separator has no message before it, so there is nothing to hand over yet.
        if (!inMessage)
            return true;
        // The blank line before the next separator belongs to the mbox, not the message.
        if (item.bytes.size() >= 2 && item.bytes.compare(item.bytes.size() - 2, 2, "\n\n") == 0)
            item.bytes.pop_back();
        item.fRead = ReadFlagOfHeader(item.bytes);
        bool go = fn(item);
        // Starts the next message from an empty item, whatever fn did with this one.
        item = SMailItem {};
        return go;
    };
    while (std::getline(in, line)) {
        // The tests run on the line without its carriage return, but the message keeps it, so
        // files with CRLF line ends are split the same way and their bytes stay as they were.
        bool hadCr = !line.empty() && line.back() == '\r';
        std::string bare = hadCr ? line.substr(0, line.size() - 1) : line;
        if (prevBlank && IsFromLine(bare)) {
            if (!deliver())
                return S_OK;
            inMessage = true;
            // Cleared so that a "From " line directly below a separator is taken as message text,
            // not as another separator.
            prevBlank = false;
            continue;
        }
        // Text before the first separator belongs to no message and is dropped; only its blank
        // lines matter, as they allow a separator to follow.
        if (!inMessage) {
            prevBlank = bare.empty();
            continue;
        }
        // Takes off one level of quoting, undoing what CMboxWriter::Write adds: ">From here"
        // becomes "From here" and ">>From here" becomes ">From here".
        if (IsQuotedFromLine(bare))
            line.erase(0, 1);
        item.bytes += line;
        item.bytes += '\n';
        prevBlank = bare.empty();
    }
    // Checked before the last message is delivered, so a message cut short by a read error does
    // not reach fn.
    if (in.bad()) {
        error = "cannot read " + path;
        return MAPI_E_DISK_ERROR;
    }
    // The last message has no separator after it. The answer of fn is not needed, as nothing
    // remains to read.
    deliver();
    return S_OK;
}

// The name goes into maildir file names, where a slash would split the path and a colon starts the
// flags, so both are replaced by octal escapes: "a:b" becomes "a\072b".
std::string HostName()
{
    char host[256] = "localhost";
    // The last byte is kept out of the call and stays zero, so the loop below finds an end even
    // when the name was cut.
    gethostname(host, sizeof host - 1);
    std::string out;
    for (const char* p = host; *p; ++p)
        out += *p == '/' ? std::string("\\057") : *p == ':' ? std::string("\\072") : std::string(1, *p);
    return out;
}

// With exclusive set an existing file is left alone and the call fails with errno EEXIST, which
// CEmlWriter relies on; otherwise the old content is cut off. The file is readable and writable by
// its owner only.
bool WriteWhole(const std::string& path, const std::string& bytes, bool exclusive)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | (exclusive ? O_EXCL : O_TRUNC) | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        // A signal may interrupt write before anything was written; the same piece is tried again.
        // A partial write moves done forward and the loop sends the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // Some file systems report a failed write only at close, so its result counts too.
    return close(fd) == 0;
}

// Owns the FILE it is given. Close reports whether the data reached the disk; the destructor only
// releases a file that was not closed, and any error there is lost.
class CMboxWriter : public CMailWriter {
public:
    explicit CMboxWriter(FILE* f)
        : m_f(f)
    {
    }
    ~CMboxWriter() override
    {
        if (m_f)
            fclose(m_f);
    }
    // Builds the separator, the message and the closing blank line in one buffer. Write must come
    // before Close, which gives up the file.
    HRESULT Write(const std::string& bytes, bool fRead) override
    {
        std::time_t now = std::time(nullptr);
        std::tm tm {};
        gmtime_r(&now, &tm);
        char stamp[64];
        std::strftime(stamp, sizeof stamp, "%a %b %e %H:%M:%S %Y", &tm);
        std::string out = std::string("From MAILER-DAEMON ") + stamp + "\n";
        // Goes ahead of the message's own header, so ReadFlagOfHeader meets this Status field
        // first when the mbox is read back.
        if (fRead)
            out += "Status: RO\n";
        size_t pos = 0;
        while (pos < bytes.size()) {
            size_t eol = bytes.find('\n', pos);
            std::string line = bytes.substr(pos, eol == std::string::npos ? std::string::npos : eol - pos);
            // Lines already quoted get one more mark as well; otherwise a genuine ">From " line
            // would lose its own mark on reading.
            if (IsFromLine(line) || IsQuotedFromLine(line))
                out += '>';
            out += line;
            out += '\n';
            if (eol == std::string::npos)
                break;
            pos = eol + 1;
        }
        // This blank line lets the next separator be recognised; ReadMbox takes it off again.
        out += '\n';
        return fwrite(out.data(), 1, out.size(), m_f) == out.size() ? S_OK : MAPI_E_DISK_ERROR;
    }
    HRESULT Close() override
    {
        if (!m_f)
            return S_OK;
        // fflush moves the data from the process to the system and fsync from there to the disk,
        // so the order matters.
        bool ok = fflush(m_f) == 0 && fsync(fileno(m_f)) == 0;
        // fclose stands first in the condition so that it runs even when the flush failed.
        // Clearing m_f afterwards makes a second Close harmless and keeps the destructor from
        // closing again.
        ok = fclose(m_f) == 0 && ok;
        m_f = nullptr;
        return ok ? S_OK : MAPI_E_DISK_ERROR;
    }

private:
    FILE* m_f = nullptr;
};

// Needs the folders tmp, new and cur in place; HrOpenMailWriter makes them before it creates the
// writer.
class CMaildirWriter : public CMailWriter {
public:
    explicit CMaildirWriter(std::string dir)
        : m_dir(std::move(dir))
        , m_host(HostName())
    {
    }
    HRESULT Write(const std::string& bytes, bool fRead) override
    {
        char unique[128];
        // The counter keeps messages written within one second apart. At time 1000, process 42 on
        // host "box" names its first message "1000.M000000P42.box" and its second
        // "1000.M000001P42.box".
        std::snprintf(unique, sizeof unique, "%lld.M%06lluP%d", static_cast<long long>(std::time(nullptr)),
            static_cast<unsigned long long>(m_count++), static_cast<int>(getpid()));
        std::string name = std::string(unique) + "." + m_host;
        std::string tmp = m_dir + "/tmp/" + name;
        if (!WriteWhole(tmp, bytes, true))
            return MAPI_E_DISK_ERROR;
        // The message is written in full under tmp and then renamed, so a program watching new or
        // cur does not see half of it. Read messages go to cur with the S flag that
        // ReadFlagOfMaildirName looks for, unread ones to new without flags.
        std::string final = fRead ? m_dir + "/cur/" + name + ":2,S" : m_dir + "/new/" + name;
        if (rename(tmp.c_str(), final.c_str()) != 0) {
            unlink(tmp.c_str());
            return MAPI_E_DISK_ERROR;
        }
        return S_OK;
    }
    HRESULT Close() override { return S_OK; }

private:
    std::string m_dir, m_host;
    unsigned long long m_count = 0;
};

class CEmlWriter : public CMailWriter {
public:
    explicit CEmlWriter(std::string dir)
        : m_dir(std::move(dir))
    {
    }
    HRESULT Write(const std::string& body, bool fRead) override
    {
        // As in an mbox, the Status field keeps the read state.
        const std::string bytes = fRead ? "Status: RO\n" + body : body;
        // Numbers after those already there, so that files of an earlier export stay.
        for (;;) {
            char name[32];
            // Counting starts at 000001. If 000001 to 000003 exist, three attempts fail with
            // EEXIST and the message becomes 000004.eml; m_count stays there, so the next message
            // begins at 000005.
            std::snprintf(name, sizeof name, "/%06llu.eml", static_cast<unsigned long long>(++m_count));
            std::string path = m_dir + name;
            if (WriteWhole(path, bytes, true))
                return S_OK;
            if (errno != EEXIST)
                return MAPI_E_DISK_ERROR;
        }
    }
    HRESULT Close() override { return S_OK; }

private:
    std::string m_dir;
    unsigned long long m_count = 0;
};

// Makes one level only, so the parent has to exist. A folder that is already there is a success, a
// plain file of that name is not.
bool MakeDir(const std::string& path)
{
    return mkdir(path.c_str(), 0700) == 0 || (errno == EEXIST && IsDir(path));
}

} // namespace

HRESULT HrDetectMailFormat(const std::string& path, MailFormat& format)
{
    if (!Exists(path))
        return MAPI_E_NOT_FOUND;
    if (IsDir(path)) {
        // Either cur or new is enough for a maildir; any other folder is taken as a folder of .eml
        // files.
        format = IsDir(path + "/cur") || IsDir(path + "/new") ? MailFormat::Maildir : MailFormat::Eml;
        return S_OK;
    }
    std::ifstream in(path, std::ios::binary);
    char head[5] = {};
    in.read(head, 5);
    // A file shorter than five bytes, an empty one included, is taken as a single .eml message.
    format = in.gcount() == 5 && memcmp(head, "From ", 5) == 0 ? MailFormat::Mbox : MailFormat::Eml;
    return S_OK;
}

// Opens no message for the two folder formats, it only counts names. A single .eml file counts as
// 1.
HRESULT HrCountMail(const std::string& path, MailFormat format, size_t& count)
{
    count = 0;
    switch (format) {
    case MailFormat::Maildir:
        count = FilesOf(path + "/new").size() + FilesOf(path + "/cur").size();
        return S_OK;
    case MailFormat::Eml:
        count = IsDir(path) ? FilesOf(path, ".eml").size() : 1;
        return S_OK;
    case MailFormat::Mbox: {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return MAPI_E_NOT_FOUND;
        std::string line;
        bool prevBlank = true;
        // Follows the same separator rule as ReadMbox, so the count matches the messages it
        // delivers. The two have to be changed together.
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (prevBlank && IsFromLine(line))
                ++count;
            prevBlank = line.empty();
        }
        return S_OK;
    }
    }
    return MAPI_E_INVALID_PARAMETER;
}

// For maildir and .eml the list of files is made before the first message is read, so files that
// appear while fn runs are not picked up. When fn returns false the loop ends and the result is
// S_OK.
HRESULT HrReadMail(
    const std::string& path, MailFormat format, const std::function<bool(SMailItem&)>& fn, std::string& error)
{
    if (format == MailFormat::Mbox)
        return ReadMbox(path, fn, error);
    std::vector<std::pair<std::string, bool>> files; // path, read
    if (format == MailFormat::Maildir) {
        for (const char* sub : { "/cur", "/new" })
            for (const std::string& name : FilesOf(path + sub))
                files.emplace_back(
                    path + sub + "/" + name, std::string(sub) == "/cur" && ReadFlagOfMaildirName(name));
    } else if (IsDir(path)) {
        for (const std::string& name : FilesOf(path, ".eml"))
            files.emplace_back(path + "/" + name, false);
    } else {
        files.emplace_back(path, false);
    }
    for (const auto& [file, read] : files) {
        SMailItem item;
        if (!ReadFile(file, item.bytes)) {
            // A maildir message another program moved or removed meanwhile is not an error.
            if (errno == ENOENT && format == MailFormat::Maildir)
                continue;
            error = "cannot read " + file + ": " + strerror(errno);
            return MAPI_E_DISK_ERROR;
        }
        // Only a maildir keeps the read state in the file name; for .eml files the flag in the
        // list is a placeholder and the Status field decides.
        item.fRead = format == MailFormat::Maildir ? read : ReadFlagOfHeader(item.bytes);
        if (!fn(item))
            break;
    }
    return S_OK;
}

HRESULT HrOpenMailWriter(
    const std::string& path, MailFormat format, std::unique_ptr<CMailWriter>& writer, std::string& error)
{
    switch (format) {
    case MailFormat::Mbox: {
        // Opened for appending, so messages already in the mbox stay and new ones follow them.
        FILE* f = fopen(path.c_str(), "ab");
        if (!f) {
            error = "cannot write " + path + ": " + strerror(errno);
            return MAPI_E_DISK_ERROR;
        }
        writer = std::make_unique<CMboxWriter>(f);
        return S_OK;
    }
    case MailFormat::Maildir:
        // The maildir itself comes first because MakeDir does not create parents; the first
        // failure stops the chain.
        if (!MakeDir(path) || !MakeDir(path + "/tmp") || !MakeDir(path + "/new") || !MakeDir(path + "/cur")) {
            error = "cannot make the maildir " + path + ": " + strerror(errno);
            return MAPI_E_DISK_ERROR;
        }
        writer = std::make_unique<CMaildirWriter>(path);
        return S_OK;
    case MailFormat::Eml:
        if (!MakeDir(path)) {
            error = "cannot make the folder " + path + ": " + strerror(errno);
            return MAPI_E_DISK_ERROR;
        }
        writer = std::make_unique<CEmlWriter>(path);
        return S_OK;
    }
    return MAPI_E_INVALID_PARAMETER;
}

} // namespace tlv::mapi::mime
