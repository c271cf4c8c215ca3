// The classic file dialog: its standard template, the dialog procedure that fills and follows the
// file and directory lists, the places and the file types, and the OK processing that turns the
// typed name into a folder to open, a filter to apply, or the chosen file.
#include "win/FileDialog.h"

#include "win/Button.h"
#include "win/ComboBox.h"
#include "win/CommDlgError.h"
#include "win/Edit.h"
#include "win/GlobalMemory.h"
#include "win/ListBox.h"
#include "win/MessageBox.h"
#include "win/MessageQueue.h"
#include "win/Messages.h"
#include "win/Paint.h"
#include "win/Resource.h"
#include "win/Sound.h"
#include "win/Static.h"
#include "win/Styles.h"
#include "win/Window.h"
#include "win/WindowTree.h"
#include "win/detail/TemplateWriter_p.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tlv::win::detail {
namespace {

// Runs a modal dialog and writes the user's choice into the caller's OPENFILENAME. Run keeps the
// FileDialog state on its stack and hands it over with WM_INITDIALOG; FileDlgProc enters it in a
// map by window handle, where later messages and the public helpers at the end find it. The state
// is changed first, and the lists are then refilled from it. DoOK either keeps the dialog open or
// ends it through StoreResult or StoreMultiple. If something else ends it with IDOK, Run stores
// the path that was saved at WM_DESTROY.
struct FileType {
    std::string description;
    std::vector<QRegularExpression> patterns;
    std::string patternText; // the patterns as written, for the name field
};

struct FileDialog {
    // Belongs to the caller; it is both the input of the dialog and the place for its result.
    LPOPENFILENAME ofn = nullptr;
    bool save = false;
    QString dir; // the folder shown, absolute and clean
    std::vector<FileType> types;
    // Counts from 0, while nFilterIndex in the caller's structure counts from 1 and uses 0 for no
    // type.
    int type = 0; // index into types
    // Can differ from the patterns of the chosen type, because a wildcard typed into the name
    // field replaces it.
    std::vector<QRegularExpression> filter; // the patterns the file list shows
    QString filterText;
    bool done = false; // OK processing filled ofn
    QString lastPath; // what the controls showed when the dialog went away
    bool lastReadOnly = false;
};

std::map<HWND, FileDialog*>& Dialogs()
{
    // The pointers are not owned. They lead to the FileDialog in Run's stack frame, which stays
    // valid while the modal dialog runs.
    static std::map<HWND, FileDialog*> dialogs;
    return dialogs;
}

FileDialog* DialogOf(HWND hDlg)
{
    auto it = Dialogs().find(hDlg);
    // Null for a window that is not a file dialog, and also before WM_INITDIALOG and after
    // WM_DESTROY.
    return it == Dialogs().end() ? nullptr : it->second;
}

bool HasWildcard(const QString& s)
{
    return s.contains('*') || s.contains('?');
}

// "*.*" is every file, as on the classic system, names without a dot included.
std::vector<QRegularExpression> Patterns(const QString& patternText)
{
    std::vector<QRegularExpression> out;
    // Several patterns are separated by ";", and blank pieces are skipped, so "*.c; *.h;" gives
    // two.
    for (QString p : patternText.split(';', Qt::SkipEmptyParts)) {
        p = p.trimmed();
        if (p.isEmpty())
            continue;
        if (p == "*.*")
            p = "*";
        out.emplace_back(QRegularExpression::wildcardToRegularExpression(
                             p, QRegularExpression::UnanchoredWildcardConversion),
            QRegularExpression::CaseInsensitiveOption);
        // The unanchored conversion would also match inside a name. The anchors make the pattern
        // cover all of it, so "*.txt" takes "a.txt" but not "a.txt.bak".
        out.back().setPattern("\\A(?:" + out.back().pattern() + ")\\z");
    }
    return out;
}

bool Matches(const std::vector<QRegularExpression>& patterns, const QString& name)
{
    // No patterns means no restriction, as for a file type whose pattern text is empty.
    if (patterns.empty())
        return true;
    return std::any_of(patterns.begin(), patterns.end(),
        [&](const QRegularExpression& re) { return re.match(name).hasMatch(); });
}

std::vector<FileType> ParseFilter(LPCSTR filter)
{
    std::vector<FileType> types;
    if (!filter)
        return types;
    // The filter is a row of null-terminated pairs closed by an empty string:
    // "Text\0*.txt\0All\0*.*\0\0" gives two types. Each step moves p past a string and its null.
    for (const char* p = filter; *p;) {
        std::string description = p;
        p += description.size() + 1;
        std::string patternText = p;
        p += patternText.size() + 1;
        QString trimmed = QString::fromUtf8(patternText).trimmed();
        types.push_back({ description, Patterns(trimmed), trimmed.toStdString() });
        // With "Text\0\0" the pattern read is the closing empty string itself, and p now points
        // past the list. Stopping here keeps the loop from reading on; the type is kept and
        // matches every file.
        if (patternText.empty())
            break;
    }
    return types;
}

// The text of the selected item of a list box (LB_GETCURSEL, LB_GETTEXT) or of a combo box's list
// (CB_GETCURSEL, CB_GETLBTEXT); nothing when no item is selected.
std::optional<std::string> SelectedItemText(HWND hDlg, int id, UINT getCurSel, UINT getText)
{
    const int sel = int(SendDlgItemMessage(hDlg, id, getCurSel, 0, 0));
    // LB_ERR and CB_ERR are both negative, so one test serves both kinds of control.
    if (sel < 0)
        return std::nullopt;
    char text[1024] = {};
    SendDlgItemMessage(hDlg, id, getText, WPARAM(sel), reinterpret_cast<LPARAM>(text));
    return std::string(text);
}

QString Text(HWND hDlg, int id)
{
    // Holds up to 1023 bytes and the null; a longer text arrives cut.
    char buf[1024] = {};
    GetDlgItemText(hDlg, id, buf, sizeof buf);
    return QString::fromUtf8(buf);
}

// A typed name as an absolute clean path: "~" and "~/..." from the home folder, absolute names as
// they are, the rest relative to the shown folder.
QString Resolve(const FileDialog& d, QString name)
{
    name = name.trimmed();
    // mid(1) keeps the slash, so "~/docs" becomes the home folder plus "/docs". A name such as
    // "~x" is not expanded and counts as relative.
    if (name == "~" || name.startsWith("~/"))
        name = QDir::homePath() + name.mid(1);
    if (!QDir::isAbsolutePath(name))
        name = d.dir + "/" + name;
    // Works on the text alone, so the path need not exist. "../b" typed in "/home/a" becomes
    // "/home/b".
    return QDir::cleanPath(name);
}

void FillFiles(HWND hDlg, const FileDialog& d)
{
    // Drawing is off while the list is filled, so it does not repaint for each entry. The
    // InvalidateRect at the end then draws the result once.
    SendDlgItemMessage(hDlg, lst1, WM_SETREDRAW, FALSE, 0);
    SendDlgItemMessage(hDlg, lst1, LB_RESETCONTENT, 0, 0);
    // Hidden files are not listed, as QDir::Hidden is not asked for; their names can still be
    // typed.
    const QFileInfoList entries = QDir(d.dir).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : entries) {
        if (!Matches(d.filter, fi.fileName()))
            continue;
        const QByteArray name = fi.fileName().toUtf8();
        SendDlgItemMessage(hDlg, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.constData()));
    }
    SendDlgItemMessage(hDlg, lst1, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(GetDlgItem(hDlg, lst1), nullptr, TRUE);
}

void FillDirectories(HWND hDlg, const FileDialog& d)
{
    SendDlgItemMessage(hDlg, lst2, WM_SETREDRAW, FALSE, 0);
    SendDlgItemMessage(hDlg, lst2, LB_RESETCONTENT, 0, 0);
    // The root has no parent to go to. The brackets are removed again in OnCommand, which leaves
    // ".." for the path.
    if (!QDir(d.dir).isRoot())
        SendDlgItemMessage(hDlg, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
    const QStringList subdirs = QDir(d.dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& sub : subdirs) {
        const QByteArray item = ("[" + sub + "]").toUtf8();
        SendDlgItemMessage(hDlg, lst2, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.constData()));
    }
    SendDlgItemMessage(hDlg, lst2, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(GetDlgItem(hDlg, lst2), nullptr, TRUE);
}

void FillPlaces(HWND hDlg, const FileDialog& d)
{
    SendDlgItemMessage(hDlg, cmb2, CB_RESETCONTENT, 0, 0);
    QStringList places { "/", QDir::homePath() };
    for (auto location : { QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
             QStandardPaths::DownloadLocation }) {
        const QString path = QStandardPaths::writableLocation(location);
        // A standard folder that is not set or does not exist is left out.
        if (!path.isEmpty() && QFileInfo(path).isDir())
            places << QDir::cleanPath(path);
    }
    // The shown folder is added so that the selection below has an entry to find; removeDuplicates
    // covers the case that it is already one of the places.
    places << d.dir;
    places.removeDuplicates();
    for (const QString& place : places) {
        const QByteArray item = place.toUtf8();
        SendDlgItemMessage(hDlg, cmb2, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.constData()));
    }
    const QByteArray current = d.dir.toUtf8();
    // The search compares beginnings, starting at the top of the list. Sorted as in the standard
    // template, "/home/a" comes before "/home/a/Desktop" and is found first.
    SendDlgItemMessage(
        hDlg, cmb2, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>(current.constData()));
}

// Shows folder dir (absolute); false when it cannot be read.
bool OpenFolder(HWND hDlg, FileDialog& d, const QString& dir)
{
    QDir folder(dir);
    // Tested before anything changes, so after a failure the dialog still shows the old folder
    // with its lists.
    if (!folder.exists() || !folder.isReadable())
        return false;
    // Must be set before the Fill calls, which read it. The clean absolute form is also what DoOK
    // compares with.
    d.dir = QDir::cleanPath(folder.absolutePath());
    SetDlgItemText(hDlg, stc1, d.dir.toUtf8().constData());
    FillFiles(hDlg, d);
    FillDirectories(hDlg, d);
    FillPlaces(hDlg, d);
    return true;
}

void SetFilter(HWND hDlg, FileDialog& d, const QString& patternText)
{
    d.filterText = patternText;
    d.filter = Patterns(patternText);
    // The directory list does not depend on the filter, so the files alone are refilled.
    FillFiles(hDlg, d);
}

int Ask(HWND hDlg, const QString& text, UINT type)
{
    char caption[256] = {};
    // Message boxes take the title the dialog shows now, which may be the caller's own.
    GetWindowText(hDlg, caption, sizeof caption);
    return MessageBox(hDlg, text.toUtf8().constData(), caption, type);
}

bool StoreResult(FileDialog& d, const QString& path, bool readOnly)
{
    OPENFILENAME& ofn = *d.ofn;
    const QByteArray utf8 = path.toUtf8();
    // nMaxFile has to cover the terminating null: a path of 10 bytes needs 11.
    if (!ofn.lpstrFile || ofn.nMaxFile < DWORD(utf8.size() + 1)) {
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            // Tells the caller the size needed in the first two bytes of its buffer, capped at
            // 65535 to fit a WORD. That is why the buffer must have at least 2 bytes.
            const WORD needed = WORD(std::min<int>(utf8.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        SetCommDlgExtendedError(FNERR_BUFFERTOOSMALL);
        return false;
    }
    // The extra byte is the null that QByteArray keeps after its data.
    std::memcpy(ofn.lpstrFile, utf8.constData(), utf8.size() + 1);
    const int slash = utf8.lastIndexOf('/');
    const QByteArray name = utf8.mid(slash + 1);
    // For "/home/a/note.txt" the last slash is at 7, so the name starts at 8. The dot is at 4
    // within the name, which puts the extension at 7 + 1 + 4 + 1 = 13.
    ofn.nFileOffset = WORD(slash + 1);
    const int dot = name.lastIndexOf('.');
    // A dot at the very start, as in ".profile", does not begin an extension, so the offset is
    // then 0.
    ofn.nFileExtension = dot > 0 ? WORD(slash + 1 + dot + 1) : 0;
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        // The title is cut to its buffer, with one byte kept for the null. Unlike a path that is
        // too long, this is no error.
        const size_t n = std::min<size_t>(ofn.nMaxFileTitle - 1, size_t(name.size()));
        std::memcpy(ofn.lpstrFileTitle, name.constData(), n);
        ofn.lpstrFileTitle[n] = '\0';
    }
    // Both flags report results here, so what the caller passed in is cleared first.
    ofn.Flags &= ~(OFN_READONLY | OFN_EXTENSIONDIFFERENT);
    if (readOnly)
        ofn.Flags |= OFN_READONLY;
    const QString ext = dot > 0 ? QString::fromUtf8(name.mid(dot + 1)) : QString();
    // Compared without regard to case. A name without an extension also counts as different from a
    // non-empty default.
    if (ofn.lpstrDefExt && ext.compare(QString::fromUtf8(ofn.lpstrDefExt), Qt::CaseInsensitive) != 0)
        ofn.Flags |= OFN_EXTENSIONDIFFERENT;
    ofn.nFilterIndex = d.types.empty() ? 0 : DWORD(d.type + 1);
    return true;
}

// The names selected in the file list when it allows several; empty otherwise.
QStringList SelectedFiles(HWND hDlg, const FileDialog& d)
{
    QStringList names;
    if (!(d.ofn->Flags & OFN_ALLOWMULTISELECT))
        return names;
    const int n = int(SendDlgItemMessage(hDlg, lst1, LB_GETSELCOUNT, 0, 0));
    // With one file or none selected the list stays empty, so DoOK goes by the name field. A
    // negative error result ends here too.
    if (n <= 1)
        return names;
    std::vector<int> items(static_cast<size_t>(n));
    SendDlgItemMessage(hDlg, lst1, LB_GETSELITEMS, WPARAM(n), reinterpret_cast<LPARAM>(items.data()));
    for (int item : items) {
        char name[1024] = {};
        SendDlgItemMessage(hDlg, lst1, LB_GETTEXT, WPARAM(item), reinterpret_cast<LPARAM>(name));
        names << QString::fromUtf8(name);
    }
    return names;
}

// Several files: the folder, then each name, each ending in '\0', and a final '\0'.
bool StoreMultiple(HWND hDlg, FileDialog& d, const QStringList& names)
{
    OPENFILENAME& ofn = *d.ofn;
    // The folder "/tmp" with a.txt and b.txt becomes "/tmp\0a.txt\0b.txt\0\0", 18 bytes.
    // nFileOffset is then 5, the start of the first name.
    QByteArray bytes = d.dir.toUtf8();
    bytes.append('\0');
    for (const QString& name : names) {
        bytes.append(name.toUtf8());
        bytes.append('\0');
    }
    bytes.append('\0');
    // bytes already contains its nulls, so nothing is added to the size here, unlike in
    // StoreResult.
    if (!ofn.lpstrFile || ofn.nMaxFile < DWORD(bytes.size())) {
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            const WORD needed = WORD(std::min<int>(bytes.size(), 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        SetCommDlgExtendedError(FNERR_BUFFERTOOSMALL);
        return false;
    }
    std::memcpy(ofn.lpstrFile, bytes.constData(), size_t(bytes.size()));
    ofn.nFileOffset = WORD(d.dir.toUtf8().size() + 1);
    ofn.nFileExtension = 0;
    // Several files have no single title, so it is returned empty.
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0)
        ofn.lpstrFileTitle[0] = '\0';
    ofn.Flags &= ~OFN_READONLY;
    if (IsDlgButtonChecked(hDlg, chx1) == BST_CHECKED)
        ofn.Flags |= OFN_READONLY;
    ofn.nFilterIndex = d.types.empty() ? 0 : DWORD(d.type + 1);
    return true;
}

void DoOK(HWND hDlg, FileDialog& d)
{
    // A multiple selection wins over the name field and skips the checks further down.
    if (const QStringList names = SelectedFiles(hDlg, d); !names.isEmpty()) {
        // Set even if storing then fails. It tells Run that OK processing took place, and IDABORT
        // carries the failure.
        d.done = true;
        EndDialog(hDlg, StoreMultiple(hDlg, d, names) ? IDOK : IDABORT);
        return;
    }
    const QString typed = Text(hDlg, edt1).trimmed();
    if (typed.isEmpty()) {
        MessageBeep(0);
        return;
    }
    QString path = Resolve(d, typed);
    QFileInfo info(path);
    const QString name = info.fileName();
    if (HasWildcard(name)) {
        // If the folder does not exist, the pattern is applied to the one already shown.
        if (info.dir().exists() && QDir::cleanPath(info.dir().absolutePath()) != d.dir)
            OpenFolder(hDlg, d, info.dir().absolutePath());
        SetFilter(hDlg, d, name);
        SetDlgItemText(hDlg, edt1, name.toUtf8().constData());
        return;
    }
    // Naming a folder opens it instead of returning it, and the name field goes back to the
    // current filter.
    if (info.isDir()) {
        if (!OpenFolder(hDlg, d, path)) {
            Ask(hDlg, path + "\nThe folder cannot be opened.", MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        SetDlgItemText(hDlg, edt1, d.filterText.toUtf8().constData());
        return;
    }
    const DWORD flags = d.ofn->Flags;
    // The default extension is added when the name has no dot at all: "report" becomes
    // "report.txt", while "v1.2" stays as it is.
    if (!name.contains('.') && d.ofn->lpstrDefExt && *d.ofn->lpstrDefExt) {
        path += "." + QString::fromUtf8(d.ofn->lpstrDefExt);
        // info must follow the new path, because the checks below ask it whether the file exists.
        info.setFile(path);
    }
    // OFN_NOVALIDATE skips the whole block, the overwrite and create questions included. In the
    // block, each failed check or refused question returns with the dialog still open.
    if (!(flags & OFN_NOVALIDATE)) {
        if (!info.dir().exists()) {
            Ask(hDlg, path + "\nPath does not exist.\nCheck the path and try again.",
                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if ((flags & OFN_FILEMUSTEXIST) && !info.exists()) {
            Ask(hDlg, path + "\nFile not found.\nPlease verify the correct filename was given.",
                MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        // Asked for a save alone; an open ignores OFN_OVERWRITEPROMPT.
        if (d.save && (flags & OFN_OVERWRITEPROMPT) && info.exists()
            && Ask(hDlg, path + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION)
                != IDYES)
            return;
        if ((flags & OFN_CREATEPROMPT) && !info.exists()
            && Ask(hDlg, path + "\nThis file does not exist.\nCreate the file?", MB_YESNO | MB_ICONQUESTION)
                != IDYES)
            return;
    }
    d.done = true;
    if (!StoreResult(d, path, IsDlgButtonChecked(hDlg, chx1) == BST_CHECKED)) {
        EndDialog(hDlg, IDABORT);
        return;
    }
    EndDialog(hDlg, IDOK);
}

void Init(HWND hDlg, FileDialog& d)
{
    OPENFILENAME& ofn = *d.ofn;
    SetWindowText(hDlg, ofn.lpstrTitle ? ofn.lpstrTitle : d.save ? "Save As" : "Open");
    d.types = ParseFilter(ofn.lpstrFilter);
    for (size_t i = 0; i < d.types.size(); ++i) {
        const int at = int(SendDlgItemMessage(
            hDlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.types[i].description.c_str())));
        // Each row carries its index into types, which OnCommand reads back instead of the row
        // number.
        if (at >= 0)
            SendDlgItemMessage(hDlg, cmb1, CB_SETITEMDATA, WPARAM(at), LPARAM(i));
    }
    // An index of 0 or one past the last type falls back to the first.
    d.type = ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= d.types.size() ? int(ofn.nFilterIndex - 1) : 0;
    SendDlgItemMessage(hDlg, cmb1, CB_SETCURSEL, WPARAM(d.type), 0);

    QString initial = ofn.lpstrFile ? QString::fromUtf8(ofn.lpstrFile) : QString();
    QString dir
        = ofn.lpstrInitialDir && *ofn.lpstrInitialDir ? QString::fromUtf8(ofn.lpstrInitialDir) : QString();
    // A path is split into folder and name. Its folder is used only when lpstrInitialDir gives
    // none, but the name field gets the bare name either way.
    if (initial.contains('/')) {
        QFileInfo fi(initial.startsWith('~') ? QDir::homePath() + initial.mid(1) : initial);
        if (dir.isEmpty())
            dir = fi.absolutePath();
        initial = fi.fileName();
    }
    // A folder that is missing or cannot be found gives way to the current directory.
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QDir::currentPath();
    // A wildcard passed as the initial name becomes the filter. Otherwise the chosen type supplies
    // the patterns, or "*" when there are no types.
    const QString patternText = HasWildcard(initial) ? initial
        : d.types.empty()                            ? QString("*")
                          : QString::fromStdString(d.types[size_t(d.type)].patternText);
    // Set directly, since SetFilter would fill the file list before d.dir is known; the OpenFolder
    // call below fills it with both in place.
    d.filterText = patternText;
    d.filter = Patterns(patternText);
    OpenFolder(hDlg, d, dir);
    SetDlgItemText(hDlg, edt1, initial.toUtf8().constData());

    if (ofn.Flags & OFN_HIDEREADONLY)
        ShowWindow(GetDlgItem(hDlg, chx1), SW_HIDE);
    // Set even when the box is hidden, so a caller's OFN_READONLY still comes back in the result.
    CheckDlgButton(hDlg, chx1, (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
}

void OnCommand(HWND hDlg, FileDialog& d, WORD id, WORD code)
{
    switch (id) {
    case IDOK:
        DoOK(hDlg, d);
        break;
    case IDCANCEL:
        EndDialog(hDlg, IDCANCEL);
        break;
    case lst1: {
        const std::optional<std::string> name = SelectedItemText(hDlg, lst1, LB_GETCURSEL, LB_GETTEXT);
        if (!name)
            break;
        // The joined names are there for the user to see. DoOK takes a multiple selection from the
        // list itself, so spaces within names do no harm.
        if (const QStringList names = SelectedFiles(hDlg, d); code == LBN_SELCHANGE && !names.isEmpty())
            SetDlgItemText(hDlg, edt1, names.join(' ').toUtf8().constData());
        else if (code == LBN_SELCHANGE || code == LBN_DBLCLK)
            SetDlgItemText(hDlg, edt1, name->c_str());
        // A double-click is the OK button, so that a class that took over IDOK sees it.
        if (code == LBN_DBLCLK)
            SendMessage(hDlg, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(hDlg, IDOK)));
        break;
    }
    case lst2: {
        if (code != LBN_DBLCLK)
            break;
        const std::optional<std::string> item = SelectedItemText(hDlg, lst2, LB_GETCURSEL, LB_GETTEXT);
        if (!item)
            break;
        QString sub = QString::fromStdString(*item);
        if (sub.startsWith('[') && sub.endsWith(']'))
            sub = sub.mid(1, sub.size() - 2);
        // cleanPath resolves the parent entry: "/home/a/.." becomes "/home". If the folder cannot
        // be read, the dialog stays as it was.
        OpenFolder(hDlg, d, QDir::cleanPath(d.dir + "/" + sub));
        break;
    }
    case cmb1: {
        if (code != CBN_SELCHANGE)
            break;
        const int sel = int(SendDlgItemMessage(hDlg, cmb1, CB_GETCURSEL, 0, 0));
        if (sel < 0)
            break;
        const auto index = size_t(SendDlgItemMessage(hDlg, cmb1, CB_GETITEMDATA, WPARAM(sel), 0));
        // Also catches an error result, since -1 turns into a very large size_t.
        if (index >= d.types.size())
            break;
        d.type = int(index);
        const QString patternText = QString::fromStdString(d.types[index].patternText);
        SetFilter(hDlg, d, patternText);
        const QString typed = Text(hDlg, edt1).trimmed();
        // A real name the user typed is kept; an empty field or an old pattern is replaced by the
        // new one.
        if (typed.isEmpty() || HasWildcard(typed))
            SetDlgItemText(hDlg, edt1, patternText.toUtf8().constData());
        break;
    }
    case cmb2: {
        if (code != CBN_SELCHANGE)
            break;
        if (const std::optional<std::string> place = SelectedItemText(hDlg, cmb2, CB_GETCURSEL, CB_GETLBTEXT))
            OpenFolder(hDlg, d, QString::fromStdString(*place));
        break;
    }
    default:
        break;
    }
}

INT_PTR CALLBACK FileDlgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_INITDIALOG) {
        auto* d = reinterpret_cast<FileDialog*>(lParam);
        // Entered before Init runs, so that notifications the controls send meanwhile can find the
        // state.
        Dialogs()[hDlg] = d;
        Init(hDlg, *d);
        // The hook runs after Init and so finds the controls filled. It gets the caller's
        // OPENFILENAME as lParam, not the FileDialog, and its result is returned for this message.
        if ((d->ofn->Flags & OFN_ENABLEHOOK) && d->ofn->lpfnHook)
            return INT_PTR(d->ofn->lpfnHook(hDlg, msg, wParam, reinterpret_cast<LPARAM>(d->ofn)));
        return TRUE;
    }
    FileDialog* d = DialogOf(hDlg);
    if (!d)
        return FALSE;
    // For later messages the hook comes first, and a nonzero result keeps them from the code
    // below.
    if ((d->ofn->Flags & OFN_ENABLEHOOK) && d->ofn->lpfnHook && d->ofn->lpfnHook(hDlg, msg, wParam, lParam))
        return TRUE;
    switch (msg) {
    case WM_COMMAND:
        OnCommand(hDlg, *d, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        // The controls can still be read here, which is the last chance to do so. A pattern names
        // no file and is not saved.
        if (!Text(hDlg, edt1).trimmed().isEmpty() && !HasWildcard(Text(hDlg, edt1)))
            d->lastPath = Resolve(*d, Text(hDlg, edt1));
        d->lastReadOnly = IsDlgButtonChecked(hDlg, chx1) == BST_CHECKED;
        Dialogs().erase(hDlg);
        return FALSE;
    default:
        return FALSE;
    }
}

// The standard template, with the Help button only when asked for.
TemplateWriter StandardTemplate(bool help, bool multiple)
{
    TemplateWriter t(
        DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 268, 134, "Open", 8, "MS Sans Serif");
    using C = TemplateWriter;
    // The order of the items is the tab order, and a label's mnemonic leads to the control that
    // follows it. The folder line has SS_NOPREFIX so that an "&" in a path is shown as it is.
    t.Item(C::Static, stc3, SS_LEFT, 6, 6, 92, 9, "File &Name:")
        .Item(C::Edit, edt1, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 6, 16, 92, 12)
        .Item(C::ListBox, lst1,
            LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP
                | (multiple ? LBS_EXTENDEDSEL : 0),
            6, 32, 92, 68)
        .Item(C::Static, 0xFFFF, SS_LEFT, 106, 6, 92, 9, "&Directories:")
        .Item(C::Static, stc1, SS_LEFT | SS_NOPREFIX, 106, 18, 92, 9)
        .Item(C::ListBox, lst2, LBS_SORT | LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
            106, 32, 92, 68)
        .Item(C::Static, stc2, SS_LEFT, 6, 104, 92, 9, "List Files of &Type:")
        .Item(C::ComboBox, cmb1, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 6, 114, 92, 60)
        .Item(C::Static, stc4, SS_LEFT, 106, 104, 92, 9, "Dri&ves:")
        .Item(C::ComboBox, cmb2, CBS_DROPDOWNLIST | CBS_SORT | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 106,
            114, 92, 60)
        .Item(C::Button, IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 208, 6, 54, 14, "OK")
        .Item(C::Button, IDCANCEL, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 208, 24, 54, 14, "Cancel");
    if (help)
        t.Item(C::Button, pshHelp, BS_PUSHBUTTON | WS_GROUP | WS_TABSTOP, 208, 46, 54, 14, "&Help");
    // Present in every variant, since the OK processing and WM_DESTROY read it; Init hides it when
    // asked to.
    t.Item(C::Button, chx1, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 208, 68, 54, 12, "&Read Only");
    return t;
}

BOOL Run(LPOPENFILENAME ofn, bool save)
{
    if (!AcceptDialogStruct(ofn))
        return FALSE;
    // Lives through the modal calls below, so the pointer passed as param stays valid until the
    // dialog is gone.
    FileDialog d;
    d.ofn = ofn;
    d.save = save;
    INT_PTR result = -1;
    const LPARAM param = reinterpret_cast<LPARAM>(&d);
    if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) {
        const void* p = GlobalLock(ofn->hInstance);
        // If GlobalLock gives nothing, the handle itself is taken as a pointer to the template.
        const auto* tmpl = static_cast<LPCDLGTEMPLATE>(p ? p : static_cast<const void*>(ofn->hInstance));
        if (!tmpl) {
            SetCommDlgExtendedError(CDERR_NOTEMPLATE);
            return FALSE;
        }
        result = DialogBoxIndirectParam(nullptr, tmpl, ofn->hwndOwner, &FileDlgProc, param);
        if (p)
            GlobalUnlock(ofn->hInstance);
    } else if (ofn->Flags & OFN_ENABLETEMPLATE) {
        // Looked up beforehand, so that a missing template reports CDERR_FINDRESFAILURE and not
        // the general CDERR_DIALOGFAILURE.
        if (!ofn->lpTemplateName || !FindResource(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG)) {
            SetCommDlgExtendedError(CDERR_FINDRESFAILURE);
            return FALSE;
        }
        result = DialogBoxParam(ofn->hInstance, ofn->lpTemplateName, ofn->hwndOwner, &FileDlgProc, param);
    } else {
        // Held in a variable so that the template outlives the modal call that uses it.
        const TemplateWriter t
            = StandardTemplate(ofn->Flags & OFN_SHOWHELP, ofn->Flags & OFN_ALLOWMULTISELECT);
        result = DialogBoxIndirectParam(nullptr, t.Get(), ofn->hwndOwner, &FileDlgProc, param);
    }
    if (result == -1) {
        SetCommDlgExtendedError(CDERR_DIALOGFAILURE);
        return FALSE;
    }
    // A class that ended the dialog with IDOK itself gets the name its controls showed.
    if (result == IDOK && !d.done && !d.lastPath.isEmpty())
        d.done = StoreResult(d, d.lastPath, d.lastReadOnly);
    // IDOK alone is not enough: without a stored path the caller gets FALSE.
    return result == IDOK && d.done;
}

} // namespace

} // namespace tlv::win::detail

using namespace tlv::win::detail;

BOOL GetOpenFileName(LPOPENFILENAME lpofn)
{
    return Run(lpofn, false);
}

BOOL GetSaveFileName(LPOPENFILENAME lpofn)
{
    return Run(lpofn, true);
}

short GetFileTitle(LPCSTR lpszFile, LPSTR lpszTitle, WORD cbBuf)
{
    if (!lpszFile)
        return -1;
    const char* slash = std::strrchr(lpszFile, '/');
    const char* name = slash ? slash + 1 : lpszFile;
    const size_t n = std::strlen(name);
    // Without enough room the result is the size needed, null included: "/tmp/a.txt" has a 5-byte
    // name and gives 6. The buffer is then left untouched.
    if (!lpszTitle || cbBuf < n + 1)
        return short(n + 1);
    std::memcpy(lpszTitle, name, n + 1);
    return 0;
}

namespace tlv::win {

BOOL FileDialogOK(HWND hDlg)
{
    FileDialog* d = DialogOf(hDlg);
    if (!d)
        return FALSE;
    // This may end the dialog. The TRUE that follows says that OK processing ran, not that a file
    // was chosen.
    DoOK(hDlg, *d);
    return TRUE;
}

BOOL GetFileDialogPath(HWND hDlg, LPSTR lpszPath, int cchMax)
{
    FileDialog* d = DialogOf(hDlg);
    if (!d || !lpszPath || cchMax <= 0)
        return FALSE;
    // Takes the name field as it stands, without the default extension or the checks of DoOK. An
    // empty field gives the shown folder.
    const QByteArray path = Resolve(*d, Text(hDlg, edt1)).toUtf8();
    // The null counts against cchMax; a path that does not fit is refused, not cut.
    if (path.size() + 1 > cchMax)
        return FALSE;
    std::memcpy(lpszPath, path.constData(), path.size() + 1);
    return TRUE;
}

} // namespace tlv::win
