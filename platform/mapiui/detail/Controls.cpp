// Helpers over the list box and combo box messages of the dialogs.
#include "mapiui/detail/Controls_p.h"

namespace tlv::mapiui {
namespace {

// Adds a string with addMsg and gives the new item data with setDataMsg; the index, or an error code.
int AddItem(HWND hCtrl, const std::string& text, LPARAM data, UINT addMsg, UINT setDataMsg)
{
    // The control picks the position, so in a sorting list the new item need not be the last one;
    // callers must use the returned index.
    int i = static_cast<int>(SendMessage(hCtrl, addMsg, 0, reinterpret_cast<LPARAM>(text.c_str())));
    // LB_ERR and LB_ERRSPACE, like CB_ERR and CB_ERRSPACE, are negative; then there is no item to
    // take the data.
    if (i >= 0)
        SendMessage(hCtrl, setDataMsg, static_cast<WPARAM>(i), data);
    return i;
}

} // namespace

int ListAdd(HWND hList, const std::string& text, LPARAM data)
{
    return AddItem(hList, text, data, LB_ADDSTRING, LB_SETITEMDATA);
}

void ListClear(HWND hList)
{
    SendMessage(hList, LB_RESETCONTENT, 0, 0);
}

int ListCount(HWND hList)
{
    LRESULT n = SendMessage(hList, LB_GETCOUNT, 0, 0);
    // LB_ERR is -1; turning it into 0 makes loops over the count do nothing.
    return n > 0 ? static_cast<int>(n) : 0;
}

LPARAM ListData(HWND hList, int index)
{
    return SendMessage(hList, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

bool IsMultiSelect(HWND hList)
{
    return (GetWindowLong(hList, GWL_STYLE) & (LBS_EXTENDEDSEL | LBS_MULTIPLESEL)) != 0;
}

std::vector<int> ListSelection(HWND hList)
{
    std::vector<int> out;
    if (!IsMultiSelect(hList)) {
        LRESULT i = SendMessage(hList, LB_GETCURSEL, 0, 0);
        if (i >= 0)
            out.push_back(static_cast<int>(i));
        return out;
    }
    int n = ListCount(hList);
    // LB_GETSEL gives -1 on failure, so only values above 0 count as selected. The indexes come
    // out in ascending order.
    for (int i = 0; i < n; ++i)
        if (SendMessage(hList, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            out.push_back(i);
    return out;
}

void ListSelectOnly(HWND hList, int index)
{
    if (IsMultiSelect(hList)) {
        // The index -1 addresses all items and so clears the old selection; LB_SETCURSEL works
        // only on single-selection lists.
        SendMessage(hList, LB_SETSEL, FALSE, -1);
        if (index >= 0) {
            SendMessage(hList, LB_SETSEL, TRUE, index);
            SendMessage(hList, LB_SETCARETINDEX, static_cast<WPARAM>(index), FALSE);
            SendMessage(hList, LB_SETANCHORINDEX, static_cast<WPARAM>(index), 0);
        }
    } else {
        // Here an index of -1 leaves nothing selected.
        SendMessage(hList, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

int ComboAdd(HWND hCombo, const std::string& text, LPARAM data)
{
    return AddItem(hCombo, text, data, CB_ADDSTRING, CB_SETITEMDATA);
}

int ComboSelection(HWND hCombo)
{
    return static_cast<int>(SendMessage(hCombo, CB_GETCURSEL, 0, 0));
}

} // namespace tlv::mapiui
