// The page layout of a printed message: what the form's PrintLine gives back, the margins, tab
// stops and rules of a page, and the fixed texts of its header and footer.
#pragma once

#include "afx/Afx.h"

// PrintLine's results.
enum : int {
    plLineFull = 0, // the line is done; more text follows
    plPageEnd = 1, // a page break, or no room for the next line: the page ends here
    plTextEnd = 2, // the end of the text
};

inline constexpr int twPrintMargin = 720; // inside the printable area, on every side
inline constexpr int twPrintTabStop = 720; // default tab stops, from the line's left
inline constexpr int twPrintRule = 30; // the height of the header's and footer's rules
inline constexpr int twPrintTextSize = 200; // the message text, 10 points
inline constexpr char szPrintHeader[] = "Telvane";

// The footer's date: "dd/mm/yy" of st.
CString PrintDateText(const SYSTEMTIME& st);
