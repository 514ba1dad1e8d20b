/*
 * Prepares the process for the load module, drives its form and looks at the results from outside.
 * The constructor sets only the home folder and the application's hooks; Abrir() has to run before
 * anything that uses the form, then Preparar() fills the inputs and Aceptar() starts the work.
 * What the module reports on the way collects in Errores and Mensajes. The SQL helpers share one
 * named connection, which Db() opens at its first use.
 */
#include "LoadFixture.h"
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <stdexcept>
#include "load/CNmQorva.h"
#include "load/UNmQorva.h"
#include "platform/ui/Forms.h"

// FHome is declared before FRaiz, so its path exists when FRaiz is initialised from it. The
// object's address in the connection name keeps two living fixtures from sharing a connection.
TLoadFixture::TLoadFixture(const QString &pHome)
    : FRaiz(pHome.isEmpty() ? FHome.path() : pHome), FConexion(QStringLiteral("fixture-%1").arg(quintptr(this))) {
    qputenv("ZORBIX_HOME", FRaiz.toUtf8());
    QDir(FRaiz).mkpath(QStringLiteral("Tolm/nm/wrk"));
    Application().setExceptionHandler([this](const QString &message) { Errores << message; });
    Application().setMessageBoxHook([this](const QString &text, const QString &caption, int flags) {
        Mensajes << TMensaje{text, caption, flags};
        return int(mrOk);
    });
    Application().setModalHook([this](QDialog *dialog) { return Modal ? Modal(dialog) : int(mrCancel); });
}

// The module is closed first, then the connection is removed. Copies of what Db() returned must be
// gone by then, since Qt warns about removing a connection still in use.
TLoadFixture::~TLoadFixture() {
    Cerrar();
    QSqlDatabase::removeDatabase(FConexion);
}

void TLoadFixture::Abrir(int pEmpresa, const QString &pUsuario) {
    Application().setTag(pEmpresa);
    const QString empresa = QString::number(pEmpresa);
    // The UTF-16 pointers refer to the strings' own buffers, so empresa is a named variable that
    // lives through the call.
    ZBrLoadDllW(0, u"DCOM", u"ZORBIX", u"localhost", reinterpret_cast<const char16_t *>(pUsuario.utf16()),
                u"secreto", reinterpret_cast<const char16_t *>(empresa.utf16()), u"", u"7.1;2024-01-15");
    // A missing form is how a failed opening shows here; the texts caught by the exception handler
    // become the message of the error.
    if (!FrmNmQorva)
        throw std::runtime_error(("open failed: " + Errores.join(" | ")).toStdString());
}

void TLoadFixture::Cerrar() {
    ZBrUnLoadDll();
}

TFrmNmQorva *TLoadFixture::Forma() const { return FrmNmQorva; }

QString TLoadFixture::Ruta(const QString &relativa) const { return QDir(FRaiz).filePath(relativa); }

QSqlDatabase TLoadFixture::Db() const {
    if (QSqlDatabase::contains(FConexion))
        return QSqlDatabase::database(FConexion);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConexion);
    db.setDatabaseName(Ruta(QStringLiteral("Data/zorbix.db")));
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    return db;
}

void TLoadFixture::Ejecutar(const QString &sql) const {
    QSqlQuery query(Db());
    if (!query.exec(sql))
        throw std::runtime_error((sql + ": " + query.lastError().text()).toStdString());
}

// Gives the first column of the first row, or an invalid QVariant when the query finds no row. A
// statement that fails throws with its SQL text.
QVariant TLoadFixture::Valor(const QString &sql) const {
    QSqlQuery query(Db());
    if (!query.exec(sql))
        throw std::runtime_error((sql + ": " + query.lastError().text()).toStdString());
    return query.next() ? query.value(0) : QVariant();
}

int TLoadFixture::Contar(const QString &tabla) const {
    return Valor(QStringLiteral("SELECT COUNT(*) FROM ") + tabla).toInt();
}

void TLoadFixture::BorrarCargues() const {
    Ejecutar(QStringLiteral("DELETE FROM NM_QORVA"));
    Ejecutar(QStringLiteral("DELETE FROM NM_NOVED"));
    // The names are collected before the first DROP, so that sqlite_master is not changed while
    // this query is still reading it. In LIKE the underscore stands for any one character.
    QSqlQuery triggers(Db());
    triggers.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'TST_%'"));
    QStringList names;
    while (triggers.next())
        names << triggers.value(0).toString();
    for (const QString &name : names)
        Ejecutar(QStringLiteral("DROP TRIGGER ") + name);
}

QString TLoadFixture::ArchivoErrores() const { return Ruta(QStringLiteral("Tolm/nm/wrk/ZNmQorva_LineaErr.bat")); }

QStringList TLoadFixture::LineasArchivoErrores() const {
    QFile file(ArchivoErrores());
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("no error-lines file");
    const QString content = QString::fromUtf8(file.readAll());
    if (content.isEmpty())
        return {};
    if (!content.endsWith(QStringLiteral("\r\n")))
        throw std::runtime_error("error-lines file does not end in CR LF");
    // The text "a CR LF b CR LF" splits into a, b and an empty rest after the last line end; that
    // rest is dropped. A file with no content has already returned an empty list, and a missing
    // one throws.
    QStringList lines = content.split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines;
}

void TLoadFixture::Preparar(const QString &pConcepto, const QString &pFecha, const QString &pObservaciones,
                            const QString &pArchivo) {
    TFrmNmQorva *forma = Forma();
    forma->EdtCodConc->setText(pConcepto);
    forma->EdtFecNove->setText(pFecha);
    forma->MmoObsErva->setPlainText(pObservaciones);
    forma->EdtArchivo->setText(pArchivo);
}

void TLoadFixture::Aceptar() {
    // click() runs the connected handlers before it returns, so results can be checked right after
    // it; a disabled button would do nothing.
    Forma()->BitBtnAcepta->click();
}
