/*
 * Writes one description of sheets in either of two formats: .xlsx with library calls in this
 * process, .xls by sending JSON to a Python script. Both ways put the header in row 0 and the data
 * from row 1 on, and leave an invalid cell unwritten, so the same list can serve both. A failure
 * to write throws std::runtime_error.
 */
#include "Workbooks.h"
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <stdexcept>
#include <xlsxwriter.h>

namespace {

void EscribirCelda(lxw_worksheet *hoja, int fila, int columna, const QVariant &valor) {
    if (!valor.isValid())
        return;
    if (valor.typeId() == QMetaType::QString)
        worksheet_write_string(hoja, lxw_row_t(fila), lxw_col_t(columna), valor.toString().toUtf8().constData(), nullptr);
    else
        worksheet_write_number(hoja, lxw_row_t(fila), lxw_col_t(columna), valor.toDouble(), nullptr);
}

// An invalid value becomes JSON null, which Python reads as None and the script skips; this keeps
// the column positions of the cells after it.
QJsonValue CeldaJson(const QVariant &valor) {
    if (!valor.isValid())
        return QJsonValue();
    if (valor.typeId() == QMetaType::QString)
        return valor.toString();
    return valor.toDouble();
}

const char *const EscritorXls = R"(
import json, sys, xlwt
libro = xlwt.Workbook()
for hoja in json.load(sys.stdin)['hojas']:
    h = libro.add_sheet(hoja['nombre'])
    for c, texto in enumerate(hoja['encabezado']):
        h.write(0, c, texto)
    for f, fila in enumerate(hoja['filas'], start=1):
        for c, valor in enumerate(fila):
            if valor is not None:
                h.write(f, c, valor)
libro.save(sys.argv[1])
)";

}   // namespace

void EscribirXlsx(const QString &path, const QList<THojaLibro> &hojas) {
    lxw_workbook *libro = workbook_new(path.toUtf8().constData());
    if (!libro)
        throw std::runtime_error("workbook_new failed");
    for (const THojaLibro &h : hojas) {
        lxw_worksheet *hoja = workbook_add_worksheet(libro, h.Nombre.toUtf8().constData());
        for (int c = 0; c < h.Encabezado.size(); ++c)
            EscribirCelda(hoja, 0, c, h.Encabezado[c]);
        for (int f = 0; f < h.Filas.size(); ++f)
            for (int c = 0; c < h.Filas[f].size(); ++c)
                EscribirCelda(hoja, f + 1, c, h.Filas[f][c]);
    }
    // The library writes the file when the workbook is closed, so this result tells whether there
    // is a usable file at all.
    if (workbook_close(libro) != LXW_NO_ERROR)
        throw std::runtime_error("workbook_close failed");
}

void EscribirXls(const QString &path, const QList<THojaLibro> &hojas) {
    QJsonArray lista;
    for (const THojaLibro &h : hojas) {
        QJsonArray filas;
        for (const TFilaLibro &fila : h.Filas) {
            QJsonArray celdas;
            for (const QVariant &valor : fila)
                celdas.append(CeldaJson(valor));
            filas.append(celdas);
        }
        lista.append(QJsonObject{{"nombre", h.Nombre}, {"encabezado", QJsonArray::fromStringList(h.Encabezado)},
                                 {"filas", filas}});
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(EscritorXls), path});
    python.write(QJsonDocument(QJsonObject{{"hojas", lista}}).toJson());
    // json.load() reads until the end of its input; without closing the channel the script would
    // wait forever and run into the 60 seconds.
    python.closeWriteChannel();
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        throw std::runtime_error(("xlwt failed: " + python.readAllStandardError()).toStdString());
}
