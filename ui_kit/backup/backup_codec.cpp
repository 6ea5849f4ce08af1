/*
 * Spreads Base64 and gzip work over threads and joins the pieces in order. inParallel cuts a range
 * into aligned pieces. The Base64 functions size their output first, and each piece writes at a
 * place worked out from its own start, so the threads share one buffer without a lock.
 * gzipParallel compresses blocks on their own, each with its checksum, and puts the frame around
 * them on the calling thread. A piece reports failure by throwing.
 */
#include "ui_kit/backup/backup_codec.h"

#include "platform/in_parallel.h"

#include <QList>

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace tessary::ui {

void inParallel(
    qsizetype size, qsizetype grain, qsizetype align, const std::function<void(qsizetype begin, qsizetype end)>& work)
{
    if (size <= 0)
        return;
    // No more pieces than worker threads, nor than grains in the range, so small input stays in
    // one piece.
    const qsizetype wanted
        = std::max<qsizetype>(1, std::min<qsizetype>(platform::workerThreads(), (size + grain - 1) / grain));
    qsizetype step = (size + wanted - 1) / wanted;
    // Rounding up to the alignment can leave fewer pieces than wanted. Size 10, grain 4 and align
    // 3 with three threads: a step of 4 becomes 6, giving [0, 6) and [6, 10).
    step = std::max<qsizetype>(align, (step + align - 1) / align * align);
    platform::inParallel(int((size + step - 1) / step), [&](int part) {
        const qsizetype begin = qsizetype(part) * step;
        work(begin, std::min(size, begin + step));
    });
}

QByteArray toBase64Parallel(QByteArrayView bytes)
{
    // Four characters for each started group of three bytes: 4 bytes give 8. The pieces fill all
    // of it, so it needs no clearing.
    QByteArray out((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    char* const target = out.data();
    // Pieces of whole 3-byte groups encode independently; only the last one carries padding.
    inParallel(bytes.size(), 4 << 20, 3, [&](qsizetype begin, qsizetype end) {
        // The raw view avoids copying the input. As begin is a multiple of 3, the target offset is
        // exact.
        const QByteArray piece = QByteArray::fromRawData(bytes.data() + begin, end - begin).toBase64();
        std::copy(piece.cbegin(), piece.cend(), target + begin / 3 * 4);
    });
    return out;
}

std::optional<QByteArray> fromBase64Parallel(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // "QQ==" has one group and two padding characters: 3 - 2 = 1 byte.
    QByteArray out(text.size() / 4 * 3 - padding, Qt::Uninitialized);
    char* const target = out.data();
    const qsizetype outSize = out.size();
    try {
        inParallel(text.size(), 4 << 20, 4, [&](qsizetype begin, qsizetype end) {
            const auto decoded = QByteArray::fromBase64Encoding(
                QByteArray::fromRawData(text.data() + begin, end - begin), QByteArray::AbortOnBase64DecodingErrors);
            const qsizetype at = begin / 4 * 3;
            // A piece before the end must be whole groups without padding.
            const QByteArray& piece = decoded.decoded;
            // Padding in the middle makes an earlier piece too short, and the last piece must end
            // exactly at the output's end. Passing both also keeps the copy below within the
            // buffer.
            if (!decoded || (end < text.size() && piece.size() != (end - begin) / 4 * 3)
                || at + piece.size() != std::min(outSize, at + (end - begin) / 4 * 3))
                throw std::runtime_error("not Base64");
            std::copy(piece.cbegin(), piece.cend(), target + at);
        });
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    return out;
}

QByteArray gzipParallel(QByteArrayView bytes)
{
    constexpr qsizetype kBlock = 2 << 20;
    // Empty input still gets one block, since the stream needs a final one.
    const qsizetype blocks = std::max<qsizetype>(1, (bytes.size() + kBlock - 1) / kBlock);
    QList<QByteArray> deflated(blocks);
    QList<uLong> crcs(blocks);
    inParallel(blocks, 1, 1, [&](qsizetype first, qsizetype last) {
        for (qsizetype block = first; block < last; ++block) {
            const qsizetype begin = block * kBlock;
            const qsizetype length = std::min(kBlock, bytes.size() - begin);
            const auto* in = reinterpret_cast<const Bytef*>(bytes.data() + begin);
            crcs[block] = crc32(0L, in, uInt(length));
            z_stream stream{};
            // Raw deflate: the gzip frame is written once, around all the blocks. Huffman coding
            // alone: the payload is Base64 of ciphertext, where string matching finds nothing to
            // shorten and only costs time.
            if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY) != Z_OK)
                throw std::runtime_error("gzip: cannot start compressing");
            QByteArray& out = deflated[block];
            // The extra bytes leave room for the marker of a sync flush, so one deflate call takes
            // the whole block. Output space left over shows that the flush was finished.
            out.resize(qsizetype(deflateBound(&stream, uLong(length))) + 16);
            stream.next_in = const_cast<Bytef*>(in);
            stream.avail_in = uInt(length);
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            // Every block but the last ends on a byte boundary without the final-block mark, so the
            // blocks simply follow one another in the stream.
            const bool lastBlock = block == blocks - 1;
            const int result = deflate(&stream, lastBlock ? Z_FINISH : Z_SYNC_FLUSH);
            const bool complete
                = lastBlock ? result == Z_STREAM_END : (result == Z_OK && stream.avail_in == 0 && stream.avail_out > 0);
            out.resize(qsizetype(stream.total_out));
            deflateEnd(&stream);
            if (!complete)
                throw std::runtime_error("gzip: compression failed");
        }
    });
    uLong crc = crc32(0L, nullptr, 0);
    // Ten header bytes and eight trailer bytes around the blocks.
    qsizetype total = 18;
    for (qsizetype block = 0; block < blocks; ++block) {
        const qsizetype length = std::min(kBlock, bytes.size() - block * kBlock);
        // Combining needs the length of the block being added, and the blocks in file order.
        crc = crc32_combine(crc, crcs[block], z_off_t(std::max<qsizetype>(0, length)));
        total += deflated[block].size();
    }
    QByteArray file;
    file.reserve(total);
    // Magic, deflate, no flags, no time stamp, no extra flags, Unix.
    file.append("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    for (const QByteArray& part : deflated)
        file.append(part);
    const auto little = [&file](quint32 value) {
        for (int i = 0; i < 4; ++i)
            file.append(char((value >> (8 * i)) & 0xff));
    };
    little(quint32(crc));
    // The trailer holds the uncompressed size modulo 4 GiB, low byte first.
    little(quint32(quint64(bytes.size()) & 0xffffffffu));
    return file;
}

} // namespace tessary::ui
