/*
 * Wraps a QFile so that each failed step raises EInOutError: a name is assigned while closed,
 * Rewrite opens it, Writeln adds lines and CloseFile ends the sequence.
 */
#include "platform/rtl/TextFiles.h"
#include "platform/rtl/SysUtils.h"

namespace {

EInOutError FileError(const QString &what, const QFile &file) {
    return EInOutError(QStringLiteral("Error de E/S: %1 %2 (%3)").arg(what, file.fileName(), file.errorString()));
}

}   // namespace

void TTextFile::AssignFile(const QString &fileName) {
    if (FFile.isOpen())
        throw EInOutError(QStringLiteral("Error de E/S: el archivo %1 está abierto").arg(FFile.fileName()));
    FFile.setFileName(fileName);
}

void TTextFile::Rewrite() {
    if (FFile.isOpen())
        FFile.close();
    if (FFile.fileName().isEmpty())
        throw EInOutError(QStringLiteral("Error de E/S: el archivo no tiene nombre"));
    if (!FFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QStringLiteral("no se puede crear el archivo"), FFile);
}

void TTextFile::Writeln(const QString &line) {
    if (!FFile.isOpen())
        throw EInOutError(QStringLiteral("Error de E/S: el archivo no está abierto para escritura"));
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // Flushing after each line hands it to the system at once, so a full disk is reported by the
    // line that met it and not at closing.
    if (FFile.write(bytes) != bytes.size() || !FFile.flush())
        throw FileError(QStringLiteral("no se puede escribir en el archivo"), FFile);
}

void TTextFile::CloseFile() {
    if (!FFile.isOpen())
        throw EInOutError(QStringLiteral("Error de E/S: el archivo no está abierto"));
    // QFile::close() returns no result, so the flush is done and its outcome kept beforehand.
    const bool flushed = FFile.flush();
    FFile.close();
    if (!flushed || FFile.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("no se puede cerrar el archivo"), FFile);
}
