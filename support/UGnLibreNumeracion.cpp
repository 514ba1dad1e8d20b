// Running numbers and sequenced file names.
#include <QFile>
#include <QVariantList>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <numeric>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include "platform/db/RunningNumbers.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "suite/components/VQuery.h"
#include "support/UGnLibre.h"

namespace {

// A 16-bit counter gives the numbered names.
constexpr int LastSequenceNumber = 32767;
constexpr int RandomNames = 100;

// Any entry counts, a dangling link too: a name that is handed out as free must not lead elsewhere.
bool EntryExists(const QByteArray &path, struct stat &entry) { return lstat(path.constData(), &entry) == 0; }

bool EntryExists(const QString &path) {
    struct stat entry;
    return EntryExists(QFile::encodeName(path), entry);
}

// A file that this process holds open is in use, as the exclusive open finds it; opening and closing
// it here would also drop the record locks this process holds on it (SQLite's on its database).
bool HeldOpenHere(const struct stat &file) {
    DIR *descriptors = opendir("/proc/self/fd");
    if (!descriptors)
        return false;
    const int own = dirfd(descriptors);
    bool held = false;
    while (const dirent *entry = readdir(descriptors)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        struct stat open;
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        if (fstat(int(fd), &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino) {
            held = true;
            break;
        }
    }
    closedir(descriptors);
    return held;
}

// A record lock (fcntl, on any part of the file) or a whole-file lock (flock) of another process.
bool LockedElsewhere(int fd) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    if (fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK)
        return true;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0)
        return errno == EWOULDBLOCK;
    flock(fd, LOCK_UN);
    return false;
}

EInOutError NoFreeName(const QString &file, const QString &why) {
    return EInOutError(QString("No hay un nombre libre para el archivo %1: %2.").arg(file, why));
}

}   // namespace

int TDtmGnLibre::GenerarRMT(const QVariant &pDataIn) {
    const QVariantList block = pDataIn.toList();
    if (block.size() < 3)
        throw EVariantError(QStringLiteral("Variant or safe array index out of bounds"));
    const TRunningNumberKey key{qint16(VarToInt(block[0])), VarToStr(block[1]), VarToStr(block[2])};
    VQuery query;
    query.setConnection(DBGnLibre);
    return DrawRunningNumber(query, key);
}

QString TDtmGnLibre::GenerarSecuenciaArchivo(const QString &pStFileName, bool pBoUseExist) {
    const qsizetype slash = pStFileName.lastIndexOf(u'/');
    const QString folder = pStFileName.left(slash + 1);
    const QString name = pStFileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot < 0 ? name : name.left(dot);
    const QString extension = dot < 0 ? QString() : name.mid(dot);
    for (int k = 1; k <= LastSequenceNumber; ++k) {
        const QString candidate = QString("%1%2_%3%4").arg(folder, stem, QString::asprintf("%.3d", k), extension);
        if (!EntryExists(candidate) || (pBoUseExist && !ArchivoenUso(candidate)))
            return candidate;
    }
    throw NoFreeName(pStFileName, QString("ya existen %1_001%2 a %1_%3%2%4")
                                      .arg(stem, extension, QString::number(LastSequenceNumber),
                                           pBoUseExist ? QStringLiteral(", todos en uso") : QString()));
}

// Every one of the 100 names is tried once, in random order: when all are taken the search ends.
void TDtmGnLibre::GenerarSecuenciaArchivo(const QString &pStFileName, const QString &pStFileExt,
                                          QString &pStArchivoError) {
    std::array<int, RandomNames> numbers;
    std::iota(numbers.begin(), numbers.end(), 0);
    std::mt19937 random(quint32(std::chrono::system_clock::now().time_since_epoch().count()));
    std::shuffle(numbers.begin(), numbers.end(), random);
    for (const int r : numbers) {
        const QString candidate = pStFileName + FormatFloat(QStringLiteral("00#"), r) + u'.' + pStFileExt;
        if (!EntryExists(candidate) || !ArchivoenUso(candidate)) {
            pStArchivoError = candidate;
            return;
        }
    }
    throw NoFreeName(pStFileName + "###." + pStFileExt,
                     QStringLiteral("los 100 nombres, de 000 a 099, ya existen y están en uso"));
}

// There is no exclusive open here. A file is in use when it exists and cannot be opened for reading
// and writing (a folder, a read-only file, no rights), when this process holds it open, or when
// another process holds a lock on it.
bool TDtmGnLibre::ArchivoenUso(const QString &pStFileName) {
    const QByteArray path = QFile::encodeName(pStFileName);
    struct stat file;
    if (!EntryExists(path, file))
        return false;
    if (stat(path.constData(), &file) != 0 || S_ISDIR(file.st_mode))
        return true;
    if ((file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)   // read-only, even to the superuser
        return true;
    if (HeldOpenHere(file))
        return true;
    const int fd = open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return true;
    const bool locked = LockedElsewhere(fd);
    close(fd);
    return locked;
}
