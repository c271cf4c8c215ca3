// The "Edit" class over QLineEdit (single-line) and QPlainTextEdit (ES_MULTILINE). The procedure
// sees the widget's keys first: characters arrive as WM_CHAR and the procedure inserts them itself
// (so a subclass that eats a WM_CHAR keeps it out, and the text limit and case styles apply);
// cursor and deletion keys are handed on to the widget from WM_KEYDOWN. Every change of the text,
// by the user, the program or WM_SETTEXT, sends EN_UPDATE and EN_CHANGE.
#include "win/Edit.h"

#include "win/DialogCodes.h"
#include "win/Input.h"
#include "win/MessageQueue.h"
#include "win/Sound.h"
#include "win/Styles.h"
#include "win/VirtualKeys.h"
#include "win/Window.h"
#include "win/detail/Control_p.h"
#include "win/detail/EditText_p.h"
#include "win/detail/Input_p.h"
#include "win/detail/SliderActions_p.h"
#include "win/detail/StandardClasses_p.h"
#include "win/detail/WindowWidget_p.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <climits>
#include <cstring>
#include <utility>
#include <vector>

namespace tlv::win::detail {
namespace {

// Maps window messages onto a Qt text widget and reports changes back to the parent window. For
// each message EditProc builds a fresh Editor, a thin wrapper that hides which of the two widgets
// is there, so no widget pointer is kept between messages. What must outlast a message sits in an
// EditState found by window handle and dropped at WM_NCDESTROY. The widgets count positions in
// QString characters while the messages count bytes, so offsets are converted on the way in and
// out. Edits come back through the widget's textChanged signal to OnTextChanged, which marks the
// text as modified and notifies the parent.
constexpr long long DefaultLimit = 32767; // what the user may type before EM_LIMITTEXT
// EM_LIMITTEXT with 0 selects this, and larger requests are lowered to it. It stays below INT_MAX,
// so the room that ReplaceSelection computes from it still fits the int it is cast to.
constexpr long long MaxLimit = 0x7FFFFFFE;

struct EditState {
    HFONT font = nullptr;
    long long limit = DefaultLimit;
    bool modified = false;
    // The window text set during WM_NCCREATE fires textChanged too; with this still false, that
    // neither notifies the parent nor marks the text as modified.
    bool created = false; // notifications start once WM_CREATE is done
    bool settingText = false; // WM_SETTEXT notifies once itself
};

// A pointer to the table's accessor, so States() gives the one table that the edit windows share.
// Find returns a pointer that can be null, Of a reference.
constexpr auto States = &StateTable<EditState>::Instance;

// The widget of an edit window, whichever kind it is.
struct Editor {
    // At most one of line and plain is set. The methods below test line and otherwise use plain
    // unchecked, so test the Editor with operator bool before calling them.
    QLineEdit* line = nullptr;
    QPlainTextEdit* plain = nullptr;
    EditLines lines = EditLines::Single;

    explicit operator bool() const { return line || plain; }

    QString Text() const { return line ? line->text() : plain->toPlainText(); }
    void SetText(const QString& t) const
    {
        if (line) {
            line->setText(t);
            // QLineEdit::setText leaves the cursor at the end; going back to 0 shows the beginning
            // of a long text.
            line->setCursorPosition(0);
        } else {
            plain->setPlainText(t);
        }
    }
    // Selection as widget positions, start <= end, and the caret.
    void Selection(int* start, int* end, int* caret = nullptr) const
    {
        if (line) {
            int s = line->selectionStart();
            int c = line->cursorPosition();
            // QLineEdit reports -1 when nothing is selected. Both ends then take the cursor
            // position, so callers can test for an empty selection with start == end.
            if (s < 0) {
                *start = *end = c;
            } else {
                *start = s;
                *end = s + static_cast<int>(line->selectedText().size());
            }
            if (caret)
                *caret = c;
        } else {
            // The caret may be at either end of the selection, so it is read separately from the
            // ordered start and end.
            QTextCursor c = plain->textCursor();
            *start = c.selectionStart();
            *end = c.selectionEnd();
            if (caret)
                *caret = c.position();
        }
    }
    void Select(int anchor, int caret) const
    {
        if (line) {
            // A negative length selects backwards: anchor 5 and caret 2 give length -3, which
            // selects 2 to 5 with the caret at 2. A zero length selects nothing, so the caret is
            // then placed on its own.
            line->setSelection(anchor, caret - anchor);
            if (anchor == caret)
                line->setCursorPosition(caret);
        } else {
            QTextCursor c = plain->textCursor();
            c.setPosition(anchor);
            // KeepAnchor moves the caret alone; the plain setPosition before it has put both ends
            // at the anchor.
            c.setPosition(caret, QTextCursor::KeepAnchor);
            plain->setTextCursor(c);
        }
    }
    void Insert(const QString& t) const
    {
        // Both branches replace the selection, so inserting an empty string deletes it. Neither
        // looks at the read-only state, which callers have to check where it matters.
        if (line) {
            line->insert(t);
        } else {
            // textCursor returns a copy. The edit goes through it into the document, and
            // setTextCursor then moves the visible caret to where the copy ended up.
            QTextCursor c = plain->textCursor();
            c.insertText(t);
            plain->setTextCursor(c);
        }
    }
    void Backspace() const
    {
        if (line) {
            line->backspace();
        } else {
            QTextCursor c = plain->textCursor();
            // Removes the selection if there is one, otherwise the character before the caret, as
            // QLineEdit::backspace does.
            c.deletePreviousChar();
            plain->setTextCursor(c);
        }
    }
    bool ReadOnly() const { return line ? line->isReadOnly() : plain->isReadOnly(); }
    void SetReadOnly(bool on) const
    {
        if (line)
            line->setReadOnly(on);
        else
            plain->setReadOnly(on);
    }
    bool CanUndo() const { return line ? line->isUndoAvailable() : plain->document()->isUndoAvailable(); }
    void Undo() const
    {
        if (line)
            line->undo();
        else
            plain->undo();
    }
};

// Finds the widget by its dynamic type, not by the window style. The result is an empty Editor for
// an unknown window or one without content.
Editor EditorOf(HWND hwnd)
{
    Editor e;
    Window* w = Lookup(hwnd);
    if (!w || !w->content)
        return e;
    e.line = dynamic_cast<QLineEdit*>(w->content.data());
    e.plain = dynamic_cast<QPlainTextEdit*>(w->content.data());
    e.lines = e.plain ? EditLines::Multi : EditLines::Single;
    return e;
}

int Bytes(const Editor& e, const QString& text, int pos)
{
    return ToByteOffset(text, pos, e.lines);
}

QString ApplyCase(const Window& w, QString t)
{
    // ES_UPPERCASE wins if both styles are set. Changing case can change the length ("ß" becomes
    // "SS"), so callers convert before ReplaceSelection measures the text.
    if (w.style & ES_UPPERCASE)
        return t.toUpper();
    if (w.style & ES_LOWERCASE)
        return t.toLower();
    return t;
}

// Who inserts: the user's text is cut to the text limit, the program's is not (as WM_SETTEXT).
enum class Source { User, Program };

// Replaces the selection with t; the user's text is cut to what the text limit leaves room for
// (EN_MAXTEXT when it had to cut). Returns whether anything changed.
bool ReplaceSelection(HWND hwnd, const Editor& e, QString t, Source source = Source::User)
{
    // Text from the program skips both the byte limit and the width test below.
    if (source == Source::Program) {
        e.Insert(t);
        return true;
    }
    EditState& s = States().Of(hwnd);
    const QString text = e.Text();
    int start, end;
    e.Selection(&start, &end);
    // The bytes that remain once the selection is gone. With 10 ASCII characters and 2 to 5
    // selected, 10 - 3 = 7 are kept, so a limit of 8 leaves room for 1.
    const long long kept
        = Bytes(e, text, static_cast<int>(text.size())) - (Bytes(e, text, end) - Bytes(e, text, start));
    const long long room = s.limit - kept;
    if (ToByteOffset(t, static_cast<int>(t.size()), e.lines) > room) {
        // Room is negative when the limit was set below the length of the present text, for
        // example 5 - 7 = -2; it then counts as 0 and nothing of t is left.
        t = t.left(FromByteOffset(t, static_cast<int>(std::max(0LL, room)), e.lines));
        NotifyParent(hwnd, EN_MAXTEXT);
        // With a selection the work goes on even when t is empty, because the insertion still
        // deletes the selected text.
        if (t.isEmpty() && start == end)
            return false;
    }
    // Without ES_AUTOHSCROLL a single-line edit holds only what fits its width.
    Window* w = Lookup(hwnd);
    if (e.line && w && !(w->style & ES_AUTOHSCROLL)) {
        // The whole line is measured as it would read afterwards, since the selected part makes
        // way for the new text.
        const QString after = text.left(start) + t + text.mid(end);
        const QFontMetrics fm = e.line->fontMetrics();
        // This room is in pixels and hides the outer one, which is in bytes.
        const int room = e.line->contentsRect().width() - 4;
        if (fm.horizontalAdvance(after) > room) {
            // Shortens the new text from its end and measures again each time. The loop also stops
            // when t runs out, as the text already there may fill the width by itself.
            while (!t.isEmpty() && fm.horizontalAdvance(text.left(start) + t + text.mid(end)) > room)
                t.chop(1);
            NotifyParent(hwnd, EN_MAXTEXT);
            if (t.isEmpty() && start == end)
                return false;
        }
    }
    // The insertion makes the widget emit textChanged, and OnTextChanged sends EN_UPDATE and
    // EN_CHANGE from there; sending them here as well would notify twice.
    e.Insert(t);
    return true;
}

QString ClipboardText(const Editor& e)
{
    QString t = QGuiApplication::clipboard()->text();
    // The rest of the code, LinesOf among it, takes "\n" alone as the line end.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (e.lines == EditLines::Single) {
        // A single-line edit takes the text up to the first line end: "ab\r\ncd" pastes as "ab".
        int cut = static_cast<int>(t.indexOf(QLatin1Char('\n')));
        if (cut >= 0)
            t.truncate(cut);
    }
    return t;
}

void Copy(const Editor& e)
{
    // A password field shows other characters than it holds, so its text is not put on the
    // clipboard.
    if (e.line && e.line->echoMode() != QLineEdit::Normal)
        return;
    int start, end;
    e.Selection(&start, &end);
    // An empty selection leaves the clipboard as it was.
    if (start != end)
        QGuiApplication::clipboard()->setText(e.Text().mid(start, end - start));
}

void Clear(const Editor& e)
{
    int start, end;
    e.Selection(&start, &end);
    // Inserting an empty string is how Editor deletes a selection. The read-only test is needed
    // here because Insert does not make one.
    if (start != end && !e.ReadOnly())
        e.Insert(QString());
}

struct LineSpan {
    int start;
    int end; // widget positions, end before the "\n"
};

// Splits at each "\n", and the part after the last one is a line too: "ab\n" gives 0-2 and 3-3, an
// empty text gives 0-0. The result therefore holds at least one line, which LineAt relies on.
std::vector<LineSpan> LinesOf(const QString& text)
{
    std::vector<LineSpan> lines;
    int start = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\n')) {
            lines.push_back({ start, i });
            start = i + 1;
        }
    }
    lines.push_back({ start, static_cast<int>(text.size()) });
    return lines;
}

size_t LineAt(const std::vector<LineSpan>& lines, int pos)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        if (pos <= lines[i].end)
            return i;
    }
    // A position past the end of the text counts as being on the last line.
    return lines.size() - 1;
}

// The window scroll bars of WS_VSCROLL/WS_HSCROLL follow the widget's own hidden bars.
void SyncBars(HWND hwnd)
{
    Window* w = Lookup(hwnd);
    Editor e = EditorOf(hwnd);
    if (!w || !e.plain)
        return;
    for (ScrollState* s : { &w->vscroll, &w->hscroll }) {
        QScrollBar* inner = s == &w->vscroll ? e.plain->verticalScrollBar() : e.plain->horizontalScrollBar();
        s->min = inner->minimum();
        s->max = inner->maximum();
        s->pos = inner->value();
        s->enabled = s->max > s->min;
        if (s->bar) {
            // The values are copied from where the text already is, so the outer bar must not emit
            // signals for them as if someone had scrolled it.
            QSignalBlocker block(s->bar);
            // The range goes first because setValue clamps to the range in force.
            s->bar->setRange(s->min, s->max);
            s->bar->setPageStep(inner->pageStep());
            s->bar->setValue(s->pos);
            s->bar->setEnabled(s->enabled);
        }
    }
}

void Scroll(HWND hwnd, const Editor& e, UINT msg, WPARAM wParam)
{
    if (!e.plain)
        return;
    QScrollBar* bar = msg == WM_VSCROLL ? e.plain->verticalScrollBar() : e.plain->horizontalScrollBar();
    const int code = LOWORD(wParam);
    // The thumb codes carry the position in the high word, so it is at most 65535. Other codes
    // become slider actions, and a code without one returns without notifying the parent.
    if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION)
        bar->setValue(HIWORD(wParam));
    else if (int action = SliderActionFor(code); action != QAbstractSlider::SliderNoAction)
        bar->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
    else
        return;
    NotifyParent(hwnd, msg == WM_VSCROLL ? EN_VSCROLL : EN_HSCROLL);
}

void OnTextChanged(HWND hwnd)
{
    EditState* s = States().Find(hwnd);
    // Nothing is reported for a window without state, before WM_CREATE, or while WM_SETTEXT runs,
    // which sends its own pair.
    if (!s || !s->created || s->settingText)
        return;
    // Set before the notifications, so a parent that asks EM_GETMODIFY while handling EN_CHANGE
    // gets the new answer.
    s->modified = true;
    NotifyParent(hwnd, EN_UPDATE);
    NotifyParent(hwnd, EN_CHANGE);
}

bool IsControlDown()
{
    // GetKeyState sets the top bit of its 16-bit result while the key is down, which makes the
    // value negative.
    return GetKeyState(VK_CONTROL) < 0;
}

bool IsShiftDown()
{
    return GetKeyState(VK_SHIFT) < 0;
}

LRESULT OnChar(HWND hwnd, Window& w, const Editor& e, WPARAM ch)
{
    switch (ch) {
    case 0x01: // Ctrl+A
        e.Select(0, static_cast<int>(e.Text().size()));
        return 0;
    default:
        break;
    }
    // Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z.
    static constexpr std::pair<WPARAM, UINT> kCommands[]
        = { { 0x03, WM_COPY }, { 0x16, WM_PASTE }, { 0x18, WM_CUT }, { 0x1A, WM_UNDO } };
    // These go out as messages to the window itself, so a subclass sees them like the same
    // commands sent by a program. They come before the read-only test because copying must work in
    // a read-only edit too.
    for (const auto& [key, command] : kCommands) {
        if (ch == key) {
            SendMessage(hwnd, command, 0, 0);
            return 0;
        }
    }
    if (e.ReadOnly())
        return 0;
    if (ch == '\b') {
        e.Backspace();
        return 0;
    }
    // Enter and Tab become text in a multi-line edit; a single-line one swallows them.
    if (ch == '\r' || ch == '\t') {
        if (e.lines == EditLines::Multi)
            ReplaceSelection(hwnd, e, ch == '\r' ? QStringLiteral("\n") : QStringLiteral("\t"));
        return 0;
    }
    // Drops the remaining control characters, DEL, and values above the last Unicode code point,
    // as the value is used below as one UCS-4 character.
    if (ch < 0x20 || ch == 0x7F || ch > 0x10FFFF)
        return 0;
    // Tests typed characters alone; pasted text does not come through here.
    if ((w.style & ES_NUMBER) && (ch < '0' || ch > '9')) {
        MessageBeep(MB_OK);
        return 0;
    }
    char32_t c = static_cast<char32_t>(ch);
    // fromUcs4 turns a code point above 0xFFFF into the two QChars that the widget needs.
    ReplaceSelection(hwnd, e, ApplyCase(w, QString::fromUcs4(&c, 1)));
    return 0;
}

LRESULT OnKeyDown(HWND hwnd, WPARAM vk, LPARAM lParam)
{
    switch (vk) {
    // Shift is tested first, so it wins when Ctrl is held as well. Insert alone does nothing.
    case VK_INSERT:
        if (IsShiftDown())
            SendMessage(hwnd, WM_PASTE, 0, 0);
        else if (IsControlDown())
            SendMessage(hwnd, WM_COPY, 0, 0);
        return 0;
    case VK_DELETE:
        if (IsShiftDown()) {
            SendMessage(hwnd, WM_CUT, 0, 0);
            return 0;
        }
        // The widget performs the deletion, and its textChanged signal brings the change back to
        // OnTextChanged.
        PassEventToWidget();
        return 0;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
        PassEventToWidget();
        return 0;
    default:
        // Keys that produce characters need nothing here, since their text arrives separately as
        // WM_CHAR.
        return DefWindowProc(hwnd, WM_KEYDOWN, vk, lParam);
    }
}

LRESULT OnGetSel(const Editor& e, WPARAM wParam, LPARAM lParam)
{
    const QString text = e.Text();
    int start, end;
    e.Selection(&start, &end);
    const DWORD from = static_cast<DWORD>(Bytes(e, text, start));
    const DWORD to = static_cast<DWORD>(Bytes(e, text, end));
    // Either pointer may be null, when the caller wants just the packed result.
    if (auto* p = reinterpret_cast<DWORD*>(wParam))
        *p = from;
    if (auto* p = reinterpret_cast<DWORD*>(lParam))
        *p = to;
    // The result has 16 bits for each offset. Larger offsets give -1, though the pointers have
    // already received the full values.
    if (from > 0xFFFF || to > 0xFFFF)
        return -1;
    return MAKELONG(from, to);
}

void OnSetSel(const Editor& e, WPARAM wParam, LPARAM lParam)
{
    const QString text = e.Text();
    // The casts through LONG keep the low 32 bits, so -1 is recognised whether or not the caller
    // extended the sign to 64 bits.
    const int start = static_cast<int>(static_cast<LONG>(wParam));
    const int end = static_cast<int>(static_cast<LONG>(lParam));
    // Start -1 drops the selection and leaves the caret where it is.
    if (start == -1) {
        int s, t, caret;
        e.Selection(&s, &t, &caret);
        e.Select(caret, caret);
        return;
    }
    // The first offset becomes the anchor and the second the caret, so a start beyond the end
    // leaves the caret at the front.
    e.Select(FromByteOffset(text, start, e.lines), FromByteOffset(text, end, e.lines));
}

LRESULT OnLineMessage(const Editor& e, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const QString text = e.Text();
    const int total = Bytes(e, text, static_cast<int>(text.size()));
    const auto index = static_cast<int>(static_cast<LONG>(wParam));
    // Answers the line messages of a single-line edit, except EM_GETLINE, which goes on to the
    // shared code below.
    if (e.lines == EditLines::Single) {
        switch (msg) {
        case EM_GETLINECOUNT:
            return 1;
        case EM_LINEINDEX:
            return index <= 0 ? 0 : -1;
        case EM_LINEFROMCHAR:
            return 0;
        case EM_LINELENGTH:
            return total;
        default:
            break;
        }
    }
    const std::vector<LineSpan> lines = e.lines == EditLines::Single
        ? std::vector<LineSpan> { { 0, static_cast<int>(text.size()) } }
        : LinesOf(text);
    int start, end, caret;
    e.Selection(&start, &end, &caret);
    switch (msg) {
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(lines.size());
    case EM_LINEINDEX: {
        // A negative index asks for the line with the caret. A line number past the last line
        // gives -1.
        size_t line = index < 0 ? LineAt(lines, caret) : static_cast<size_t>(index);
        return line < lines.size() ? Bytes(e, text, lines[line].start) : -1;
    }
    case EM_LINEFROMCHAR:
        return static_cast<LRESULT>(
            LineAt(lines, index < 0 ? start : FromByteOffset(text, std::min(index, total), e.lines)));
    case EM_LINELENGTH: {
        // Example: "hello\nworld" with 1 to 8 selected leaves "h" of the first line and "rld" of
        // the second, (1 - 0) + (11 - 8) = 4. With nothing selected the sum is the length of the
        // caret's line.
        if (index < 0) {
            // What the selection leaves of the lines it touches.
            const LineSpan& first = lines[LineAt(lines, start)];
            const LineSpan& last = lines[LineAt(lines, end)];
            return (Bytes(e, text, start) - Bytes(e, text, first.start))
                + (Bytes(e, text, last.end) - Bytes(e, text, end));
        }
        // The index is a byte offset into the text, not a line number. It is capped at the total,
        // so an offset past the end means the last line.
        const LineSpan& l = lines[LineAt(lines, FromByteOffset(text, std::min(index, total), e.lines))];
        return Bytes(e, text, l.end) - Bytes(e, text, l.start);
    }
    case EM_GETLINE: {
        auto* buffer = reinterpret_cast<char*>(lParam);
        if (!buffer)
            return 0;
        WORD size;
        // The caller puts the buffer size into its first two bytes. It must be read before the
        // text overwrites it, and memcpy works for an unaligned buffer too.
        std::memcpy(&size, buffer, sizeof size);
        // A single-line edit ignores the line number, apart from the test for a negative one
        // below.
        const size_t line = e.lines == EditLines::Single ? 0 : static_cast<size_t>(index);
        if (index < 0 || line >= lines.size())
            return 0;
        const std::string bytes
            = text.mid(lines[line].start, lines[line].end - lines[line].start).toStdString();
        // The line is cut to the buffer size and gets no terminating null; the caller has to go by
        // the returned count.
        const size_t n = std::min<size_t>(bytes.size(), size);
        std::memcpy(buffer, bytes.data(), n);
        return static_cast<LRESULT>(n);
    }
    default:
        return 0;
    }
}

LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    Window* w = Lookup(hwnd);
    Editor e = EditorOf(hwnd);
    // A window whose edit widget is absent still gets default processing; an unknown handle gets
    // 0.
    if (!w || !e)
        return w ? DefWindowProc(hwnd, msg, wParam, lParam) : 0;
    EditState& s = States().Of(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        DefWindowProc(hwnd, msg, wParam, lParam);
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        // The initial text follows the case styles but not the text limit, like the text of
        // WM_SETTEXT.
        if (cs && cs->lpszName)
            e.SetText(ApplyCase(*w, FromWin32Text(cs->lpszName, e.lines)));
        return TRUE;
    }
    case WM_CREATE:
        s.created = true;
        SyncBars(hwnd);
        return 0;
    case WM_NCDESTROY:
        // The state goes away here, so s is not used after this line.
        States().Drop(hwnd);
        return DefWindowProc(hwnd, msg, wParam, lParam);
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Asks the dialog for every key, so that Enter makes a new line instead of pressing the
        // default button.
        if ((w->style & ES_MULTILINE) && (w->style & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_SETTEXT: {
        // Holds back OnTextChanged while the text is replaced, so the parent gets one pair of
        // notifications below. It gets that pair even if the text is the same as before, when
        // QLineEdit emits no signal.
        s.settingText = true;
        e.SetText(ApplyCase(*w, FromWin32Text(lParam ? reinterpret_cast<LPCSTR>(lParam) : "", e.lines)));
        s.settingText = false;
        // Text set by the program counts as unmodified.
        s.modified = false;
        if (s.created) {
            NotifyParent(hwnd, EN_UPDATE);
            NotifyParent(hwnd, EN_CHANGE);
        }
        return TRUE;
    }
    case WM_GETTEXT:
        return CopyText(ToWin32Text(e.Text(), e.lines), wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        // Measured on the converted text, so the length agrees with what WM_GETTEXT copies.
        return static_cast<LRESULT>(ToWin32Text(e.Text(), e.lines).size());
    case WM_SETFONT:
        // The handle is kept just to be returned by WM_GETFONT; the widget gets a toolkit font
        // made from it.
        s.font = reinterpret_cast<HFONT>(wParam);
        w->content->setFont(ToolkitFont(s.font));
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(s.font);
    case WM_SETFOCUS:
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, wParam, lParam);
    case WM_KEYUP:
        return 0;
    case WM_CHAR:
        return OnChar(hwnd, *w, e, wParam);
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        PassEventToWidget();
        return 0;
    case WM_CONTEXTMENU:
        return 0; // the widget shows its own
    case WM_VSCROLL:
    case WM_HSCROLL:
        Scroll(hwnd, e, msg, wParam);
        return 0;
    case WM_CUT:
        if (!e.ReadOnly()) {
            // The copy must come first, since Clear removes the selection it reads. A read-only
            // edit does neither.
            Copy(e);
            Clear(e);
        }
        return 0;
    case WM_COPY:
        Copy(e);
        return 0;
    case WM_PASTE:
        // Pasted text counts as the user's, so the text limit and the width test apply.
        if (!e.ReadOnly())
            ReplaceSelection(hwnd, e, ApplyCase(*w, ClipboardText(e)));
        return 0;
    case WM_CLEAR:
        Clear(e);
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        if (!e.CanUndo())
            return FALSE;
        e.Undo();
        return TRUE;
    case EM_CANUNDO:
        return e.CanUndo();
    case EM_EMPTYUNDOBUFFER:
        if (e.plain)
            e.plain->document()->clearUndoRedoStacks();
        return 0;
    case EM_GETSEL:
        return OnGetSel(e, wParam, lParam);
    case EM_SETSEL:
        OnSetSel(e, wParam, lParam);
        return 0;
    case EM_REPLACESEL:
        // Sent by the program, so neither the text limit nor the read-only state holds it back.
        ReplaceSelection(hwnd, e,
            ApplyCase(*w, FromWin32Text(lParam ? reinterpret_cast<LPCSTR>(lParam) : "", e.lines)),
            Source::Program);
        return 0;
    case EM_GETLINECOUNT:
    case EM_LINEINDEX:
    case EM_LINEFROMCHAR:
    case EM_LINELENGTH:
    case EM_GETLINE:
        return OnLineMessage(e, msg, wParam, lParam);
    case EM_SETREADONLY:
        e.SetReadOnly(wParam != 0);
        // Keeps the style bit in step with the widget for code that reads the window style.
        w->style = wParam ? (w->style | ES_READONLY) : (w->style & ~static_cast<DWORD>(ES_READONLY));
        return TRUE;
    case EM_LIMITTEXT:
        // Existing text is not shortened; the limit takes effect with the next text the user types
        // or pastes.
        s.limit = wParam == 0 ? MaxLimit : std::min<long long>(static_cast<long long>(wParam), MaxLimit);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(s.limit);
    case EM_GETMODIFY:
        return s.modified;
    case EM_SETMODIFY:
        s.modified = wParam != 0;
        return 0;
    case EM_SCROLLCARET:
        if (e.plain)
            e.plain->ensureCursorVisible();
        return TRUE;
    case EM_SCROLL:
        // Takes the same path as WM_VSCROLL, including the EN_VSCROLL to the parent.
        Scroll(hwnd, e, WM_VSCROLL, wParam);
        return TRUE;
    case EM_LINESCROLL:
        // The vertical bar of QPlainTextEdit counts lines, the horizontal one pixels. So 3
        // characters at an average width of 7 move it by 21.
        if (e.plain) {
            e.plain->verticalScrollBar()->setValue(
                e.plain->verticalScrollBar()->value() + static_cast<int>(lParam));
            e.plain->horizontalScrollBar()->setValue(e.plain->horizontalScrollBar()->value()
                + static_cast<int>(static_cast<LONG>(wParam)) * e.plain->fontMetrics().averageCharWidth());
        }
        return TRUE;
    case EM_GETFIRSTVISIBLELINE: {
        // A multi-line edit answers with the number of the block at the top, which counts
        // unwrapped lines. A single-line one answers with the byte offset of its first visible
        // character.
        if (e.plain)
            return e.plain->cursorForPosition(QPoint(0, 0)).blockNumber();
        const QString text = e.Text();
        return Bytes(e, text, e.line->cursorPositionAt(QPoint(1, e.line->height() / 2)));
    }
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

Qt::Alignment AlignmentOf(DWORD style)
{
    // Centring wins if both styles are set.
    if (style & ES_CENTER)
        return Qt::AlignHCenter;
    if (style & ES_RIGHT)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QWidget* MakeEditWidget(HWND hwnd, QWidget* host)
{
    Window* w = Lookup(hwnd);
    if (!w)
        return nullptr;
    const DWORD style = w->style;
    if (style & ES_MULTILINE) {
        auto* plain = new QPlainTextEdit(host);
        plain->setFrameShape(QFrame::NoFrame);
        // Both inner bars stay hidden but keep their range and value, which SyncBars copies to the
        // window's own bars.
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Like the classic control: lines wrap unless the edit scrolls sideways.
        const bool wrap = !(style & (ES_AUTOHSCROLL | WS_HSCROLL));
        plain->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        plain->setReadOnly(style & ES_READONLY);
        plain->setAcceptDrops(false);
        QTextOption option = plain->document()->defaultTextOption();
        option.setAlignment(AlignmentOf(style));
        plain->document()->setDefaultTextOption(option);
        // The lambda holds the handle, not a pointer to the window, and OnTextChanged looks the
        // state up again. With plain as the context, the connection ends with the widget.
        QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [hwnd] { OnTextChanged(hwnd); });
        auto sync = [hwnd] { SyncBars(hwnd); };
        for (QScrollBar* bar : { plain->verticalScrollBar(), plain->horizontalScrollBar() }) {
            // The range changes as the text grows or the widget is resized, the value as it
            // scrolls, by keyboard and wheel too; both must reach the outer bars.
            QObject::connect(bar, &QScrollBar::rangeChanged, plain, sync);
            QObject::connect(bar, &QScrollBar::valueChanged, plain, sync);
        }
        // Mouse input reaches the text through the viewport, which the window must watch too.
        if (auto* ww = dynamic_cast<WindowWidget*>(host))
            ww->WatchChild(plain->viewport());
        return plain;
    }
    auto* line = new QLineEdit(host);
    line->setFrame(false);
    line->setAlignment(AlignmentOf(style) | Qt::AlignVCenter);
    line->setReadOnly(style & ES_READONLY);
    line->setDragEnabled(false);
    line->setAcceptDrops(false);
    if (style & ES_PASSWORD)
        line->setEchoMode(QLineEdit::Password);
    QObject::connect(line, &QLineEdit::textChanged, line, [hwnd] { OnTextChanged(hwnd); });
    return line;
}

} // namespace

void RegisterEditClass()
{
    // CS_DBLCLKS is needed for the WM_LBUTTONDBLCLK that EditProc passes on to the widget.
    RegisterBuiltinClass(WC_EDIT, CS_DBLCLKS | CS_PARENTDC, EditProc, MakeEditWidget);
}

} // namespace tlv::win::detail
