/*
 * Opens a compound document held in memory and hands out the streams under its root by name. The
 * constructor does all the indexing: the header gives the geometry, the FAT links sectors into
 * chains, and the directory lists entries by number. ReadStream then only searches that list and
 * copies a stream's bytes. Large streams lie in file sectors linked by FFat, small ones in 64-byte
 * pieces of FMiniStream linked by FMiniFat, and ReadSectors assembles both kinds. Damage found on
 * the way ends in Damaged, which throws.
 */
#include "platform/sheet/CompoundFile.h"
#include "platform/sheet/FileFormat.h"

namespace {

constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoStream = 0xFFFFFFFF;
constexpr quint32 kLastRegularSector = 0xFFFFFFFA;
constexpr int kHeaderSize = 512;
constexpr int kHeaderDifatEntries = 109;
constexpr int kDirectoryEntrySize = 128;
constexpr int kMiniSectorSize = 64;
constexpr quint8 kStreamEntry = 2;
constexpr quint8 kRootEntry = 5;
const unsigned char kSignature[8] = { 0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1 };

[[noreturn]] void Damaged(const char *what)
{
    Malformed("compound file", what);
}

} // namespace

TCompoundFile::TCompoundFile(QByteArray data) : FData(std::move(data))
{
    // Each step rests on the one before: the FAT needs the sector size and count from the header,
    // and the directory is itself a chain in the FAT.
    ReadHeader();
    ReadFat();
    ReadDirectory();
    if (FEntries.isEmpty() || FEntries[0].Type != kRootEntry)
        Damaged("no root entry");
    const TEntry &root = FEntries[0];
    // The root entry's own chain is the mini stream, so it must be loaded before a small stream
    // can be read.
    if (root.Size > 0)
        FMiniStream = ReadChain(root.Start, root.Size);
    if (FMiniFatSectorCount > 0 && FFirstMiniFatSector != kEndOfChain) {
        const QVector<quint32> sectors = Chain(FFat, FFirstMiniFatSector, FSectorCount);
        for (quint32 s : sectors) {
            const char *p = Sector(s);
            for (int i = 0; i < FSectorSize / 4; ++i)
                FMiniFat.append(U32(p + 4 * i));
        }
    }
}

void TCompoundFile::ReadHeader()
{
    if (FData.size() < kHeaderSize || std::memcmp(FData.constData(), kSignature, sizeof kSignature) != 0)
        Damaged("no signature");
    const char *h = FData.constData();
    if (U16(h + 0x1C) != 0xFFFE)
        Damaged("byte order");
    const quint16 sectorShift = U16(h + 0x1E);
    if (sectorShift != 9 && sectorShift != 12)
        Damaged("sector size");
    if (U16(h + 0x20) != 6)
        Damaged("mini sector size");
    FSectorSize = 1 << sectorShift;
    FFatSectorCount = U32(h + 0x2C);
    FFirstDirectorySector = U32(h + 0x30);
    FMiniCutoff = U32(h + 0x38);
    FFirstMiniFatSector = U32(h + 0x3C);
    FMiniFatSectorCount = U32(h + 0x40);
    FFirstDifatSector = U32(h + 0x44);
    FDifatSectorCount = U32(h + 0x48);
    if (FData.size() < FSectorSize)
        Damaged("truncated header");
    // a last sector cut short reads as if padded with zeros
    const qsizetype tail = FData.size() % FSectorSize;
    // Appending may move the buffer, so h must not be used from here on. With 512-byte sectors a
    // file of 2000 bytes has a tail of 464, gets 48 zeros and becomes 2048 bytes.
    if (tail != 0)
        FData.append(QByteArray(FSectorSize - tail, '\0'));
    // The header takes up the first sector-sized block and is not counted: 2048 bytes of 512-byte
    // sectors leave 3, numbered 0 to 2.
    FSectorCount = quint32(FData.size() / FSectorSize - 1);
    // This bound also limits the memory and the loops that ReadFat spends on a count taken from
    // the file.
    if (FFatSectorCount == 0 || FFatSectorCount > FSectorCount)
        Damaged("FAT size");
}

const char *TCompoundFile::Sector(quint32 sector) const
{
    if (sector >= FSectorCount)
        Damaged("sector out of file");
    // Sector 0 starts right after the header block, so sector 2 of 512 bytes lies at offset 1536.
    return FData.constData() + qsizetype(sector + 1) * FSectorSize;
}

void TCompoundFile::ReadFat()
{
    QVector<quint32> fatSectors;
    const char *h = FData.constData();
    // The header lists the first 109 FAT sectors. Only a larger FAT goes on to the DIFAT chain
    // below.
    for (int i = 0; i < kHeaderDifatEntries && quint32(fatSectors.size()) < FFatSectorCount; ++i)
        fatSectors.append(U32(h + 0x4C + 4 * i));
    QVector<bool> seen(FSectorCount, false);
    quint32 difat = FFirstDifatSector;
    // The last 4 bytes of a DIFAT sector link to the next one, which leaves 127 entries in 512
    // bytes.
    const int perDifatSector = FSectorSize / 4 - 1;
    while (quint32(fatSectors.size()) < FFatSectorCount) {
        // The range has to be tested before seen[difat] is read. A sector met twice would mean a
        // loop.
        if (difat > kLastRegularSector || difat >= FSectorCount || seen[difat])
            Damaged("DIFAT chain");
        seen[difat] = true;
        const char *p = Sector(difat);
        for (int i = 0; i < perDifatSector && quint32(fatSectors.size()) < FFatSectorCount; ++i)
            fatSectors.append(U32(p + 4 * i));
        difat = U32(p + 4 * perDifatSector);
    }
    FFat.reserve(qsizetype(fatSectors.size()) * (FSectorSize / 4));
    for (quint32 s : fatSectors) {
        const char *p = Sector(s);
        for (int i = 0; i < FSectorSize / 4; ++i)
            FFat.append(U32(p + 4 * i));
    }
}

QVector<quint32> TCompoundFile::Chain(const QVector<quint32> &table, quint32 start, qint64 maxLength) const
{
    QVector<quint32> chain;
    QVector<bool> seen(table.size(), false);
    quint32 s = start;
    // Stopping at maxLength lets a chain be longer than its stream needs. One that ends early is
    // returned short, and ReadSectors compares the length; a start of kEndOfChain gives an empty
    // chain.
    while (s != kEndOfChain && chain.size() < maxLength) {
        if (s >= quint32(table.size()) || seen[s])
            Damaged("sector chain");
        seen[s] = true;
        chain.append(s);
        s = table[s];
    }
    return chain;
}

QByteArray TCompoundFile::ReadChain(quint32 start, quint64 size) const
{
    // Checked before ReadSectors reserves memory for the size, which comes from the file and could
    // be enormous. It also keeps the rounding up there from overflowing.
    if (size > quint64(FData.size()))
        Damaged("stream larger than file");
    return ReadSectors(FFat, FSectorSize, start, size, [this](quint32 s) { return Sector(s); });
}

QByteArray TCompoundFile::ReadMiniChain(quint32 start, quint64 size) const
{
    if (size > quint64(FMiniStream.size()))
        Damaged("stream larger than mini stream");
    return ReadSectors(FMiniFat, kMiniSectorSize, start, size, [this](quint32 s) {
        const qsizetype offset = qsizetype(s) * kMiniSectorSize;
        if (offset + kMiniSectorSize > FMiniStream.size())
            Damaged("mini sector out of mini stream");
        return FMiniStream.constData() + offset;
    });
}

// A stream is the first size bytes of its sector chain, in the file or in the mini stream alike.
QByteArray TCompoundFile::ReadSectors(const QVector<quint32> &table, int sectorSize, quint32 start, quint64 size,
                                      const std::function<const char *(quint32)> &sector) const
{
    // Rounded up to whole sectors: 1000 bytes in 512-byte sectors need (1000 + 511) / 512 = 2, of
    // which 512 and then 488 bytes are taken. A size of 0 needs no sector, whatever the start
    // says.
    const qint64 needed = qint64((size + sectorSize - 1) / sectorSize);
    const QVector<quint32> chain = Chain(table, start, needed);
    if (chain.size() < needed)
        Damaged("stream cut short");
    QByteArray content;
    content.reserve(qsizetype(size));
    for (quint32 s : chain) {
        const qsizetype take = qMin<qsizetype>(sectorSize, qsizetype(size) - content.size());
        content.append(sector(s), take);
    }
    return content;
}

void TCompoundFile::ReadDirectory()
{
    const QVector<quint32> sectors = Chain(FFat, FFirstDirectorySector, FSectorCount);
    const bool version3 = FSectorSize == 512;
    for (quint32 s : sectors) {
        const char *sector = Sector(s);
        for (int offset = 0; offset + kDirectoryEntrySize <= FSectorSize; offset += kDirectoryEntrySize) {
            const char *p = sector + offset;
            TEntry e;
            const int nameBytes = qMin<int>(U16(p + 64), 64);
            // The stored length is in bytes and includes the terminating zero: 18 bytes are 8
            // characters. A length of 0 would give -1, hence the qMax.
            const int nameChars = qMax(0, nameBytes / 2 - 1);
            for (int i = 0; i < nameChars; ++i)
                e.Name += QChar(char16_t(U16(p + 2 * i)));
            e.Type = quint8(p[66]);
            e.Left = U32(p + 68);
            e.Right = U32(p + 72);
            e.Child = U32(p + 76);
            e.Start = U32(p + 116);
            // With 512-byte sectors only the low 32 bits of the size are taken; the upper half is
            // ignored.
            e.Size = version3 ? U32(p + 120) : U64(p + 120);
            // Entries of every type are kept, unused ones too, because Left, Right and Child refer
            // to entries by their position in this list.
            FEntries.append(e);
        }
    }
}

bool TCompoundFile::ReadStream(const QString &name, QByteArray &content) const
{
    QVector<bool> seen(FEntries.size(), false);
    // Siblings form a binary tree below the root's Child. Both branches are followed without
    // relying on its sort order, and an entry's own Child is not, so streams inside nested
    // storages are not found.
    QVector<quint32> pending{ FEntries[0].Child };
    while (!pending.isEmpty()) {
        const quint32 id = pending.takeLast();
        if (id == kNoStream)
            continue;
        if (id >= quint32(FEntries.size()) || seen[id])
            Damaged("directory tree");
        seen[id] = true;
        const TEntry &e = FEntries[id];
        if (e.Type == kStreamEntry && e.Name.compare(name, Qt::CaseInsensitive) == 0) {
            // The size alone decides where Start points: below the cutoff it numbers a mini
            // sector, otherwise a sector of the file.
            content = e.Size < FMiniCutoff ? ReadMiniChain(e.Start, e.Size) : ReadChain(e.Start, e.Size);
            return true;
        }
        pending.append(e.Left);
        pending.append(e.Right);
    }
    return false;
}
