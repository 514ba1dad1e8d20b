#pragma once
// Workbooks written at test time: a cell is a number (double), a text (QString) or empty (an
// invalid QVariant). The first row of each sheet is its header.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

using TFilaLibro = QList<QVariant>;

struct THojaLibro {
    QString Nombre;
    QStringList Encabezado;
    QList<TFilaLibro> Filas;
};

// Through libxlsxwriter.
void EscribirXlsx(const QString &path, const QList<THojaLibro> &hojas);
// Through Debian's python3-xlwt.
void EscribirXls(const QString &path, const QList<THojaLibro> &hojas);
