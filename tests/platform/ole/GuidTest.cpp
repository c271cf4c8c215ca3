// Tests of identifier comparison: every byte of a GUID takes part.
#include "ole/Ole.h"

#include <gtest/gtest.h>

#include <cstring>

DEFINE_GUID(IID_TestSample, 0x12345678, 0x9ABC, 0xDEF0, 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF);

TEST(Guid, EqualityLooksAtEveryField)
{
    EXPECT_TRUE(IsEqualIID(IID_TestSample, IID_TestSample));
    EXPECT_FALSE(IsEqualIID(IID_IUnknown, IID_IStream));
    EXPECT_FALSE(IsEqualIID(GUID_NULL, IID_IUnknown)) << "IUnknown is not all zeros";
    for (std::size_t byte = 0; byte < sizeof(GUID); ++byte) {
        GUID changed = IID_TestSample;
        // Flips the lowest bit of one byte per pass, so the two values differ in a single bit: the
        // last pass turns the final 0xEF into 0xEE. Both the function and the operator must notice
        // it.
        reinterpret_cast<unsigned char*>(&changed)[byte] ^= 0x01;
        EXPECT_FALSE(IsEqualIID(changed, IID_TestSample)) << "byte " << byte;
        EXPECT_FALSE(changed == IID_TestSample) << "byte " << byte;
    }
    // With padding, the loop would also change bytes that carry no part of the identifier.
    static_assert(sizeof(GUID) == 16, "no padding in a GUID");
}

TEST(Guid, OleFamilyHasItsFixedTail)
{
    EXPECT_EQ(IID_IStream.Data1, 0x0000000Cu);
    // These eight bytes end both interface identifiers, which differ from each other in Data1.
    const BYTE tail[8] = { 0xC0, 0, 0, 0, 0, 0, 0, 0x46 };
    EXPECT_EQ(std::memcmp(IID_IUnknown.Data4, tail, 8), 0);
    EXPECT_EQ(std::memcmp(IID_IStream.Data4, tail, 8), 0);
}
