// The classic Open and Save As dialogs of the layer (not the toolkit's): file-name edit, file list,
// current directory and directory list, places combo, file-type combo and read-only box, from the
// layer's own template or one the program supplies (which replaces it and may add controls).
#pragma once

#include "win/Dialog.h"
#include "win/WindowTypes.h"

// Control ids of the dialog; a program template that replaces the standard one uses them too.
#define chx1 1040 // read only
#define pshHelp 1038
#define stc1 1088 // the current directory
#define stc2 1089 // "List Files of Type:"
#define stc3 1090 // "File Name:"
#define stc4 1091 // "Drives:"
#define lst1 1120 // files
#define lst2 1121 // directories: "[..]" for the parent, then "[name]" for each subdirectory
#define cmb1 1136 // file types
#define cmb2 1137 // places: the root, the home folder and its standard folders, the current folder
#define edt1 1152 // file name

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_ENABLETEMPLATEHANDLE 0x00000080
#define OFN_NOVALIDATE 0x00000100
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_EXTENSIONDIFFERENT 0x00000400
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_CREATEPROMPT 0x00002000
#define OFN_SHAREAWARE 0x00004000
#define OFN_NOREADONLYRETURN 0x00008000
#define OFN_NOTESTFILECREATE 0x00010000

using LPOFNHOOKPROC = UINT_PTR(CALLBACK*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance; // the module of lpTemplateName; with OFN_ENABLETEMPLATEHANDLE the template itself
    LPCSTR lpstrFilter; // pairs of description and patterns ("*.txt;*.doc"), each ending in \0, then \0
    LPSTR lpstrCustomFilter; // not used
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // in/out: the file type, from 1
    LPSTR lpstrFile; // in: the initial name (a pattern filters the list); out: the full path
    DWORD nMaxFile; // lpstrFile's size in characters
    LPSTR lpstrFileTitle; // out (may be NULL): the name without the folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir; // NULL: the folder of lpstrFile, else the current directory
    LPCSTR lpstrTitle; // NULL: "Open" or "Save As"
    DWORD Flags; // in/out: OFN_READONLY comes back as the read-only box was left
    WORD nFileOffset; // out: where the name starts in lpstrFile
    WORD nFileExtension; // out: where the extension starts (after the dot); 0 without one
    LPCSTR lpstrDefExt; // appended (with a dot) to a name typed without an extension
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook; // with OFN_ENABLEHOOK: gets the dialog's messages first (TRUE: handled)
    LPCSTR lpTemplateName; // with OFN_ENABLETEMPLATE: the dialog resource that replaces the standard one
};
using LPOPENFILENAME = OPENFILENAME*;

// Run the Open or Save As dialog modally (the modal hook gets the dialog). TRUE when the user chose
// a file: typing a name (absolute, relative to the shown folder, or from "~") or picking one in
// the list. A typed folder or "[..]"/"[name]" double-clicked in the directory list opens that
// folder; a typed pattern ("*.c") becomes the list's filter. FILEMUSTEXIST, PATHMUSTEXIST,
// OVERWRITEPROMPT and CREATEPROMPT ask or refuse through message boxes. FALSE on Cancel, or with
// CommDlgExtendedError FNERR_BUFFERTOOSMALL (the length needed in the first two bytes of lpstrFile)
// or CDERR_FINDRESFAILURE for a missing template. With OFN_ALLOWMULTISELECT the file list of the
// standard template takes several files; choosing more than one gives lpstrFile as the folder and
// then each name, every one ending in '\0', with one more '\0' at the end (nFileOffset: the first name).
BOOL GetOpenFileName(LPOPENFILENAME lpofn);
BOOL GetSaveFileName(LPOPENFILENAME lpofn);
// The name part of lpszFile into lpszTitle; 0, or the size needed when cbBuf is too small.
short GetFileTitle(LPCSTR lpszFile, LPSTR lpszTitle, WORD cbBuf);

namespace tlv::win {

// What the OK button does in the file dialog hDlg: checks the typed name, opens a folder or applies
// a pattern, or ends the dialog with the file chosen. For classes that take over IDOK (the class
// library's CFileDialog::OnOK). FALSE when hDlg is not a file dialog.
BOOL FileDialogOK(HWND hDlg);
// The full path the dialog's controls describe now: the typed name resolved against the shown
// folder ("~" and absolute names as typed). Empty when hDlg is not a file dialog.
BOOL GetFileDialogPath(HWND hDlg, LPSTR lpszPath, int cchMax);

} // namespace tlv::win
