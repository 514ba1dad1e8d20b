#pragma once
// Compound document files (the container of .xls workbooks): header, FAT, DIFAT, mini FAT,
// mini stream and directory. Every offset is checked and every sector chain is walked at most once
// per sector, so a damaged file ends in Exception, never in a crash or an endless loop.
#include <QByteArray>
#include <functional>
#include <QString>
#include <QVector>

class TCompoundFile {
public:
    // data: the whole file. Raises Exception when it is not a compound document.
    explicit TCompoundFile(QByteArray data);
    // The stream of that name directly under the root storage (case-insensitive); false when none.
    bool ReadStream(const QString &name, QByteArray &content) const;

private:
    struct TEntry {
        QString Name;
        quint8 Type = 0;
        quint32 Left = 0, Right = 0, Child = 0;
        quint32 Start = 0;
        quint64 Size = 0;
    };
    void ReadHeader();
    void ReadFat();
    void ReadDirectory();
    QVector<quint32> Chain(const QVector<quint32> &table, quint32 start, qint64 maxLength) const;
    QByteArray ReadChain(quint32 start, quint64 size) const;
    QByteArray ReadMiniChain(quint32 start, quint64 size) const;
    QByteArray ReadSectors(const QVector<quint32> &table, int sectorSize, quint32 start, quint64 size,
                           const std::function<const char *(quint32)> &sector) const;
    const char *Sector(quint32 sector) const;

    QByteArray FData;
    int FSectorSize = 512;
    quint32 FSectorCount = 0;
    quint32 FMiniCutoff = 4096;
    quint32 FFirstDirectorySector = 0;
    quint32 FFirstMiniFatSector = 0;
    quint32 FMiniFatSectorCount = 0;
    quint32 FFirstDifatSector = 0;
    quint32 FDifatSectorCount = 0;
    quint32 FFatSectorCount = 0;
    QVector<quint32> FFat;
    QVector<quint32> FMiniFat;
    QVector<TEntry> FEntries;
    QByteArray FMiniStream;
};
