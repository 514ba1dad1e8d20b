#pragma once
// The suite's query-by-example button. Bound to a client data set, it reopens the data set with the
// data set's own command text plus a condition; its click opens a criteria window (one row per field:
// an operator and a value) and reruns the query with the criteria entered there. Typed values reach
// the server only as bound parameters (QBE_1, QBE_2, ...); field names come only from the data set's
// own fields.
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <QVector>
#include "platform/db/DBClient.h"

class TZXDBQbe : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE setTag)
    Q_PROPERTY(QString FormatoFecha READ FormatoFecha WRITE setFormatoFecha)
    Q_PROPERTY(bool OpcionCaptura READ OpcionCaptura WRITE setOpcionCaptura)
public:
    // One row of the criteria window; an empty value leaves the field out.
    struct TCriterio {
        QString Campo;
        int Operador = 0;   // index into Operadores()
        QString Valor;
    };
    struct TOperador {
        QString Texto;      // as the criteria window offers it
        QString SQL;
        QString Prefijo, Sufijo;   // wrapped around the value (LIKE patterns)
    };
    static const QVector<TOperador> &Operadores();

    explicit TZXDBQbe(QWidget *parent = nullptr);

    // The data set's command text at this call is the query the conditions are added to.
    void SetDataset(TClientDataSet *dataSet);
    TClientDataSet *Dataset() const { return FDataSet; }
    // Forgets the criteria entered so far; with pAbrir the query is run for all rows.
    void Inicializar(bool pAbrir);
    // Reopens the data set with its query plus pCondicion, a text the program gives
    // (" WHERE 1=0" opens it with its fields and no row).
    void Zquery(const QString &pCondicion);

    // 0: the query has no WHERE clause of its own, so the first criterion opens one.
    int Tag() const { return FTag; }
    void setTag(int tag) { FTag = tag; }
    // How dates are typed in the criteria window; blank: the process's short date format.
    QString FormatoFecha() const { return FFormatoFecha; }
    void setFormatoFecha(const QString &format) { FFormatoFecha = format; }
    // Set by lookup dialogs; the button works the same way for them.
    bool OpcionCaptura() const { return FOpcionCaptura; }
    void setOpcionCaptura(bool value) { FOpcionCaptura = value; }

    const QVector<TCriterio> &Criterios() const { return FCriterios; }
    // Runs the query with these criteria (what the criteria window's Accept does). A value that
    // does not convert to its field's type raises EConvertError and leaves the data set as it was.
    void EjecutarCriterios(const QVector<TCriterio> &criterios);
    // What the click does, with failures (of the values, of the query) left to the caller.
    void AbrirCriterios();

private slots:
    void Click();

private:
    struct TValor {
        QString Parametro;
        TFieldType Tipo;
        QVariant Valor;
    };
    struct TCondicion {
        QString Texto;
        QVector<TValor> Valores;
    };
    TCondicion ConstruirCondicion(const QVector<TCriterio> &criterios) const;
    TValor ValorDelCriterio(const TField *field, const TOperador &op, const QString &valor) const;
    QList<TField *> CamposConsultables() const;
    void Abrir(const TCondicion &condicion);

    QPointer<TClientDataSet> FDataSet;
    QString FSQLBase;
    QVector<TCriterio> FCriterios;
    int FTag = 0;
    QString FFormatoFecha;
    bool FOpcionCaptura = false;
};
