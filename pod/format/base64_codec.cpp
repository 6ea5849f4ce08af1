/*
 * Converts between bytes and padded Base64 through tables built at compile time. The encoder looks
 * up two characters for every 12 bits; both decoders OR four pre-shifted values into one group and
 * test bit 31 for bad input. base64DecodeStrict answers all or nothing, while base64DecodeGroups
 * reports how far the good groups reach.
 */
#include "pod/format/base64_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace tessary::pod {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters per 12 input bits: half the lookups of a character-wise encoder.
struct PairTable {
    std::array<uint16_t, 4096> pairs{};
    constexpr PairTable()
    {
        for (int i = 0; i < 4096; ++i) {
            // The upper six bits pick the first character: i = 1 gives "AB", held as 0x4241 on a
            // little-endian machine so that memory reads 0x41, 0x42.
            const auto hi = uint16_t(uint8_t(kAlphabet[i >> 6]));
            const auto lo = uint16_t(uint8_t(kAlphabet[i & 63]));
            // Stored in memory order: first character at the lower address.
            pairs[size_t(i)]
                = std::endian::native == std::endian::little ? uint16_t(hi | (lo << 8)) : uint16_t((hi << 8) | lo);
        }
    }
};
constexpr PairTable kPairs;

// Each character's six bits, pre-shifted to its place in the 24-bit group; invalid characters set
// bit 31 so that one test per group catches any of them.
struct DecodeTables {
    std::array<uint32_t, 256> at[4]{};
    constexpr DecodeTables()
    {
        for (auto& table : at)
            table.fill(0x80000000u);
        // Valid values fill at most bits 0 to 23, so they can't set the error bit. "B" (1) is
        // 0x40000 in the first place and 1 in the last.
        for (uint32_t v = 0; v < 64; ++v) {
            const auto c = size_t(uint8_t(kAlphabet[v]));
            at[0][c] = v << 18;
            at[1][c] = v << 12;
            at[2][c] = v << 6;
            at[3][c] = v;
        }
    }
};
constexpr DecodeTables kDecode;

// A group of four characters' 24 bits; bit 31 set when any of them is not in the alphabet.
uint32_t groupBits(const uint8_t* c)
{
    return kDecode.at[0][c[0]] | kDecode.at[1][c[1]] | kDecode.at[2][c[2]] | kDecode.at[3][c[3]];
}

} // namespace

qsizetype base64EncodedSize(qsizetype bytes)
{
    // Rounds up to whole groups: 0 bytes need 0 characters, 3 need 4, and 4 need 8.
    return (bytes + 2) / 3 * 4;
}

void base64EncodeInto(QByteArrayView data, char* out)
{
    // Read as unsigned, since a negative char would spread its sign over the whole group.
    const auto* in = reinterpret_cast<const uint8_t*>(data.data());
    qsizetype left = data.size();
    while (left >= 3) {
        // "Man" is 0x4D616E: the halves 0x4D6 and 0x16E give "TW" and "Fu".
        const uint32_t group = (uint32_t(in[0]) << 16) | (uint32_t(in[1]) << 8) | in[2];
        const uint16_t first = kPairs.pairs[group >> 12];
        const uint16_t second = kPairs.pairs[group & 0xFFF];
        // memcpy, because `out` need not be aligned for 16-bit writes.
        std::memcpy(out, &first, 2);
        std::memcpy(out + 2, &second, 2);
        in += 3;
        out += 4;
        left -= 3;
    }
    if (left > 0) {
        // Missing bytes count as zero bits: a lone "M" gives "TQ==".
        const uint32_t group = (uint32_t(in[0]) << 16) | (left == 2 ? uint32_t(in[1]) << 8 : 0);
        out[0] = kAlphabet[group >> 18];
        out[1] = kAlphabet[(group >> 12) & 63];
        out[2] = left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out[3] = '=';
    }
}

std::optional<QByteArray> base64DecodeStrict(QByteArrayView text)
{
    const qsizetype size = text.size();
    if (size % 4 != 0)
        return std::nullopt;
    if (size == 0)
        return QByteArray();
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    // The size is at least 4 here, so both reads are in range. A "=" anywhere else is not in the
    // alphabet and fails the lookup.
    const int padding = in[size - 1] != '=' ? 0 : in[size - 2] != '=' ? 1 : 2;
    const qsizetype full = size / 4 - (padding ? 1 : 0);
    // Eight characters ending in one "=" give one full group and two more bytes, five in all.
    QByteArray out(full * 3 + (padding ? 3 - padding : 0), Qt::Uninitialized);
    auto* o = reinterpret_cast<uint8_t*>(out.data());
    // Errors are gathered and tested once after the loop; output written from bad input is then
    // thrown away.
    uint32_t invalid = 0;
    for (qsizetype g = 0; g < full; ++g, in += 4, o += 3) {
        const uint32_t group = groupBits(in);
        invalid |= group;
        o[0] = uint8_t(group >> 16);
        o[1] = uint8_t(group >> 8);
        o[2] = uint8_t(group);
    }
    if (padding) {
        // Only characters before the padding are looked up, as "=" itself would set bit 31.
        const uint32_t group = kDecode.at[0][in[0]] | kDecode.at[1][in[1]] | (padding == 1 ? kDecode.at[2][in[2]] : 0);
        invalid |= group;
        o[0] = uint8_t(group >> 16);
        if (padding == 1)
            o[1] = uint8_t(group >> 8);
    }
    if (invalid & 0x80000000u)
        return std::nullopt;
    return out;
}

qsizetype base64DecodeGroups(QByteArrayView text, char* out)
{
    // Blocks are written before they are checked, so `out` needs three bytes for every whole group
    // of `text`, even beyond the returned count. It must not overlap `text`, which may be read a
    // second time.
    const auto* in = reinterpret_cast<const uint8_t*>(text.data());
    auto* o = reinterpret_cast<uint8_t*>(out);
    const qsizetype groups = text.size() / 4;
    // Optimistic in blocks: a block with a bad character is decoded again group by group.
    constexpr qsizetype kBlock = 64;
    qsizetype g = 0;
    while (g < groups) {
        const qsizetype end = std::min(groups, g + kBlock);
        uint32_t invalid = 0;
        for (qsizetype k = g; k < end; ++k) {
            const uint32_t group = groupBits(in + 4 * k);
            invalid |= group;
            uint8_t* d = o + 3 * k;
            d[0] = uint8_t(group >> 16);
            d[1] = uint8_t(group >> 8);
            d[2] = uint8_t(group);
        }
        if (!(invalid & 0x80000000u)) {
            g = end;
            continue;
        }
        // Groups before the bad one are already written. With the first bad character in group 70,
        // the scan starts at 64 and returns 280.
        for (; g < end; ++g)
            if (groupBits(in + 4 * g) & 0x80000000u)
                return 4 * g;
    }
    return 4 * groups;
}

} // namespace tessary::pod
