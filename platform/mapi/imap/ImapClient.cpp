// IMAP commands and their answers over a CImapConnection.
#include "mapi/imap/ImapClient.h"

#include "mapi/MapiCodes.h"
#include "mapi/imap/detail/ImapConnection.h"
#include "mapi/imap/detail/ImapWire.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace tlv::mapi::imap {

using detail::SItem;

namespace {

// Keywords and capabilities are compared in upper case. The cast to unsigned char matters because
// toupper is undefined for negative values.
std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool IsLocalHost(const std::string& host)
{
    return host == "127.0.0.1" || host == "localhost" || host == "::1" || host == "[::1]";
}

struct SFlagName {
    uint32_t bit;
    const char* name;
};
// FlagList and FlagsOf both walk this table, so a flag added here is sent and recognised alike.
const SFlagName kFlagNames[] = {
    { kImapSeen, "\\Seen" },
    { kImapAnswered, "\\Answered" },
    { kImapFlagged, "\\Flagged" },
    { kImapDeleted, "\\Deleted" },
    { kImapDraft, "\\Draft" },
};

// Seen and flagged together give "(\Seen \Flagged)", and no flags give "()", which APPEND accepts.
// Bits without a name in the table are left out.
std::string FlagList(uint32_t flags)
{
    std::string out = "(";
    for (const SFlagName& f : kFlagNames) {
        if (flags & f.bit) {
            // A length above 1 means a name already follows the bracket, so a space is due.
            if (out.size() > 1)
                out += ' ';
            out += f.name;
        }
    }
    return out + ")";
}

// Server keywords outside the table are dropped, so the mask does not show that a message carries
// them.
uint32_t FlagsOf(const SItem& list)
{
    uint32_t flags = 0;
    for (const SItem& i : list.items)
        for (const SFlagName& f : kFlagNames)
            if (i.IsAtom(f.name))
                flags |= f.bit;
    return flags;
}

// One untagged response, split into its number (for "* 3 EXISTS"), keyword and the rest.
struct SUntagged {
    bool numbered = false;
    uint32_t number = 0;
    std::string keyword; // upper case
    std::vector<SItem> items; // the rest, for data responses
    detail::SRespText text; // the rest, for OK, NO, BAD, BYE and PREAUTH
    bool parsed = true; // false when the rest was malformed
};

bool IsStatusWord(const std::string& k)
{
    return k == "OK" || k == "NO" || k == "BAD" || k == "BYE" || k == "PREAUTH";
}

// Splits off the first word; when it is all digits it is the number and the next word is the
// keyword. "3 EXISTS" gives number 3 and keyword EXISTS, while "OK [UIDNEXT 5] ready" has no
// number.
SUntagged ParseUntagged(std::string_view rest)
{
    SUntagged u;
    // Takes the word up to the next space and moves rest past it; without a space it takes what
    // remains and leaves rest empty.
    auto word = [&rest]() {
        size_t sp = rest.find(' ');
        std::string_view w = rest.substr(0, sp);
        rest = sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1);
        return w;
    };
    std::string_view first = word();
    if (!first.empty()
        && std::all_of(first.begin(), first.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        uint64_t n = 0;
        SItem number { SItem::Kind::Atom, std::string(first), {} };
        // A number beyond 32 bits leaves numbered false, but it has been consumed, so the keyword
        // after it is still found.
        u.numbered = number.Number(n) && n <= UINT32_MAX;
        u.number = static_cast<uint32_t>(n);
        first = word();
    }
    u.keyword = Upper(first);
    // Status responses end in free text, which the item parser is not meant for, so they take the
    // other path.
    if (IsStatusWord(u.keyword))
        u.text = detail::ParseRespText(rest);
    else
        u.parsed = detail::ParseItems(rest, u.items);
    return u;
}

// A command's parts: text as it is, and strings that travel quoted or, when they cannot, as literals.
class CCommand {
public:
    // The string given here also names the command in error texts. Put secrets into the parts that
    // follow, as Connect does with the password.
    explicit CCommand(std::string verb)
        : m_verb(std::move(verb))
    {
        m_parts.push_back({ false, m_verb });
    }
    CCommand& Text(const std::string& text)
    {
        // The last part is always text: the constructor starts with one and Literal adds an empty
        // one behind itself. Without that rule this would append to literal bytes.
        m_parts.back().second += text;
        return *this;
    }
    // A string that cannot be quoted, or that has 1024 bytes or more, goes as a literal, which is
    // announced by length and needs no escaping.
    CCommand& String(const std::string& s)
    {
        if (detail::IsQuotable(s) && s.size() < 1024)
            return Text(detail::Quoted(s));
        return Literal(s);
    }
    CCommand& Literal(const std::string& bytes)
    {
        m_parts.push_back({ true, bytes });
        // The empty text part takes whatever follows the literal, such as the space before the
        // next argument.
        m_parts.push_back({ false, std::string() });
        return *this;
    }
    const std::string& Verb() const { return m_verb; }
    const std::vector<std::pair<bool, std::string>>& Parts() const { return m_parts; }

private:
    std::string m_verb;
    std::vector<std::pair<bool, std::string>> m_parts; // (literal, bytes)
};

} // namespace

struct CImapClient::SImpl {
    detail::CImapConnection conn;
    std::string error;
    std::vector<std::string> caps; // upper case
    // Set by Connect from what the server offers or confirms; they decide how Select,
    // FetchSummaries and FetchChanges phrase their commands.
    bool condstore = false, qresync = false;
    bool selected = false;
    bool readOnly = false;
    // State of the selected folder. Note keeps exists current as responses arrive, while Select
    // fills the uid values.
    SImapStatus status;
    unsigned tag = 0;
    // Set in Note and cleared by Select and when Idle reports it, so a change seen during another
    // command waits here for the next Idle.
    bool changed = false; // the server reported a change outside of an answer we asked for
    // Raised around commands that bring FETCH answers and lowered before their result is looked
    // at, so a failure cannot leave it set.
    bool fetching = false; // FETCH answers are ours while this is set
    std::string bye; // what the server said when it left

    bool Has(std::string_view name) const
    {
        return std::find(caps.begin(), caps.end(), Upper(name)) != caps.end();
    }

    // Replaces the former list, since a server states its capabilities whole. Double spaces
    // produce empty words, which are skipped.
    void SetCaps(std::string_view list)
    {
        caps.clear();
        while (!list.empty()) {
            size_t sp = list.find(' ');
            std::string_view w = list.substr(0, sp);
            if (!w.empty())
                caps.push_back(Upper(w));
            list = sp == std::string_view::npos ? std::string_view() : list.substr(sp + 1);
        }
    }

    // Stores the text for LastError and hands hr back, so that a caller can fail in one return
    // statement.
    HRESULT Fail(HRESULT hr, std::string why)
    {
        error = std::move(why);
        return hr;
    }

    // A selection does not outlive its connection, so later calls stop at NeedSelected. If the
    // server said goodbye first, its words explain more than the transport error does.
    HRESULT NetworkFailure(HRESULT hr, const std::string& why)
    {
        selected = false;
        return Fail(hr, bye.empty() ? why : "the server closed the connection: " + bye);
    }

    // What every untagged response tells, whoever asked.
    void Note(const SUntagged& u)
    {
        // Capabilities come either as a response of their own or as a code inside a status
        // response; both replace the list.
        if (u.keyword == "CAPABILITY") {
            caps.clear();
            for (const SItem& i : u.items)
                caps.push_back(Upper(i.text));
        } else if (u.text.code == "CAPABILITY") {
            SetCaps(u.text.args);
        }
        if (u.keyword == "BYE")
            bye = u.text.text;
        if (!u.numbered) {
            // "VANISHED (EARLIER) 41" answers our own FETCH and begins with a list; "VANISHED 41"
            // reports a removal happening now and counts as a change.
            if (u.keyword == "VANISHED" && !(u.items.size() > 1 && u.items[0].IsList()))
                changed = true;
            return;
        }
        if (u.keyword == "EXISTS") {
            // Servers may repeat the count without news, so an equal number is no change.
            if (u.number != status.exists)
                changed = true;
            status.exists = u.number;
        } else if (u.keyword == "EXPUNGE") {
            // Guards the unsigned count against wrapping when an EXPUNGE arrives at zero.
            if (status.exists > 0)
                --status.exists;
            changed = true;
        } else if (u.keyword == "FETCH" && !fetching) {
            changed = true;
        }
    }

    // Read and Send pass transport failures through NetworkFailure, so the selection is dropped
    // wherever the connection breaks.
    HRESULT Read(std::string& line)
    {
        std::string why;
        HRESULT hr = conn.ReadResponse(line, why);
        if (FAILED(hr))
            return NetworkFailure(hr, why);
        return S_OK;
    }

    HRESULT Send(std::string_view bytes)
    {
        std::string why;
        HRESULT hr = conn.Send(bytes, why);
        if (FAILED(hr))
            return NetworkFailure(hr, why);
        return S_OK;
    }

    // Until the tagged answer: untagged responses go through Note and onUntagged. A tagged answer
    // other than OK becomes an error naming the command (never its arguments: a password may be
    // among them). out done: the tagged answer's text.
    HRESULT Finish(const std::string& t, const std::string& verb,
        const std::function<void(const SUntagged&)>& onUntagged, detail::SRespText* done)
    {
        for (;;) {
            std::string line;
            HRESULT hr = Read(line);
            if (FAILED(hr))
                return hr;
            // Untagged responses may concern the command or be news from the server; Note sees
            // them first, then the command's own handler.
            if (line.rfind("* ", 0) == 0) {
                SUntagged u = ParseUntagged(std::string_view(line).substr(2));
                Note(u);
                if (onUntagged)
                    onUntagged(u);
                continue;
            }
            // The space after the tag keeps "t1" from matching a line that begins with "t12".
            if (line.rfind(t + " ", 0) != 0)
                continue; // a continuation nobody asked for
            std::string_view rest = std::string_view(line).substr(t.size() + 1);
            size_t sp = rest.find(' ');
            std::string status = Upper(rest.substr(0, sp));
            detail::SRespText text = detail::ParseRespText(
                sp == std::string_view::npos ? std::string_view() : rest.substr(sp + 1));
            // A login's OK may carry the new capabilities, which Connect relies on to save a
            // second CAPABILITY command.
            if (text.code == "CAPABILITY")
                SetCaps(text.args);
            // Filled before the status is judged, so a caller can read the server's words after a
            // refusal too.
            if (done)
                *done = text;
            if (status == "OK")
                return S_OK;
            std::string why = "the server refused " + verb + ": " + text.text;
            // The codes a caller can act on get their own results: a missing folder, a name
            // already taken, a failed login. Other refusals, BAD included, become
            // MAPI_E_CALL_FAILED.
            if (status == "NO" && (text.code == "NONEXISTENT" || text.code == "TRYCREATE"))
                return Fail(MAPI_E_NOT_FOUND, why);
            if (status == "NO" && text.code == "ALREADYEXISTS")
                return Fail(MAPI_E_COLLISION, why);
            if (status == "NO" && (text.code == "AUTHENTICATIONFAILED" || text.code == "AUTHORIZATIONFAILED"))
                return Fail(MAPI_E_LOGON_FAILED, why);
            return Fail(MAPI_E_CALL_FAILED, why);
        }
    }

    // Gathers text parts in out and sends them when a literal or the end of the command is
    // reached, then leaves the answer to Finish. One command is under way at a time, so lines read
    // here belong to it or are untagged news.
    HRESULT Run(const CCommand& cmd, const std::function<void(const SUntagged&)>& onUntagged = {},
        detail::SRespText* done = nullptr)
    {
        if (!conn.IsOpen())
            return Fail(MAPI_E_NETWORK_ERROR,
                bye.empty() ? "not connected" : "the server closed the connection: " + bye);
        std::string t = "t" + std::to_string(++tag);
        // With LITERAL+ the client may send the bytes straight after the length. Without it, the
        // client must wait for the server's "+" before them.
        bool nonSync = Has("LITERAL+");
        std::string out = t + " ";
        for (const auto& [literal, bytes] : cmd.Parts()) {
            if (!literal) {
                out += bytes;
                continue;
            }
            // The length counts bytes, not characters: five bytes are announced as "{5}", or as
            // "{5+}" when no reply is awaited.
            out += "{" + std::to_string(bytes.size()) + (nonSync ? "+}\r\n" : "}\r\n");
            HRESULT hr = Send(out);
            if (FAILED(hr))
                return hr;
            out.clear();
            if (!nonSync) {
                // The server says "+" when it takes the literal, or answers the command at once.
                for (;;) {
                    std::string line;
                    hr = Read(line);
                    if (FAILED(hr))
                        return hr;
                    if (line.rfind("+", 0) == 0)
                        break;
                    if (line.rfind("* ", 0) == 0) {
                        SUntagged u = ParseUntagged(std::string_view(line).substr(2));
                        Note(u);
                        if (onUntagged)
                            onUntagged(u);
                        continue;
                    }
                    // A tagged answer at this point ends the command, so the literal must not
                    // follow: the server would read its bytes as new commands.
                    if (line.rfind(t + " ", 0) == 0)
                        return Fail(MAPI_E_CALL_FAILED,
                            "the server refused " + cmd.Verb() + ": " + line.substr(t.size() + 1));
                }
            }
            hr = Send(bytes);
            if (FAILED(hr))
                return hr;
        }
        // The line break that ends the command follows the text after the last literal and goes
        // out with it.
        out += "\r\n";
        HRESULT hr = Send(out);
        if (FAILED(hr))
            return hr;
        return Finish(t, cmd.Verb(), onUntagged, done);
    }

    // Commands on uids make sense only inside a selected folder; checking here gives a clear error
    // without a round trip.
    HRESULT NeedSelected()
    {
        if (!selected)
            return Fail(MAPI_E_CALL_FAILED, "no folder is selected");
        return S_OK;
    }

    // COPYUID "validity source destination": new uids in the order of uids (0 where unknown).
    static void MapCopyUids(
        const std::string& args, const std::vector<uint32_t>& uids, std::vector<uint32_t>& out)
    {
        // Zeros are set first, so each early return below leaves a list of the right length that
        // says "unknown".
        out.assign(uids.size(), 0);
        size_t a = args.find(' ');
        size_t b = a == std::string::npos ? a : args.find(' ', a + 1);
        if (b == std::string::npos)
            return;
        std::vector<uint32_t> from, to;
        // Sources and destinations are paired by position, so lists of unequal length cannot be
        // matched and are given up.
        if (!detail::ParseUidSet(std::string_view(args).substr(a + 1, b - a - 1), from, 0, uids.size() + 1)
            || !detail::ParseUidSet(std::string_view(args).substr(b + 1), to, 0, uids.size() + 1)
            || from.size() != to.size())
            return;
        // The server may list the sources in another order than uids. With 4 and 9 copied to 21
        // and 22, uids {9, 4} must give {22, 21}.
        std::map<uint32_t, uint32_t> map;
        for (size_t i = 0; i < from.size(); ++i)
            map[from[i]] = to[i];
        for (size_t i = 0; i < uids.size(); ++i) {
            auto it = map.find(uids[i]);
            if (it != map.end())
                out[i] = it->second;
        }
    }

    // COPY and MOVE share syntax and answer. newUids ends up empty when the server gives no
    // COPYUID, and otherwise has one entry for each of uids.
    HRESULT CopyOrMove(const char* verb, const std::vector<uint32_t>& uids, const std::string& dest,
        std::vector<uint32_t>* newUids)
    {
        if (newUids)
            newUids->clear();
        if (HRESULT hr = NeedSelected(); FAILED(hr))
            return hr;
        if (!IsSafeFolderName(dest))
            return Fail(MAPI_E_INVALID_PARAMETER, "the folder name is empty or holds a line break");
        // An empty uid set is not valid in a command, so nothing is sent and the call succeeds.
        if (uids.empty())
            return S_OK;
        std::string copyUid;
        detail::SRespText done;
        HRESULT hr = Run(
            CCommand(std::string("UID ") + verb + " " + detail::UidSet(uids) + " ").String(dest),
            [&](const SUntagged& u) {
                // MOVE reports COPYUID in an untagged OK before its tagged answer, COPY in the
                // tagged one. Both are looked at, and the tagged one wins.
                if (u.keyword == "OK" && u.text.code == "COPYUID")
                    copyUid = u.text.args;
            },
            &done);
        if (FAILED(hr))
            return hr;
        if (done.code == "COPYUID")
            copyUid = done.args;
        if (newUids && !copyUid.empty())
            MapCopyUids(copyUid, uids, *newUids);
        return S_OK;
    }

    // A FETCH response for a uid in firstUid:lastUid (lastUid 0: no end) merged into byUid.
    static void Collect(const SUntagged& u, std::map<uint32_t, SImapSummary>& byUid, bool withHeader,
        uint32_t firstUid, uint32_t lastUid)
    {
        // A first parse into probe finds the uid, which may stand anywhere in the response; the
        // second one then writes into that uid's entry.
        SImapSummary probe;
        bool hasBody = false;
        if (!ParseFetch(u, probe, nullptr, nullptr, hasBody))
            return;
        // "n:*" names the last message even when its uid is below n.
        if (probe.uid < firstUid || (lastUid != 0 && probe.uid > lastUid))
            return;
        // The server may describe one message in several responses; later ones overwrite only the
        // fields they carry, so a late FLAGS does not erase the size.
        SImapSummary& s = byUid[probe.uid];
        ParseFetch(u, s, withHeader ? &s.header : nullptr, nullptr, hasBody);
    }

    // Writes the items present in the response and leaves the other fields of s as they were,
    // which Collect depends on. The result is true only if a uid was among them: a bare flag
    // update without one cannot be assigned to a message.
    static bool ParseFetch(
        const SUntagged& u, SImapSummary& s, std::string* header, std::string* body, bool& hasBody)
    {
        hasBody = false;
        if (u.keyword != "FETCH" || !u.parsed || u.items.empty() || !u.items[0].IsList())
            return false;
        const std::vector<SItem>& kv = u.items[0].items;
        bool hasUid = false;
        // The list alternates names and values. Unknown names are passed over with their values,
        // and an unpaired last item is ignored.
        for (size_t i = 0; i + 1 < kv.size(); i += 2) {
            const SItem& k = kv[i];
            const SItem& v = kv[i + 1];
            uint64_t n = 0;
            if (k.IsAtom("UID") && v.Number(n) && n > 0 && n <= UINT32_MAX) {
                s.uid = static_cast<uint32_t>(n);
                hasUid = true;
            } else if (k.IsAtom("FLAGS") && v.IsList()) {
                s.flags = FlagsOf(v);
            } else if (k.IsAtom("RFC822.SIZE") && v.Number(n)) {
                // Sizes beyond 32 bits are held at the maximum so that they do not wrap to a small
                // number.
                s.size = static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX));
            } else if (k.IsAtom("INTERNALDATE") && v.kind == SItem::Kind::String) {
                detail::ParseInternalDate(v.text, s.internalDate);
            } else if (k.IsAtom("MODSEQ") && v.IsList() && !v.items.empty() && v.items[0].Number(n)) {
                // The sequence arrives in brackets of its own, as in "MODSEQ (715)", hence the
                // first item of a list.
                s.modSeq = n;
            } else if (k.IsAtom("BODY[HEADER]") && header && v.kind == SItem::Kind::String) {
                *header = v.text;
            } else if (k.IsAtom("BODY[]") && body && v.kind == SItem::Kind::String) {
                *body = v.text;
                // Tells a message with an empty body from a response that carried no body.
                hasBody = true;
            }
        }
        return hasUid;
    }
};

CImapClient::CImapClient()
    : m_impl(std::make_unique<SImpl>())
{
}
CImapClient::~CImapClient()
{
    Disconnect();
}

// Describes the latest failure. A success does not clear it, apart from a completed Connect, so
// read it only after a call has failed.
const std::string& CImapClient::LastError() const
{
    return m_impl->error;
}

bool CImapClient::IsConnected() const
{
    return m_impl->conn.IsOpen();
}

bool CImapClient::HasCapability(std::string_view name) const
{
    return m_impl->Has(name);
}

uint64_t CImapClient::BytesReceived() const
{
    return m_impl->conn.BytesIn();
}

uint64_t CImapClient::BytesSent() const
{
    return m_impl->conn.BytesOut();
}

// Checks the arguments before touching the network, then opens, asks for capabilities, logs in,
// refreshes the capabilities and enables extensions. The order matters: what the server offers can
// change with the login, and ENABLE needs a logged-in session before a folder is selected.
HRESULT CImapClient::Connect(const SImapServer& given)
{
    SImpl& m = *m_impl;
    // The former session ends even if the new settings are refused below.
    Disconnect();
    m.caps.clear();
    m.condstore = m.qresync = false;
    m.bye.clear();
    SImapServer server = given;
    if (server.host.empty())
        return m.Fail(MAPI_E_INVALID_PARAMETER, "no IMAP server is named");
    // These characters would end or split the host part of a URL or of a line.
    if (server.host.find_first_of(" /\\@?#\r\n") != std::string::npos)
        return m.Fail(MAPI_E_INVALID_PARAMETER, "the server name '" + server.host + "' cannot be used");
    // Without a port, 993 is used where TLS starts at once and 143 where it starts later by
    // STARTTLS or not at all.
    if (server.port <= 0)
        server.port = server.security == smtp::Security::Tls ? 993 : 143;
    if (server.port > 65535)
        return m.Fail(
            MAPI_E_INVALID_PARAMETER, "the port " + std::to_string(server.port) + " cannot be used");
    // LOGIN sends the password as it is, so an unencrypted connection is accepted for this machine
    // alone.
    if (server.security == smtp::Security::None && !IsLocalHost(server.host))
        return m.Fail(MAPI_E_INVALID_PARAMETER,
            "the password would travel in the clear to " + server.host + ": use TLS or STARTTLS");
    if (server.user.empty())
        return m.Fail(MAPI_E_INVALID_PARAMETER, "no user is named for " + server.host);

    std::string why;
    HRESULT hr = m.conn.Open(server, why);
    if (FAILED(hr))
        return m.Fail(hr, why);
    // libcurl read the greeting and its capabilities; ask again for the ones over TLS.
    if (FAILED(hr = m.Run(CCommand("CAPABILITY"))))
        return hr;
    if (m.Has("LOGINDISABLED")) {
        m.conn.Close();
        return m.Fail(MAPI_E_LOGON_FAILED, "the server does not take a login on this connection");
    }
    // With the verb alone in the constructor, an error text says "LOGIN" without the user or the
    // password.
    CCommand login("LOGIN ");
    login.String(server.user).Text(" ");
    if (detail::IsQuotable(server.password) && server.password.size() < 1024)
        login.Text(detail::Quoted(server.password));
    else
        login.Literal(server.password);
    detail::SRespText done;
    hr = m.Run(login, {}, &done);
    if (FAILED(hr)) {
        // A lost connection keeps its own code, so a caller does not take it for a wrong password.
        // Other failures become a refused login, and the session, being of no use without one, is
        // closed.
        if (hr != MAPI_E_NETWORK_ERROR) {
            m.conn.Close();
            return m.Fail(
                MAPI_E_LOGON_FAILED, "the server refused the login of " + server.user + ": " + done.text);
        }
        return hr;
    }
    // Asks again unless the OK brought the list along, since the earlier answer described the
    // state before login.
    if (done.code != "CAPABILITY" && FAILED(hr = m.Run(CCommand("CAPABILITY"))))
        return hr;
    // An offer is not enough: qresync is set when the server confirms it in ENABLED. QRESYNC
    // includes CONDSTORE, so both flags go up together.
    if (m.Has("QRESYNC") && m.Has("ENABLE")) {
        if (FAILED(hr = m.Run(CCommand("ENABLE QRESYNC"), [&m](const SUntagged& u) {
                if (u.keyword == "ENABLED")
                    for (const SItem& i : u.items) {
                        if (i.IsAtom("QRESYNC"))
                            m.qresync = m.condstore = true;
                        if (i.IsAtom("CONDSTORE"))
                            m.condstore = true;
                    }
            })))
            return hr;
    }
    // If ENABLE is missing, condstore is still set and Select asks for it folder by folder.
    if (!m.condstore && m.Has("CONDSTORE")) {
        m.condstore = true;
        if (m.Has("ENABLE") && FAILED(hr = m.Run(CCommand("ENABLE CONDSTORE"))))
            return hr;
    }
    m.error.clear();
    return S_OK;
}

// Tries a LOGOUT, waiting for its answer and ignoring the result, then closes in either case. The
// destructor comes through here, so destroying a connected client may wait for the network.
void CImapClient::Disconnect()
{
    SImpl& m = *m_impl;
    if (m.conn.IsOpen())
        m.Run(CCommand("LOGOUT"));
    m.conn.Close();
    m.selected = false;
}

// Gives the server an occasion to report changes, which Note records; Idle polls with it where
// IDLE is missing.
HRESULT CImapClient::Noop()
{
    return m_impl->Run(CCommand("NOOP"));
}

HRESULT CImapClient::List(std::vector<SImapFolder>& folders)
{
    SImpl& m = *m_impl;
    folders.clear();
    // With LIST-EXTENDED, children are reported only when asked for.
    std::string options;
    if (m.Has("SPECIAL-USE"))
        options = "SPECIAL-USE";
    if (m.Has("LIST-EXTENDED"))
        options += options.empty() ? "CHILDREN" : " CHILDREN";
    // The pattern "*" matches across levels, so one command lists the whole tree. With both
    // extensions the command ends in " RETURN (SPECIAL-USE CHILDREN)".
    CCommand cmd("LIST \"\" \"*\"");
    if (!options.empty())
        cmd.Text(" RETURN (" + options + ")");
    return m.Run(cmd, [&folders](const SUntagged& u) {
        // An entry is a list of attributes, the delimiter and the name; an answer of another shape
        // is skipped without failing the call.
        if (u.keyword != "LIST" || !u.parsed || u.items.size() < 3 || !u.items[0].IsList())
            return;
        const SItem& nameItem = u.items[2];
        if (nameItem.kind != SItem::Kind::Atom && nameItem.kind != SItem::Kind::String)
            return;
        SImapFolder f;
        f.serverName = nameItem.text;
        // Select, Copy and Append would refuse such a name later, so the folder is not offered in
        // the first place.
        if (!IsSafeFolderName(f.serverName))
            return;
        // A name that is not valid modified UTF-7 is shown as the server wrote it; serverName
        // keeps the wire form in both cases.
        if (!DecodeFolderName(f.serverName, f.name))
            f.name = f.serverName;
        // A server without a hierarchy sends NIL here, which becomes '\0'.
        f.delimiter = u.items[1].kind == SItem::Kind::String && u.items[1].text.size() == 1
            ? u.items[1].text[0]
            : '\0';
        static const std::pair<const char*, SpecialUse> kUses[] = {
            { "\\Sent", SpecialUse::Sent },
            { "\\Trash", SpecialUse::Trash },
            { "\\Drafts", SpecialUse::Drafts },
            { "\\Junk", SpecialUse::Junk },
            { "\\Archive", SpecialUse::Archive },
            { "\\All", SpecialUse::All },
            { "\\Flagged", SpecialUse::Flagged },
        };
        for (const SItem& flag : u.items[0].items) {
            if (flag.IsAtom("\\Noselect") || flag.IsAtom("\\NonExistent"))
                f.noSelect = true;
            if (flag.IsAtom("\\HasChildren"))
                f.hasChildren = true;
            for (const auto& [name, use] : kUses)
                if (flag.IsAtom(name))
                    f.use = use;
        }
        // INBOX is the one name IMAP compares without regard to case; this comes after the
        // attributes so that it overrides them.
        if (Upper(f.serverName) == "INBOX")
            f.use = SpecialUse::Inbox;
        folders.push_back(std::move(f));
    });
}

// serverName is the wire form that List returns, not the readable name. On failure status keeps
// the caller's value.
HRESULT CImapClient::Select(const std::string& serverName, SImapStatus& status, bool readOnly)
{
    SImpl& m = *m_impl;
    if (!IsSafeFolderName(serverName))
        return m.Fail(MAPI_E_INVALID_PARAMETER, "the folder name is empty or holds a line break");
    // Cleared before the command because a failed SELECT leaves no folder selected, not the former
    // one.
    m.selected = false;
    m.status = SImapStatus {};
    CCommand cmd(readOnly ? "EXAMINE " : "SELECT ");
    cmd.String(serverName);
    // Where ENABLE exists, Connect has switched this on for the whole session already.
    if (m.condstore && !m.qresync && !m.Has("ENABLE"))
        cmd.Text(" (CONDSTORE)");
    // The message count comes in through Note; this handler picks up the values that untagged OK
    // responses carry as codes.
    HRESULT hr = m.Run(cmd, [&m](const SUntagged& u) {
        uint64_t n = 0;
        SItem arg { SItem::Kind::Atom, u.text.args, {} };
        if (u.keyword != "OK" || !arg.Number(n))
            return;
        if (u.text.code == "UIDVALIDITY")
            m.status.uidValidity = static_cast<uint32_t>(n);
        else if (u.text.code == "UIDNEXT")
            m.status.uidNext = static_cast<uint32_t>(n);
        else if (u.text.code == "HIGHESTMODSEQ")
            m.status.highestModSeq = n;
    });
    if (FAILED(hr)) {
        if (hr == MAPI_E_CALL_FAILED)
            hr = MAPI_E_NOT_FOUND; // a folder that cannot be selected is, to the caller, not there
        return m.Fail(hr, m.error);
    }
    m.selected = true;
    m.readOnly = readOnly;
    // The folder's first EXISTS differs from the reset count of 0 and has raised the flag,
    // although nothing changed.
    m.changed = false;
    status = m.status;
    return S_OK;
}

// Results come out in ascending uid order, one per uid, because the answers pass through a map. A
// lastUid of 0 means no upper end.
HRESULT CImapClient::FetchSummaries(
    uint32_t firstUid, uint32_t lastUid, bool withHeader, std::vector<SImapSummary>& out)
{
    SImpl& m = *m_impl;
    out.clear();
    if (HRESULT hr = m.NeedSelected(); FAILED(hr))
        return hr;
    firstUid = std::max<uint32_t>(firstUid, 1);
    // IMAP reads a range in either direction, so "9:5" would fetch 5 to 9; an empty range must be
    // caught here.
    if (lastUid != 0 && lastUid < firstUid)
        return S_OK;
    std::string range
        = std::to_string(firstUid) + ":" + (lastUid ? std::to_string(lastUid) : std::string("*"));
    std::string items = "UID FLAGS RFC822.SIZE INTERNALDATE";
    if (m.condstore)
        items += " MODSEQ";
    // PEEK leaves \Seen as it is; the answer still names the item BODY[HEADER], which is what
    // ParseFetch looks for.
    if (withHeader)
        items += " BODY.PEEK[HEADER]";
    std::map<uint32_t, SImapSummary> byUid;
    m.fetching = true;
    HRESULT hr = m.Run(CCommand("UID FETCH " + range + " (" + items + ")"),
        [&](const SUntagged& u) { SImpl::Collect(u, byUid, withHeader, firstUid, lastUid); });
    m.fetching = false;
    if (FAILED(hr))
        return hr;
    for (auto& [uid, s] : byUid)
        out.push_back(std::move(s));
    return S_OK;
}

// Brings a known folder up to date: changed messages since sinceModSeq, then new ones from
// knownUidNext with their headers. Without QRESYNC the server does not list removals, so an empty
// vanished proves nothing then; comparing with SearchUids does. A failure leaves out empty.
HRESULT CImapClient::FetchChanges(
    uint32_t uidValidity, uint64_t sinceModSeq, uint32_t knownUidNext, SImapChanges& out)
{
    SImpl& m = *m_impl;
    out = SImapChanges {};
    if (HRESULT hr = m.NeedSelected(); FAILED(hr))
        return hr;
    if (!m.condstore)
        return m.Fail(MAPI_E_NO_SUPPORT, "the server keeps no modification sequences (CONDSTORE)");
    // Under another UIDVALIDITY the same uids stand for other messages, so an answer would be
    // applied to the wrong ones.
    if (uidValidity != m.status.uidValidity)
        return m.Fail(
            MAPI_E_OBJECT_CHANGED, "the folder's UIDVALIDITY changed: its contents must be fetched again");
    std::string cmd = "UID FETCH 1:* (UID FLAGS MODSEQ) (CHANGEDSINCE " + std::to_string(sinceModSeq);
    if (m.qresync)
        cmd += " VANISHED";
    cmd += ")";
    // The caller can know uids below knownUidNext only: 101 gives the limit 100. Zero stands for
    // "not given".
    uint32_t vanishedLimit = knownUidNext > 0 ? knownUidNext - 1 : 0;
    bool badVanished = false;
    std::map<uint32_t, SImapSummary> byUid;
    m.fetching = true;
    HRESULT hr = m.Run(CCommand(cmd), [&](const SUntagged& u) {
        if (u.keyword == "VANISHED" && u.parsed && !u.items.empty()) {
            // The uid set comes last, whether or not "(EARLIER)" stands before it.
            const SItem& set = u.items.back();
            // With 1 the caller knows no messages, so none can have vanished; the limit would be 0
            // and look like "not given".
            if (knownUidNext == 1)
                return;
            // The handler cannot stop the command, so it notes the error and lets the tagged
            // answer be read first; the connection stays in step.
            if (!detail::ParseUidSet(set.text, out.vanished, vanishedLimit))
                badVanished = true;
            return;
        }
        SImpl::Collect(u, byUid, false, 1, 0);
    });
    m.fetching = false;
    if (FAILED(hr)) {
        out = SImapChanges {};
        return hr;
    }
    if (badVanished) {
        out = SImapChanges {};
        return m.Fail(MAPI_E_CALL_FAILED, "the server's list of vanished messages is malformed");
    }
    for (auto& [uid, s] : byUid)
        out.changed.push_back(std::move(s));
    if (knownUidNext > 0) {
        // New messages come with their headers.
        std::vector<SImapSummary> fresh;
        if (FAILED(hr = FetchSummaries(knownUidNext, 0, true, fresh))) {
            out = SImapChanges {};
            return hr;
        }
        // New messages also count as changed, but without headers. With knownUidNext 101, changed
        // {40, 101} and fresh {101, 102} give {40, 101, 102}, each once.
        std::erase_if(out.changed, [knownUidNext](const SImapSummary& s) { return s.uid >= knownUidNext; });
        for (SImapSummary& s : fresh)
            out.changed.push_back(std::move(s));
    }
    std::sort(out.changed.begin(), out.changed.end(),
        [](const SImapSummary& a, const SImapSummary& b) { return a.uid < b.uid; });
    std::sort(out.vanished.begin(), out.vanished.end());
    // The server may split the list over several responses that overlap; unique needs the sort
    // before it.
    out.vanished.erase(std::unique(out.vanished.begin(), out.vanished.end()), out.vanished.end());
    return S_OK;
}

// ESEARCH is preferred because it returns ranges in place of single numbers. Both forms end as a
// sorted list without duplicates; the protocol promises no order.
HRESULT CImapClient::SearchUids(std::vector<uint32_t>& uids)
{
    SImpl& m = *m_impl;
    uids.clear();
    if (HRESULT hr = m.NeedSelected(); FAILED(hr))
        return hr;
    bool esearch = m.Has("ESEARCH");
    bool bad = false;
    HRESULT hr = m.Run(
        CCommand(esearch ? "UID SEARCH RETURN (ALL) ALL" : "UID SEARCH ALL"), [&](const SUntagged& u) {
            if (u.keyword == "SEARCH") {
                for (const SItem& i : u.items) {
                    uint64_t n = 0;
                    if (i.Number(n) && n > 0 && n <= UINT32_MAX)
                        uids.push_back(static_cast<uint32_t>(n));
                }
            } else if (u.keyword == "ESEARCH") {
                // The set follows the word ALL. In an empty folder that word is absent and uids
                // stays empty, which is a valid answer.
                for (size_t i = 0; i + 1 < u.items.size(); ++i)
                    if (u.items[i].IsAtom("ALL") && !detail::ParseUidSet(u.items[i + 1].text, uids))
                        bad = true;
            }
        });
    if (FAILED(hr)) {
        uids.clear();
        return hr;
    }
    if (bad) {
        uids.clear();
        return m.Fail(MAPI_E_CALL_FAILED, "the server's search answer is malformed");
    }
    std::sort(uids.begin(), uids.end());
    uids.erase(std::unique(uids.begin(), uids.end()), uids.end());
    return S_OK;
}

HRESULT CImapClient::FetchMessage(uint32_t uid, std::string& rfc822)
{
    SImpl& m = *m_impl;
    rfc822.clear();
    if (HRESULT hr = m.NeedSelected(); FAILED(hr))
        return hr;
    if (uid == 0)
        return m.Fail(MAPI_E_NOT_FOUND, "no message has uid 0");
    // The server answers OK for a uid it does not have and simply sends no message, so OK alone
    // proves nothing.
    bool found = false;
    m.fetching = true;
    HRESULT hr
        = m.Run(CCommand("UID FETCH " + std::to_string(uid) + " (UID BODY.PEEK[])"), [&](const SUntagged& u) {
              SImapSummary s;
              std::string body;
              bool hasBody = false;
              // A flag update or another message's answer may arrive in between; the text is taken
              // only if uid and body both fit.
              if (SImpl::ParseFetch(u, s, nullptr, &body, hasBody) && s.uid == uid && hasBody) {
                  rfc822 = std::move(body);
                  found = true;
              }
          });
    m.fetching = false;
    if (FAILED(hr)) {
        rfc822.clear();
        return hr;
    }
    if (!found)
        return m.Fail(MAPI_E_NOT_FOUND, "the folder has no message with uid " + std::to_string(uid));
    return S_OK;
}

// Adds or removes the named flags and leaves the message's others alone, so changes made by other
// clients survive.
HRESULT CImapClient::StoreFlags(const std::vector<uint32_t>& uids, uint32_t flags, bool add)
{
    SImpl& m = *m_impl;
    if (HRESULT hr = m.NeedSelected(); FAILED(hr))
        return hr;
    if (uids.empty() || flags == 0)
        return S_OK;
    // SILENT asks the server not to echo the new flags, yet it may still send some FETCH lines;
    // these are no outside change.
    m.fetching = true;
    HRESULT hr = m.Run(CCommand("UID STORE " + detail::UidSet(uids)
        + (add ? " +FLAGS.SILENT " : " -FLAGS.SILENT ") + FlagList(flags)));
    m.fetching = false;
    return hr;
}

HRESULT CImapClient::Copy(
    const std::vector<uint32_t>& uids, const std::string& destServerName, std::vector<uint32_t>* newUids)
{
    return m_impl->CopyOrMove("COPY", uids, destServerName, newUids);
}

// Without MOVE the same effect takes three commands. The copy must succeed before the originals
// are marked and removed; a failure after it leaves the messages in both folders, with newUids
// already filled.
HRESULT CImapClient::Move(
    const std::vector<uint32_t>& uids, const std::string& destServerName, std::vector<uint32_t>* newUids)
{
    SImpl& m = *m_impl;
    if (m.Has("MOVE"))
        return m.CopyOrMove("MOVE", uids, destServerName, newUids);
    HRESULT hr = m.CopyOrMove("COPY", uids, destServerName, newUids);
    if (SUCCEEDED(hr))
        hr = StoreFlags(uids, kImapDeleted, true);
    if (SUCCEEDED(hr))
        hr = Expunge(uids);
    return hr;
}

// Needs no selected folder. newUid stays 0 when the server does not tell the uid, so a caller must
// be ready to find the message another way.
HRESULT CImapClient::Append(
    const std::string& serverName, const std::string& rfc822, uint32_t flags, int64_t date, uint32_t* newUid)
{
    SImpl& m = *m_impl;
    if (newUid)
        *newUid = 0;
    if (!IsSafeFolderName(serverName))
        return m.Fail(MAPI_E_INVALID_PARAMETER, "the folder name is empty or holds a line break");
    if (rfc822.empty())
        return m.Fail(MAPI_E_INVALID_PARAMETER, "an empty message cannot be stored");
    CCommand cmd("APPEND ");
    cmd.String(serverName).Text(" " + FlagList(flags));
    // Without a date the server stamps the message with the time of arrival.
    if (date != 0)
        cmd.Text(" " + detail::Quoted(detail::FormatInternalDate(date)));
    // A message contains line breaks, which a quoted string cannot hold, so it goes as a literal
    // whatever its size.
    cmd.Text(" ").Literal(rfc822);
    detail::SRespText done;
    HRESULT hr = m.Run(cmd, {}, &done);
    if (FAILED(hr))
        return hr;
    if (newUid && done.code == "APPENDUID") {
        // APPENDUID carries the folder's validity and then the uid: from "7 120" the result is
        // 120.
        size_t sp = done.args.find(' ');
        uint64_t n = 0;
        SItem uid { SItem::Kind::Atom, sp == std::string::npos ? std::string() : done.args.substr(sp + 1),
            {} };
        if (uid.Number(n) && n <= UINT32_MAX)
            *newUid = static_cast<uint32_t>(n);
    }
    return S_OK;
}

HRESULT CImapClient::Expunge(const std::vector<uint32_t>& uids)
{
    SImpl& m = *m_impl;
    if (HRESULT hr = m.NeedSelected(); FAILED(hr))
        return hr;
    if (m.Has("UIDPLUS")) {
        if (uids.empty())
            return S_OK;
        return m.Run(CCommand("UID EXPUNGE " + detail::UidSet(uids)));
    }
    // Plain EXPUNGE takes no uids: it acts on the messages marked \Deleted in the folder and is
    // sent even if uids is empty.
    return m.Run(CCommand("EXPUNGE"));
}

// Takes the readable UTF-8 name and encodes it, as RenameFolder and DeleteFolder do. A name
// already in wire form would be encoded twice: "&AOk-" would go out as "&-AOk-".
HRESULT CImapClient::CreateFolder(const std::string& name)
{
    SImpl& m = *m_impl;
    if (!IsSafeFolderName(name))
        return m.Fail(MAPI_E_INVALID_PARAMETER, "the folder name is empty or holds a line break");
    return m.Run(CCommand("CREATE ").String(EncodeFolderName(name)));
}

// The server renames the folders below along with it; CImapCache::RenameMapped makes the matching
// change in the cache.
HRESULT CImapClient::RenameFolder(const std::string& from, const std::string& to)
{
    SImpl& m = *m_impl;
    if (!IsSafeFolderName(from) || !IsSafeFolderName(to))
        return m.Fail(MAPI_E_INVALID_PARAMETER, "the folder name is empty or holds a line break");
    return m.Run(CCommand("RENAME ").String(EncodeFolderName(from)).Text(" ").String(EncodeFolderName(to)));
}

HRESULT CImapClient::DeleteFolder(const std::string& name)
{
    SImpl& m = *m_impl;
    if (!IsSafeFolderName(name))
        return m.Fail(MAPI_E_INVALID_PARAMETER, "the folder name is empty or holds a line break");
    return m.Run(CCommand("DELETE ").String(EncodeFolderName(name)));
}

// Waits until the server reports a change, the time is up or stop is set; changed tells the first
// case from the others. Reporting clears the note, so a change is handed out once.
HRESULT CImapClient::Idle(int timeoutSeconds, const std::atomic<bool>& stop, bool& changed)
{
    SImpl& m = *m_impl;
    changed = false;
    if (HRESULT hr = m.NeedSelected(); FAILED(hr))
        return hr;
    using clock = std::chrono::steady_clock;
    // A negative timeout counts as zero: the server is still asked once, but there is no waiting.
    auto deadline = clock::now() + std::chrono::seconds(std::max(0, timeoutSeconds));
    auto left = [&deadline]() {
        return static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - clock::now()).count());
    };
    // A change noted during an earlier command is reported at once; waiting for another could take
    // the whole timeout.
    if (m.changed) {
        changed = true;
        m.changed = false;
        return S_OK;
    }
    if (!m.Has("IDLE")) {
        // NOOP every few seconds lets the server tell what changed.
        constexpr int kPollMs = 5000;
        for (;;) {
            if (HRESULT hr = Noop(); FAILED(hr))
                return hr;
            if (m.changed || stop || left() <= 0)
                break;
            auto next = clock::now() + std::chrono::milliseconds(kPollMs);
            // Sleeps in slices of up to 200 ms, so stop and the deadline are noticed soon and not
            // after the full five seconds.
            while (!stop && left() > 0 && clock::now() < next)
                std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(left(), 1, 200)));
            if (stop || left() <= 0)
                break;
        }
        changed = m.changed;
        m.changed = false;
        return S_OK;
    }
    if (!m.conn.IsOpen())
        return m.Fail(MAPI_E_NETWORK_ERROR, "not connected");
    // IDLE gets its tagged answer only after DONE, so Run, which waits for that answer, cannot be
    // used; the tag is still drawn from the same counter.
    std::string t = "t" + std::to_string(++m.tag);
    HRESULT hr = m.Send(t + " IDLE\r\n");
    if (FAILED(hr))
        return hr;
    std::string line;
    // The "+" says that the server is idling. Changes reported before it go to Note and end the
    // loop below before its first wait.
    for (;;) {
        if (FAILED(hr = m.Read(line)))
            return hr;
        if (line.rfind("+", 0) == 0)
            break;
        if (line.rfind("* ", 0) == 0) {
            m.Note(ParseUntagged(std::string_view(line).substr(2)));
            continue;
        }
        if (line.rfind(t + " ", 0) == 0)
            return m.Fail(MAPI_E_CALL_FAILED, "the server refused IDLE: " + line.substr(t.size() + 1));
    }
    while (!m.changed && !stop && left() > 0) {
        bool ready = false;
        std::string why;
        // Short waits keep stop responsive; a wait without data just leads back to the loop's
        // conditions.
        hr = m.conn.WaitReadable(std::clamp(left(), 1, 200), ready, why);
        if (FAILED(hr))
            return m.NetworkFailure(hr, why);
        if (!ready)
            continue;
        if (FAILED(hr = m.Read(line)))
            return hr;
        if (line.rfind("* ", 0) == 0)
            m.Note(ParseUntagged(std::string_view(line).substr(2)));
        else if (line.rfind(t + " ", 0) == 0)
            return m.Fail(MAPI_E_CALL_FAILED, "the server ended IDLE: " + line.substr(t.size() + 1));
    }
    // DONE carries no tag. Finish must then read to the tagged answer, or the next command would
    // find the rest of this one.
    if (FAILED(hr = m.Send("DONE\r\n")))
        return hr;
    if (FAILED(hr = m.Finish(t, "IDLE", {}, nullptr)))
        return hr;
    // Read after Finish, so that changes sent between DONE and the tagged answer are included.
    changed = m.changed;
    m.changed = false;
    return S_OK;
}

} // namespace tlv::mapi::imap
