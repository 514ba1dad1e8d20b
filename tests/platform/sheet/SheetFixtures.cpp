/*
 * Writes the generated workbooks on first demand and turns fixture names into paths. FixturePath
 * takes a committed file when it exists and otherwise asks GeneratedFixtureDir for its folder.
 * That first request runs MakeFixtures, which writes two workbooks with libxlsxwriter and then
 * runs a Python script on the same folder. The folder and the failure text are function statics,
 * so later callers share the same files and the same outcome, and nothing is retried within the
 * process.
 */
#include "SheetFixtures.h"
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

struct TDate { int Year, Month, Day; };

// The same sheets as the LibreOffice and Python workbooks, formulas with their cached values.
bool WriteXlsxwriterWorkbook(const QString &path, bool constantMemory)
{
    lxw_workbook_options options = {};
    // In constant memory mode libxlsxwriter flushes a row once a later one is begun, so the cells
    // of a sheet have to be written in row order, as they are below. Strings then go in-line
    // instead of into the shared table, a second layout for the reader.
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *wb = workbook_new_opt(file.constData(), &options);
    if (!wb)
        return false;
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *yellow = workbook_add_format(wb);
    format_set_bg_color(yellow, LXW_COLOR_YELLOW);

    lxw_worksheet *nomina = workbook_add_worksheet(wb, "Nomina");
    worksheet_write_string(nomina, 0, 0, "Codigo", nullptr);
    worksheet_write_string(nomina, 0, 1, "Valor", nullptr);
    worksheet_write_number(nomina, 1, 0, 1, nullptr);
    worksheet_write_number(nomina, 1, 1, 100, nullptr);
    worksheet_write_number(nomina, 2, 0, 2, nullptr);
    worksheet_write_number(nomina, 2, 1, 200, nullptr);
    // Rows 0 to 2 and columns 0 to 1, that is A1:B3; the file stores a print area as a built-in
    // defined name.
    worksheet_print_area(nomina, 0, 0, 2, 1);

    lxw_worksheet *datos = workbook_add_worksheet(wb, "Datos");
    const char *headers[] = { "Id", "Nombre", "Valor", "Fecha", "Activo", "Mixto", "Saludo" };
    for (int c = 0; c < 7; ++c)
        worksheet_write_string(datos, 0, lxw_col_t(c), headers[c], nullptr);
    lxw_datetime first = { 2024, 3, 15, 0, 0, 0 };
    lxw_datetime second = { 2024, 12, 31, 0, 0, 0 };
    worksheet_write_number(datos, 1, 0, 1001, nullptr);
    worksheet_write_string(datos, 1, 1, "Ana", nullptr);
    worksheet_write_number(datos, 1, 2, 1.5, nullptr);
    worksheet_write_datetime(datos, 1, 3, &first, dateFormat);
    worksheet_write_boolean(datos, 1, 4, 1, nullptr);
    worksheet_write_number(datos, 1, 5, 10, nullptr);
    worksheet_write_formula_str(datos, 1, 6, "=B2&\"!\"", nullptr, "Ana!");
    worksheet_write_number(datos, 2, 0, 1002, nullptr);
    worksheet_write_string(datos, 2, 1, "Luis", nullptr);
    // libxlsxwriter does not calculate, so the cached result is given by hand: C2 is 1.5, hence 3.
    worksheet_write_formula_num(datos, 2, 2, "=C2*2", nullptr, 3);
    worksheet_write_datetime(datos, 2, 3, &second, dateFormat);
    worksheet_write_boolean(datos, 2, 4, 0, nullptr);
    worksheet_write_string(datos, 2, 5, "texto", nullptr);
    worksheet_write_formula_str(datos, 2, 6, "=B3&\"!\"", nullptr, "Luis!");
    worksheet_write_number(datos, 3, 0, 1003, nullptr);
    worksheet_write_number(datos, 3, 5, 2.25, nullptr);
    // Formatted cells without a value. The format matters: libxlsxwriter ignores a blank cell that
    // has none.
    for (lxw_row_t r = 4; r <= 5; ++r)
        for (lxw_col_t c = 0; c < 7; ++c)
            worksheet_write_blank(datos, r, c, yellow);

    lxw_worksheet *vacia = workbook_add_worksheet(wb, "Hoja vacia");
    worksheet_write_string(vacia, 0, 0, "Id", nullptr);
    worksheet_write_string(vacia, 0, 1, "Total", nullptr);
    workbook_define_name(wb, "Rango", "=Datos!$A$1:$C$3");
    // Closing writes the file and frees the workbook even when it fails, so wb must not be used
    // afterwards.
    return workbook_close(wb) == LXW_NO_ERROR;
}

QString MakeFixtures(QTemporaryDir &dir)
{
    if (!dir.isValid())
        return QStringLiteral("no temporary folder");
    if (!WriteXlsxwriterWorkbook(dir.filePath("xlsxwriter.xlsx"), false)
        || !WriteXlsxwriterWorkbook(dir.filePath("xlsxwriter_cm.xlsx"), true))
        return QStringLiteral("libxlsxwriter failed");
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"),
                 { qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/tests/platform/sheet/fixtures/make_python.py", dir.path() });
    // A process that never started also fails the wait. A crash is tested apart because its exit
    // code means nothing.
    if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0)
        return QStringLiteral("make_python.py failed: ") + QString::fromLocal8Bit(python.readAllStandardError());
    return QString();
}

} // namespace

QString GeneratedFixtureDir(QString *error)
{
    static QTemporaryDir dir;
    // Initialised after dir, which it fills, and just once.
    static const QString failure = MakeFixtures(dir);
    if (error)
        *error = failure;
    return failure.isEmpty() ? dir.path() : QString();
}

QString CommittedFixture(const QString &fileName)
{
    return qEnvironmentVariable("ZORBIX_TEST_SOURCE") + "/tests/platform/sheet/fixtures/" + fileName;
}

QString FixturePath(const QString &fileName)
{
    const QString committed = CommittedFixture(fileName);
    if (QFile::exists(committed))
        return committed;
    return QDir(GeneratedFixtureDir()).filePath(fileName);
}
