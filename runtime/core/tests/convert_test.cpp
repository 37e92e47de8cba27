// INTEGER, OBJECT IDENTIFIER and hex text conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "zeled.h"

namespace {

using Octets = std::vector<unsigned char>;

// The expected octets are the shortest big-endian two's complement form. 128 needs a leading 0,
// since the single octet 128 means -128, and -129 is 0xFF7F, hence 255, 127.
TEST(Convert, LongToIntegerAndBack) {
    struct {
        int value;
        Octets octets;
    } cases[] = {
        {0, {0}},           {127, {127}},         {128, {0, 128}},          {-128, {128}},
        {-129, {255, 127}}, {-1, {255}},          {255, {0, 255}},          {256, {1, 0}},
        {32767, {127, 255}}, {-32768, {128, 0}},  {2147483647, {127, 255, 255, 255}},
        {-2147483647 - 1, {128, 0, 0, 0}}, {8388608, {0, 128, 0, 0}},
    };
    for (const auto& c : cases) {
        unsigned char out[4] = {};
        int len = 0;
        EXPECT_EQ(ZELlongtoINTEGER(c.value, out, &len), 0);
        EXPECT_EQ(Octets(out, out + len), c.octets) << c.value;
        // The odd start value shows up if the call succeeds without storing a result.
        int back = 12345;
        EXPECT_EQ(ZELINTEGERtolong(c.octets.data(), static_cast<int>(c.octets.size()), &back), 0);
        EXPECT_EQ(back, c.value);
    }
    int v = 5;
    unsigned char five[5] = {0, 0, 0, 0, 1};
    // Five octets are refused for their length although the value would be 1, and the output stays
    // untouched. No octets at all read as 0.
    EXPECT_EQ(ZELINTEGERtolong(five, 5, &v), ZEL_CONVERT_TOO_LONG);
    EXPECT_EQ(v, 5);
    EXPECT_EQ(ZELINTEGERtolong(five, 0, &v), 0);
    EXPECT_EQ(v, 0);
}

TEST(Convert, ArcsToOidAndBack) {
    int arcs[] = {1, 2, 840, 300, -1};
    unsigned char out[16];
    int len = 0;
    ASSERT_EQ(ZELlngs2OID(arcs, out, sizeof out, &len, 1), 0);
    // The first two arcs share one subidentifier, 1 * 40 + 2 = 42. The others are split base 128
    // with the high bit set on all but the last octet: 840 = 6 * 128 + 72 gives 134, 72 and 300 =
    // 2 * 128 + 44 gives 130, 44.
    EXPECT_EQ(Octets(out, out + len), (Octets{42, 134, 72, 130, 44}));
    int back[8];
    EXPECT_EQ(ZELOIDtolngs(out, len, back, 8), 0);
    EXPECT_EQ(std::vector<int>(back, back + 5), (std::vector<int>{1, 2, 840, 300, -1}));

    // Under first arc 2 the second arc may exceed 39: 120 - 80 = 40.
    unsigned char one = 120;
    EXPECT_EQ(ZELOIDtolngs(&one, 1, back, 8), 0);
    EXPECT_EQ(std::vector<int>(back, back + 3), (std::vector<int>{2, 40, -1}));

    // Without combining every arc is a subidentifier; 0 is one octet.
    int plain[] = {0, 128, 5, -1};
    ASSERT_EQ(ZELlngs2OID(plain, out, sizeof out, &len, 0), 0);
    EXPECT_EQ(Octets(out, out + len), (Octets{0, 129, 0, 5}));

    // Room runs out: -1, the subidentifier that does not fit is not written.
    std::memset(out, 0xEE, sizeof out);
    // Three octets hold 42, 134, 72; the two for 300 would make five. The 0xEE fill reveals a
    // write past the room.
    EXPECT_EQ(ZELlngs2OID(arcs, out, 3, &len, 1), ZEL_CONVERT_NO_ROOM);
    EXPECT_EQ(out[0], 42);
    EXPECT_EQ(out[1], 134);
    EXPECT_EQ(out[2], 72);
    EXPECT_EQ(out[3], 0xEE);
    EXPECT_EQ(len, 5);  // the count includes the subidentifier that did not fit
    int negFirst[] = {-1};
    // An empty list fails even without combining, and combining needs two arcs, so a lone 1 passes
    // only when the last argument is 0.
    EXPECT_EQ(ZELlngs2OID(negFirst, out, 16, &len, 0), ZEL_CONVERT_NO_ROOM);
    int negSecond[] = {1, -1};
    EXPECT_EQ(ZELlngs2OID(negSecond, out, 16, &len, 1), ZEL_CONVERT_NO_ROOM);
    EXPECT_EQ(ZELlngs2OID(negSecond, out, 16, &len, 0), 0);
    EXPECT_EQ(Octets(out, out + len), Octets{1});

    // Arcs that do not fit the room (count - 2 of them) or the 32-bit signed
    // range fail the call; the array still ends with -1 after the arcs kept.
    struct {
        Octets octets;
        // Room in ints, terminator included: 6 keeps four arcs, 5 keeps three, and 1 still takes
        // the -1.
        int count;
        int rc;
        std::vector<int> arcs;
    } cases[] = {
        {{42, 134, 72, 130, 44}, 6, 0, {1, 2, 840, 300, -1}},                // exactly enough room
        {{42, 134, 72, 130, 44}, 5, ZEL_OID_NO_ROOM, {1, 2, 840, -1}},       // 300 dropped
        {{42, 134, 72, 130, 44}, 4, ZEL_OID_NO_ROOM, {1, 2, -1}},
        {{42, 134, 72, 130, 44}, 1, ZEL_OID_NO_ROOM, {-1}},
        {{}, 1, 0, {-1}},                                                     // empty contents
        {{42, 0x87, 0xFF, 0xFF, 0xFF, 0x7F}, 8, 0, {1, 2, 2147483647, -1}},  // the largest arc
        {{42, 0x88, 0x80, 0x80, 0x80, 0x00}, 8, ZEL_OID_ARC_TOO_BIG, {1, 2, -1}},          // 2^31
        {{42, 0x90, 0x80, 0x80, 0x80, 0x05, 7}, 8, ZEL_OID_ARC_TOO_BIG, {1, 2, -1}},       // 2^32 + 5
        {{0x88, 0x80, 0x80, 0x80, 0x4F}, 8, 0, {2, 2147483647, -1}},         // first subidentifier 2^31 + 79
        {{0x88, 0x80, 0x80, 0x80, 0x50}, 8, ZEL_OID_ARC_TOO_BIG, {-1}},      // its second arc 2^31
        {{42, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 8, ZEL_OID_ARC_TOO_BIG, {1, 2, -1}},
    };
    // The range limit applies to the arc, not the subidentifier: 2^31 + 79 passes because taking
    // off 80 leaves 2147483647. 2^32 + 5 would look like a valid 5 if cut to 32 bits, and the last
    // case carries 77 bits, more than a 64-bit accumulator holds.
    for (const auto& c : cases) {
        // The extra element, preset to 9, sits just behind the room passed to the call and must
        // survive it.
        std::vector<int> got(static_cast<size_t>(c.count) + 1, 9);
        EXPECT_EQ(ZELOIDtolngs(c.octets.data(), static_cast<int>(c.octets.size()), got.data(), c.count), c.rc)
            << c.octets.size() << " octets, room " << c.count;
        EXPECT_EQ(std::vector<int>(got.begin(), got.begin() + static_cast<long>(c.arcs.size())), c.arcs)
            << c.octets.size() << " octets, room " << c.count;
        EXPECT_EQ(got[static_cast<size_t>(c.count)], 9) << "written past the room";
    }
}

TEST(Convert, HexText) {
    unsigned char data[] = {1, 171};
    char text[8];
    ZELhex2str(text, 5, data, 2);
    EXPECT_STREQ(text, "01AB");
    // Only whole octets are written: room 4 would hold three digits and the NUL, but the second
    // octet needs two digits, so the text stops at "01".
    ZELhex2str(text, 4, data, 2);
    EXPECT_STREQ(text, "01");
    ZELhex2str(text, 8, data, 0);
    EXPECT_STREQ(text, "");
    ZELhex2str(nullptr, 8, data, 2);

    unsigned char out[4] = {0, 0, 0, 0};
    ZELstr2hex(out, 4, "ABC", 3);
    // An odd last digit becomes the high half of its octet, so "C" gives 0xC0 = 192.
    EXPECT_EQ(Octets(out, out + 3), (Octets{171, 192, 0}));
    std::memset(out, 0, sizeof out);
    // Here the limit is the output room: one octet is stored and the second stays 0.
    ZELstr2hex(out, 1, "0102", 4);
    EXPECT_EQ(Octets(out, out + 2), (Octets{1, 0}));
    ZELstr2hex(out, 4, nullptr, 4);
}

}  // namespace
