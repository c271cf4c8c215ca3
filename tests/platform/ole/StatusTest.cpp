// Tests of result codes: success by sign (warnings succeed), and the fields MAKE_SCODE packs.
#include "ole/Ole.h"

#include <gtest/gtest.h>

TEST(Status, SuccessIsDecidedBySign)
{
    struct Case {
        const char* name;
        HRESULT hr;
        bool succeeded;
    };
    // 0x7FFFFFFF and 0x80000000 are neighbours on either side of the sign bit, so they fix exactly
    // where success ends.
    const Case cases[] = {
        { "S_OK", S_OK, true },
        { "S_FALSE warning", S_FALSE, true },
        { "storage warning", STG_S_CONVERTED, true },
        { "largest warning", static_cast<HRESULT>(0x7FFFFFFF), true },
        { "E_FAIL", E_FAIL, false },
        { "E_NOINTERFACE", E_NOINTERFACE, false },
        { "smallest error", static_cast<HRESULT>(0x80000000), false },
        { "STG_E_MEDIUMFULL", STG_E_MEDIUMFULL, false },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SUCCEEDED(c.hr), c.succeeded) << c.name;
        EXPECT_EQ(FAILED(c.hr), !c.succeeded) << c.name;
        EXPECT_EQ(HR_SUCCEEDED(c.hr), c.succeeded) << c.name;
        EXPECT_EQ(HR_FAILED(c.hr), !c.succeeded) << c.name;
    }
    // The sign test depends on the width: in a 64-bit type 0x80000000 would be positive and count
    // as success.
    static_assert(sizeof(HRESULT) == 4 && sizeof(SCODE) == 4, "32-bit results");
}

TEST(Status, MakeScodeFieldsRoundTrip)
{
    struct Case {
        const char* name;
        ULONG sev, fac, code;
        SCODE want;
    };
    // Severity goes to bit 31, the facility starts at bit 16 and the code fills the low 16 bits.
    // The first row is 0x80000000 + 0x00040000 + 0x113 = 0x80040113. By the same sum the third row
    // requires E_FAIL to be 0x80000008, and the last fills the code field completely, giving
    // 0x8000FFFF.
    const Case cases[] = {
        { "interface error", SEVERITY_ERROR, FACILITY_ITF, 0x113, static_cast<SCODE>(0x80040113) },
        { "win32 error", SEVERITY_ERROR, FACILITY_WIN32, 0x57, static_cast<SCODE>(0x80070057) },
        { "generic failure", SEVERITY_ERROR, FACILITY_NULL, 0x8, E_FAIL },
        { "storage warning", SEVERITY_SUCCESS, FACILITY_STORAGE, 0x200, STG_S_CONVERTED },
        { "largest code", SEVERITY_ERROR, FACILITY_NULL, 0xFFFF, E_UNEXPECTED },
    };
    for (const Case& c : cases) {
        SCODE sc = MAKE_SCODE(c.sev, c.fac, c.code);
        EXPECT_EQ(sc, c.want) << c.name;
        // Each field is taken out again and compared with its input, so a field that spilled into
        // its neighbour would show up.
        EXPECT_EQ(static_cast<ULONG>(SCODE_SEVERITY(sc)), c.sev) << c.name;
        EXPECT_EQ(static_cast<ULONG>(SCODE_FACILITY(sc)), c.fac) << c.name;
        EXPECT_EQ(static_cast<ULONG>(SCODE_CODE(sc)), c.code) << c.name;
        EXPECT_EQ(MAKE_HRESULT(c.sev, c.fac, c.code), sc) << c.name;
        // Converting to a result and back must not lose any bits.
        EXPECT_EQ(GetScode(ResultFromScode(sc)), sc) << c.name;
    }
}
