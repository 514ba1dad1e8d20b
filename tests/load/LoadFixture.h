#pragma once
// The module opened through its exported entry on the embedded SQLite database of a temporary
// $ZORBIX_HOME, with the application's message boxes, modal dialogs and exception handler answered
// by the test.
#include <QDialog>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

class TFrmNmQorva;

struct TMensaje {
    QString Texto;
    QString Titulo;
    int Flags = 0;
};

class TLoadFixture {
public:
    // pHome: an installation of the caller's (its settings and database) instead of a new one.
    explicit TLoadFixture(const QString &pHome = QString());
    ~TLoadFixture();

    // Opens the module for the company (the launcher's tag) and the user.
    void Abrir(int pEmpresa = 1, const QString &pUsuario = QStringLiteral("CARGUE01"));
    void Cerrar();
    TFrmNmQorva *Forma() const;

    QString Home() const { return FRaiz; }
    QString Ruta(const QString &relativa) const;
    // A direct connection to the embedded database, for checks and for triggers that make the
    // server refuse rows.
    QSqlDatabase Db() const;
    void Ejecutar(const QString &sql) const;
    QVariant Valor(const QString &sql) const;
    int Contar(const QString &tabla) const;
    void BorrarCargues() const;

    QString ArchivoErrores() const;
    // The lines of the error-lines file, each having been ended by CR LF.
    QStringList LineasArchivoErrores() const;

    // Fills the form's inputs as a user would (the path as the file dialog would give it).
    void Preparar(const QString &pConcepto, const QString &pFecha, const QString &pObservaciones,
                  const QString &pArchivo);
    void Aceptar();

    QStringList Errores;            // texts that reached the exception handler
    QList<TMensaje> Mensajes;       // message boxes shown
    std::function<int(QDialog *)> Modal;   // answers modal dialogs; Cancel when unset

private:
    QTemporaryDir FHome;
    QString FRaiz;
    QString FConexion;
};
